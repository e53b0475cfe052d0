/*
 * Cuts command lines into tokens and turns a token into its value. The first byte of a token
 * decides its kind, so token() leaves that byte in place and gettyp() reads it back. getval()
 * counts the nesting and hands over to evaluate(), which calls getval() again for the rest of an
 * "@" or "#" token. Values of those two kinds are built in the static areas answer and bufline, so
 * the next such token overwrites them.
 */
#include "macro/token.h"

#include "base/limits.h"
#include "base/message.h"
#include "command/keys.h"
#include "macro/eval.h"
#include "prompt/prompt.h"
#include "text/buffer.h"
#include "text/records.h"

#include <cstring>

namespace norvik {

namespace {

char answer[NSTRING];    // value of the last "@" token
char bufline[NSTRING];   // value of the last "#" token
int eval_depth;

// What the tilde makes of the character after it.
char escaped(unsigned char c) {
    switch (c) {
    case 'b': return 8;
    case 'f': return 12;
    case 'l': return 10;
    case 'n':
    case 'r': return 13;
    case 't': return 9;
    default: return (char)c;
    }
}

// Replace tok by value; value may point into tok itself.
void overwrite(char *tok, const char *value) {
    int len = (int)std::strlen(value);
    if (len > NSTRING - 1) len = NSTRING - 1;
    std::memmove(tok, value, (size_t)len);
    tok[len] = '\0';
}

// The next line of the buffer named by the rest of a "#" token.
const char *buffer_line(char *tok) {
    BUFFER *bp = bfind(tok, FALSE, 0);
    if (bp == nullptr) return nullptr;
    bool in_window = bp == curbp && curwp != nullptr && curwp->w_bufp == bp;
    LINE **dotp = in_window ? &curwp->w_dotp : &bp->b_dotp;
    int *doto = in_window ? &curwp->w_doto : &bp->b_doto;
    // At the end of the buffer the position stays put, so further reads keep giving "<END>".
    if (*dotp == bp->b_linep) return "<END>";
    LINE *lp = *dotp;
    int start = *doto < llength(lp) ? *doto : llength(lp);
    int len = llength(lp) - start;
    if (len > NSTRING - 1) len = NSTRING - 1;
    std::memcpy(bufline, lp->l_text + start, (size_t)len);
    bufline[len] = '\0';
    *dotp = lforw(lp);
    *doto = 0;
    if (in_window) curwp->w_flag |= WIN_MOVE;
    return bufline;
}

const char *evaluate(char *tok) {
    switch (gettyp(tok)) {
    case TKNUL: return "";
    case TKARG: {
        const char *prompt = getval(tok + 1);
        if (prompt == nullptr) return nullptr;
        // The prompt moves into tok first, because it may itself lie in answer, which getstring is
        // about to fill.
        overwrite(tok, prompt);
        mlwrite("%s", tok);
        if (getstring(answer, NSTRING, ctoec('\r')) == ABORT) return nullptr;
        return answer;
    }
    case TKBUF: {
        const char *name = getval(tok + 1);
        if (name == nullptr) return nullptr;
        overwrite(tok, name);
        return buffer_line(tok);
    }
    case TKVAR: return gtusr(tok + 1);
    case TKENV: return gtenv(tok + 1);
    case TKFUN: return gtfun(tok + 1);
    case TKDIR:
    case TKLBL: return nullptr;
    case TKSTR: return tok + 1;
    default: return tok;
    }
}

}  // namespace

void token_reset() {
    answer[0] = '\0';
    bufline[0] = '\0';
    eval_depth = 0;
}

const char *token(const char *src, char *tok, int size) {
    bool quoted = false;
    int room = size;
    int n = 0;
    while (*src == ' ' || *src == '\t') ++src;
    // The opening quote is kept for gettyp and the closing one is dropped: from "a b" c the token
    // is "a b without its end quote, and the returned position is the blank before c. A character
    // made by a tilde never ends a token.
    while (*src != '\0') {
        char c;
        if (*src == '~') {
            ++src;
            if (*src == '\0') break;
            c = escaped((unsigned char)*src++);
        } else {
            if (quoted ? *src == '"' : (*src == ' ' || *src == '\t')) {
                ++src;
                break;
            }
            if (*src == '"') quoted = true;
            c = *src++;
        }
        // With size 4 three bytes are kept; the loop still runs on to the end of the token, so the
        // next call starts at the right place.
        if (--room > 0) tok[n++] = c;
    }
    if (size > 0) tok[n] = '\0';
    return src;
}

int gettyp(const char *tok) {
    unsigned char c = (unsigned char)tok[0];
    switch (c) {
    case '\0': return TKNUL;
    case '@': return TKARG;
    case '#': return TKBUF;
    case '%': return TKVAR;
    case '$': return TKENV;
    case '&': return TKFUN;
    case '!': return TKDIR;
    case '*': return TKLBL;
    case '"': return TKSTR;
    default: return c >= '0' && c <= '9' ? TKLIT : TKCMD;
    }
}

const char *getval(char *tok) {
    if (eval_depth >= MAX_EVAL_DEPTH) return nullptr;
    ++eval_depth;
    const char *value = evaluate(tok);
    --eval_depth;
    return value;
}

const char *fixnull(const char *s) { return s == nullptr ? "" : s; }

}  // namespace norvik
