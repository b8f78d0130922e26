// ASCII case folding, the one spelling of it: only 'A'..'Z' and 'a'..'z'
// change, whatever the locale; every other byte (UTF-8 included) stays.
#ifndef QJT_CORE_ASCII_H
#define QJT_CORE_ASCII_H

namespace qjt {

inline char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
inline char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// "a" and "b" equal with ASCII letters folded. REQUIRES: neither is null.
inline bool EqualIgnoringAsciiCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (AsciiLower(*a) != AsciiLower(*b)) return false;
  }
  return *a == *b;
}

}  // namespace qjt

#endif  // QJT_CORE_ASCII_H
