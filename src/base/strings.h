// Bounded string helpers and the decimal reader, used everywhere.
#pragma once

namespace norvik {

// Copy at most maxlen bytes of src, stopping at its NUL; dst always ends
// with a NUL, so it needs maxlen + 1 bytes.
char *bytecopy(char *dst, const char *src, int maxlen);
// A newly allocated copy of s, or NULL when memory is short.
char *copystr(const char *s);
// Leading blanks and tabs, an optional "-", an optional "+", then digits
// up to the first non-digit; anything else reads 0. Wraps on overflow.
int asc_int(const char *s);

}  // namespace norvik
