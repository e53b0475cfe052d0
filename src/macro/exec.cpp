#include "macro/exec.h"

#include "command/keys.h"
#include "display/message.h"
#include "display/redisplay.h"
#include "prompt/prompt.h"
#include "terminal/term.h"

#include <cstring>

namespace norvik {

int clexec;

int (*command_file_runner)(const char *fname);
int (*buffer_runner)(BUFFER *bp);
int (*command_line_argument)(char *buf, int nbuf);

void exec_reset() { clexec = FALSE; }

int nextarg(const char *prompt, char *buf, int nbuf, int terminator) {
    if (clexec) {
        if (command_line_argument != nullptr) return command_line_argument(buf, nbuf);
        if (nbuf > 0) buf[0] = '\0';
        return TRUE;
    }
    if (!discmd)
        movecursor(term.t_nrow, 0);
    else if (prompt != nullptr)
        mlwrite(prompt);
    return getstring(buf, nbuf, terminator);
}

int macarg(char *tok) {
    int saved = clexec;
    clexec = TRUE;
    int status = nextarg("", tok, NSTRING, ctoec('\r'));
    clexec = saved;
    return status;
}

char *makelit(char *s) {
    int len = (int)std::strlen(s);
    int pct = 0;
    for (int i = 0; i < len; ++i)
        if (s[i] == '%') ++pct;
    // Work from the end so each byte moves once.
    int dst = len + pct;
    s[dst] = '\0';
    for (int i = len - 1; i >= 0; --i) {
        s[--dst] = s[i];
        if (s[i] == '%') s[--dst] = '%';
    }
    return s;
}

char *makelit(char *s, int size) {
    int len = (int)std::strlen(s);
    int pct = 0;
    for (int i = 0; i < len; ++i)
        if (s[i] == '%') ++pct;
    // Text that does not fit loses its tail, never a doubled "%" half.
    while (len + pct >= size && len > 0) {
        if (s[--len] == '%') --pct;
        s[len] = '\0';
    }
    return makelit(s);
}

int dofile(const char *fname) {
    if (command_file_runner == nullptr) return TRUE;
    return command_file_runner(fname);
}

int dobuf(BUFFER *bp) {
    if (buffer_runner == nullptr) {
        mlwrite("%%Cannot execute macro buffers");
        return FALSE;
    }
    return buffer_runner(bp);
}

}  // namespace norvik
