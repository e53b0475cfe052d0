// Bounded string helpers used everywhere.
#pragma once

namespace norvik {

// Copy at most maxlen bytes of src, stopping at its NUL; dst always ends
// with a NUL, so it needs maxlen + 1 bytes.
char *bytecopy(char *dst, const char *src, int maxlen);
// A newly allocated copy of s, or NULL when memory is short.
char *copystr(const char *s);

}  // namespace norvik
