// Export macro for the classes that form qjt's binary interface. Everything
// else in the library is built with hidden visibility.
#ifndef QJT_EXPORT_H
#define QJT_EXPORT_H

#if defined(QJT_STATIC)
#define QJT_EXPORT
#elif defined(_WIN32)
#if defined(QJT_BUILDING)
#define QJT_EXPORT __declspec(dllexport)
#else
#define QJT_EXPORT __declspec(dllimport)
#endif
#else
#define QJT_EXPORT __attribute__((visibility("default")))
#endif

#endif  // QJT_EXPORT_H
