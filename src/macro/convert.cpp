#include "macro/convert.h"

namespace norvik {

namespace {

char int_result[16];
char long_result[24];

// Digits of the magnitude written right to left, so the most negative
// value needs no special case.
char *decimal(char *buf, int size, long long v) {
    unsigned long long mag = v < 0 ? 0ULL - (unsigned long long)v : (unsigned long long)v;
    char *p = buf + size - 1;
    *p = '\0';
    do {
        *--p = (char)('0' + mag % 10);
        mag /= 10;
    } while (mag != 0);
    if (v < 0) *--p = '-';
    return p;
}

}  // namespace

int asc_int(const char *s) {
    while (*s == ' ' || *s == '\t') ++s;
    bool negative = false;
    if (*s == '-') {
        negative = true;
        ++s;
    }
    if (*s == '+') ++s;
    unsigned int v = 0;
    while (*s >= '0' && *s <= '9') v = v * 10u + (unsigned int)(*s++ - '0');
    if (negative) v = 0u - v;
    return (int)v;
}

char *int_asc(int i) { return decimal(int_result, (int)sizeof int_result, i); }

char *long_asc(long l) { return decimal(long_result, (int)sizeof long_result, l); }

}  // namespace norvik
