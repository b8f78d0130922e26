// Export macro of the view component (library qjt::view): the geometry
// texts, the geometry check and the SVG drawings.
#ifndef QJT_VIEW_EXPORT_H
#define QJT_VIEW_EXPORT_H

#if defined(QJT_STATIC)
#define QJT_VIEW_EXPORT
#elif defined(_WIN32)
#if defined(QJT_VIEW_BUILDING)
#define QJT_VIEW_EXPORT __declspec(dllexport)
#else
#define QJT_VIEW_EXPORT __declspec(dllimport)
#endif
#else
#define QJT_VIEW_EXPORT __attribute__((visibility("default")))
#endif

#endif  // QJT_VIEW_EXPORT_H
