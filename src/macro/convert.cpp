/*
 * Converts between numbers, logical values and text, and steps the random generator. Both decimal
 * routines share one digit writer but keep separate result areas, so an int text survives a call
 * for a long. The string routines change the caller's buffer and return it.
 */
#include "macro/convert.h"

#include <climits>
#include <cstring>

#include "base/limits.h"
#include "text/chars.h"
#include "text/utf8.h"

namespace norvik {

int seed = 1;

namespace {

char int_result[16];
char long_result[24];

// Digits of the magnitude written right to left, so the most negative
// value needs no special case.
char *decimal(char *buf, int size, long long v) {
    unsigned long long mag = v < 0 ? 0ULL - (unsigned long long)v : (unsigned long long)v;
    char *p = buf + size - 1;
    *p = '\0';
    // Testing after the first digit makes zero come out as "0", not as an empty string.
    do {
        *--p = (char)('0' + mag % 10);
        mag /= 10;
    } while (mag != 0);
    if (v < 0) *--p = '-';
    return p;
}

bool blank(char c) { return c == ' ' || c == '\t'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

char *int_asc(int i) { return decimal(int_result, (int)sizeof int_result, i); }

char *long_asc(long l) { return decimal(long_result, (int)sizeof long_result, l); }

int stol(const char *s) {
    if (*s == 'F') return FALSE;
    if (*s == 'T') return TRUE;
    return asc_int(s) != 0 ? TRUE : FALSE;
}

const char *ltos(int b) { return b ? "TRUE" : "FALSE"; }

// Negating as unsigned avoids signed overflow, which would be undefined for INT_MIN.
int absv(int i) { return i < 0 ? (int)(0u - (unsigned int)i) : i; }

int ernd() {
    // Schrage's method keeps every product inside 32 bits for seeds in
    // 0 .. 2^31 - 1; "$seed" never holds a negative value.
    constexpr int M = 2147483647, A = 16807, Q = 127773, R = 2836;
    if (seed < 0) seed = seed == INT_MIN ? INT_MAX : -seed;
    int hi = seed / Q;
    int lo = seed % Q;
    // Seed 1 gives hi 0, lo 1 and so 16807. Seed 127773 gives hi 1, lo 0 and -2836, which adding M
    // turns into 2147480811.
    int next = A * lo - R * hi;
    if (next <= 0) next += M;
    seed = next;
    return seed;
}

int is_num(const char *s) {
    while (blank(*s)) ++s;
    if (*s == '+' || *s == '-') ++s;
    if (digit(*s) || *s == '.') {
        bool point = false;
        // A second point ends the run, so "1.2.3" stops at ".3" and fails the final test.
        while (digit(*s) || (*s == '.' && !point)) {
            if (*s == '.') point = true;
            ++s;
        }
    }
    while (blank(*s)) ++s;
    return *s == '\0' ? TRUE : FALSE;
}

char *mkupper(char *s) {
    string_case(s, 'U');
    return s;
}

char *mklower(char *s) {
    string_case(s, 'L');
    return s;
}

char *trimstr(char *s) {
    size_t n = std::strlen(s);
    while (n > 0 && blank(s[n - 1])) --n;
    s[n] = '\0';
    return s;
}

}  // namespace norvik
