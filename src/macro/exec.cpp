#include "macro/exec.h"

#include "base/interrupt.h"
#include "base/strings.h"
#include "command/bind.h"
#include "command/keys.h"
#include "command/loop.h"
#include "display/message.h"
#include "display/redisplay.h"
#include "macro/convert.h"
#include "prompt/prompt.h"
#include "terminal/term.h"
#include "text/buffer.h"

#include <cstdio>
#include <cstring>

namespace norvik {

const char *execstr;
int execlevel;
int cmdstatus = TRUE;
int status_kept;

void exec_reset() {
    clexec = FALSE;
    execstr = nullptr;
    execlevel = 0;
    cmdstatus = TRUE;
    status_kept = FALSE;
    token_reset();
    macro_buffer_reset();
}

int nextarg(const char *prompt, char *buf, int nbuf, int terminator) {
    if (clexec) {
        // The token is cut and evaluated in an area of full size, whatever
        // the caller's room: "@" and "#" tokens are rewritten in place and
        // values can be longer than the token. A caller with room for a
        // file name gets a token that long, and one more byte, so that a
        // longer name can be told from one that fits.
        char tok[NFILEN + 1];
        int limit = nbuf < (int)sizeof tok ? nbuf : (int)sizeof tok;
        execstr = token(execstr != nullptr ? execstr : "", tok, limit < 1 ? 1 : limit);
        const char *value = getval(tok);
        if (value == nullptr) return FALSE;
        if (nbuf > 0) bytecopy(buf, value, nbuf - 1);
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

int docmd(const char *cline) {
    if (execlevel != 0) return TRUE;

    const char *oldestr = execstr;
    execstr = cline;
    int f = FALSE;
    int n = 1;
    lastflag = thisflag;
    thisflag = 0;

    char tkn[NSTRING];
    int status = macarg(tkn);
    if (status != TRUE) {
        execstr = oldestr;
        return status;
    }
    if (gettyp(tkn) != TKCMD) {
        f = TRUE;
        n = asc_int(fixnull(getval(tkn)));
        status = macarg(tkn);
        if (status != TRUE) {
            execstr = oldestr;
            return status;
        }
    }

    int oldcle = clexec;
    status_kept = FALSE;
    CommandFn fn = fncmatch(tkn);
    if (fn != nullptr) {
        clexec = TRUE;
        status = run_command(fn, f, n);
    } else {
        BUFFER *bp = procedure_buffer(tkn, FALSE);
        if (bp == nullptr) {
            mlwrite("[No such function]");
            execstr = oldestr;
            return FALSE;
        }
        clexec = TRUE;
        status = TRUE;
        while (n-- > 0) {
            if (interrupted()) {
                status = interrupt_abort();
                break;
            }
            status = dobuf(bp);
            if (status != TRUE) break;
        }
    }
    if (!status_kept) cmdstatus = status;
    status_kept = FALSE;
    clexec = oldcle;
    execstr = oldestr;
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

int namedcmd(int f, int n) {
    CommandFn fn;
    if (clexec) {
        char tok[NSTRING];
        execstr = token(execstr != nullptr ? execstr : "", tok, NSTRING);
        const char *value = fixnull(getval(tok));
        if (std::strcmp(value, "ERROR") == 0) return FALSE;
        fn = fncmatch(value);
        if (fn == nullptr) {
            mlwrite("[No such function]");
            return FALSE;
        }
        // The command itself asks the keyboard for what it needs.
        clexec = FALSE;
        int status = run_command(fn, f, n);
        clexec = TRUE;
        return status;
    }
    fn = getname(": ");
    if (fn == nullptr) {
        mlwrite("[No such function]");
        return FALSE;
    }
    return run_command(fn, f, n);
}

int execcmd(int, int) {
    char cmdline[NSTRING];
    int status = mlreply(": ", cmdline, NSTRING);
    if (status != TRUE) return status;
    execlevel = 0;
    return docmd(cmdline);
}

}  // namespace norvik
