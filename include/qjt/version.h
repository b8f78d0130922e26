// The library's version, as numbers for the preprocessor and as a text.
// This header is the one home of the number: the build reads it from here
// for the shared library's version, the CMake package, the Python module's
// __version__ and qjt --version. A new major number breaks the interface;
// the shared library's SONAME carries it.
#ifndef QJT_VERSION_H
#define QJT_VERSION_H

// The major version: raised when the interface breaks.
#define QJT_VERSION_MAJOR 1
// The minor version: raised when the interface grows.
#define QJT_VERSION_MINOR 0
// The patch version: raised for fixes alone.
#define QJT_VERSION_PATCH 0

// "MAJOR.MINOR.PATCH" of the three numbers above, e.g. "1.0.0".
#define QJT_VERSION_STRING QJT_VERSION_TEXT(QJT_VERSION_MAJOR, QJT_VERSION_MINOR, QJT_VERSION_PATCH)

// Spells three numbers as "MAJOR.MINOR.PATCH", expanding macros given.
#define QJT_VERSION_TEXT(major, minor, patch) QJT_VERSION_TEXT_(major, minor, patch)
// The step of QJT_VERSION_TEXT that spells its expanded arguments.
#define QJT_VERSION_TEXT_(major, minor, patch) #major "." #minor "." #patch

#endif  // QJT_VERSION_H
