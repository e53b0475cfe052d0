#include "text/chars.h"

#include <cstring>

#include "base/limits.h"
#include "text/utf8.h"

namespace norvik {

unsigned char lowcase[256];
unsigned char upcase[256];

void initchars() {
    std::memset(lowcase, 0, sizeof lowcase);
    std::memset(upcase, 0, sizeof upcase);
    // ASCII letters and the accented letters of the upper half, where the
    // two cases also differ by 0x20. In UTF-8 mode the upper half holds
    // the bytes of multibyte characters, which no byte table may change.
    for (int c = 0x61; c <= 0x7A; ++c) {
        lowcase[c] = (unsigned char)(c ^ 0x20);
        upcase[c ^ 0x20] = (unsigned char)c;
    }
    if (utf8_mode) return;
    for (int c = 0xE0; c <= 0xFD; ++c) {
        lowcase[c] = (unsigned char)(c ^ 0x20);
        upcase[c ^ 0x20] = (unsigned char)c;
    }
}

int is_lower(int c) { return lowcase[(unsigned char)c] != 0 ? TRUE : FALSE; }

int is_upper(int c) { return upcase[(unsigned char)c] != 0 ? TRUE : FALSE; }

int isletter(int c) { return (is_lower(c) || is_upper(c)) ? TRUE : FALSE; }

int upperc(int c) {
    unsigned char b = (unsigned char)c;
    return lowcase[b] != 0 ? lowcase[b] : c;
}

int lowerc(int c) {
    unsigned char b = (unsigned char)c;
    return upcase[b] != 0 ? upcase[b] : c;
}

int chcase(int c) {
    unsigned char b = (unsigned char)c;
    if (lowcase[b] != 0) return lowcase[b];
    if (upcase[b] != 0) return upcase[b];
    return c;
}

void uppercase(unsigned char *p) {
    if (lowcase[*p] != 0) *p = lowcase[*p];
}

void lowercase(unsigned char *p) {
    if (upcase[*p] != 0) *p = upcase[*p];
}

void setlower(const char *ch, const char *val) {
    lowcase[(unsigned char)ch[0]] = (unsigned char)val[0];
}

void setupper(const char *ch, const char *val) {
    upcase[(unsigned char)ch[0]] = (unsigned char)val[0];
}

char *strrev(char *s) {
    size_t len = std::strlen(s);
    if (len < 2) return s;
    char *lo = s;
    char *hi = s + len - 1;
    while (lo < hi) {
        char t = *lo;
        *lo++ = *hi;
        *hi-- = t;
    }
    return s;
}

}  // namespace norvik
