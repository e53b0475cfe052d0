#include "base/strings.h"

#include <cstdlib>
#include <cstring>

namespace norvik {

char *bytecopy(char *dst, const char *src, int maxlen) {
    int i = 0;
    if (src != nullptr)
        for (; i < maxlen && src[i] != '\0'; ++i) dst[i] = src[i];
    dst[i] = '\0';
    return dst;
}

char *copystr(const char *s) {
    size_t len = std::strlen(s);
    char *p = static_cast<char *>(std::malloc(len + 1));
    if (p != nullptr) std::memcpy(p, s, len + 1);
    return p;
}

int asc_int(const char *s) {
    while (*s == ' ' || *s == '\t') ++s;
    bool negative = false;
    if (*s == '-') {
        negative = true;
        ++s;
    }
    if (*s == '+') ++s;
    // Accumulated unsigned, so an overlong number wraps instead of being
    // undefined; the conversion back to int is modular.
    unsigned int v = 0;
    while (*s >= '0' && *s <= '9') v = v * 10u + (unsigned int)(*s++ - '0');
    if (negative) v = 0u - v;
    return (int)v;
}

}  // namespace norvik
