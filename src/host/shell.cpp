#include "host/shell.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "base/message.h"

namespace norvik {

bool make_temp(const char *stem, char *name) {
    const char *dirs[] = {std::getenv("TMPDIR"), "/tmp"};
    for (const char *dir : dirs) {
        if (dir == nullptr || dir[0] == '\0') continue;
        int dlen = (int)std::strlen(dir);
        while (dlen > 1 && dir[dlen - 1] == '/') --dlen;
        int len = std::snprintf(name, NFILEN, "%.*s/%sXXXXXX", dlen, dir, stem);
        if (len < 0 || len >= NFILEN) continue;
        int fd = mkstemp(name);
        if (fd >= 0) {
            close(fd);
            return true;
        }
    }
    name[0] = '\0';
    return false;
}

void drop_temp(const char *name) {
    if (name[0] != '\0') unlink(name);
}

bool build_command(char *out, const char *line, const char *op1, const char *file1, const char *op2,
                   const char *file2) {
    int len = 0;
    auto put = [&](char c) {
        if (len >= NCMDLINE - 1) return false;
        out[len++] = c;
        return true;
    };
    auto put_text = [&](const char *s) {
        for (; *s != '\0'; ++s)
            if (!put(*s)) return false;
        return true;
    };
    auto put_quoted = [&](const char *s) {
        if (!put('\'')) return false;
        for (; *s != '\0'; ++s) {
            if (*s == '\'' ? !put_text("'\\''") : !put(*s)) return false;
        }
        return put('\'');
    };
    bool ok = put_text(line) && put_text(op1) && put_quoted(file1);
    if (ok && op2 != nullptr) ok = put_text(op2) && put_quoted(file2);
    out[ok ? len : 0] = '\0';
    if (!ok) mlwrite("%%Command line too long");
    return ok;
}

}  // namespace norvik
