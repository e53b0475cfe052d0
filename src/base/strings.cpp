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

}  // namespace norvik
