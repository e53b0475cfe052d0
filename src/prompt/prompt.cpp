/*
 * Asks questions and echoes answers on the message line. An answer is kept as raw bytes while the
 * screen shows a visible form of them, so echo and rubout must agree on columns; both count in
 * ttcol, which moves even when disinp keeps the output off the screen. getstring runs its own key
 * loop for free text, while the name prompts leave typing to complete, which echoes through the
 * same helpers, and then check or look up what it returns.
 */
#include "prompt/prompt.h"

#include "command/keys.h"
#include "command/loop.h"
#include "display/message.h"
#include "display/redisplay.h"
#include "macro/exec.h"
#include "terminal/term.h"
#include "text/buffer.h"
#include "text/columns.h"
#include "text/line.h"
#include "text/undo.h"
#include "text/utf8.h"

#include <cstdio>
#include <cstring>

namespace norvik {


void complete_reset();  // prompt/complete.cpp

void prompt_reset() {
    complete_reset();
}

// A single key decides: plain y or Y gives TRUE, the abort key gives ABORT, and anything else,
// Enter included, counts as no.
int mlyesno(const char *prompt) {
    char buf[NSTRING + 16];
    std::snprintf(buf, sizeof buf, "%s [y/n]? ", prompt);
    mlwrite(buf);
    int c = getcmd();
    if (c == abortc) return ABORT;
    if (c == 'n' || c == 'N') return FALSE;
    if (c & (KEY_CTRL | KEY_META | KEY_CTLX | KEY_FN | KEY_MOUSE | KEY_ALT)) return FALSE;
    if (c == 'y' || c == 'Y') return TRUE;
    return FALSE;
}

int mlreply(const char *prompt, char *buf, int nbuf) {
    return nextarg(prompt, buf, nbuf, ctoec('\r'));
}

// Columns a stored answer byte takes on the message line: a line end is
// "<NL>", a tab "^I" like any other control byte.
static int answer_width(int c) {
    if (c == '\r') return 4;
    if (c == '\t') return 2;
    return next_column(0, (unsigned char)c, 8);
}

static void send(int c) {
    if (disinp) mlout(c);
    ++ttcol;
}

// A byte of a multibyte character: the cursor moves when it is complete.
static void send_text_byte(int c) {
    if (disinp) mlout(c);
    ttcol += utf8_columns((unsigned char)c);
}

void echo_answer_byte(int c) {
    if (c == '\r') {
        send('<');
        send('N');
        send('L');
        send('>');
    } else if (c < 0x20 || c == 0x7F) {
        send('^');
        // Flipping bit 0x40 gives the printable partner: 0x01 shows as ^A and 0x7F as ^?.
        send(c ^ 0x40);
    } else if (c >= 0x80) {
        send_text_byte(c);
    } else {
        send(c);
    }
}

// Blanks w columns leftwards, one at a time. ttcol steps back even with disinp off, to mirror what
// the echo added.
static void rub_columns(int w) {
    for (; w > 0; --w) {
        --ttcol;
        if (disinp) {
            mlout('\b');
            mlout(' ');
            mlout('\b');
        }
    }
}

static void rubout_answer_byte(int c) { rub_columns(answer_width(c)); }

int rubout_answer_char(const char *buf, int cpos) {
    int columns;
    int start = last_unit(buf, cpos, &columns);
    // A negative count marks a lone byte, whose width depends on its echoed form; otherwise the
    // columns of the whole character are known. buf is not shortened here, so the caller must take
    // over the returned length.
    if (columns < 0) {
        rubout_answer_byte((unsigned char)buf[start]);
        return start;
    }
    rub_columns(columns);
    return start;
}

// A paste goes into the answer as if each byte of it were quoted, a line
// end as a quoted CR; a NUL, which the answer cannot hold, is left out, and
// what goes beyond the room is dropped with one beep. The new length.
static int add_pasted(char *buf, int cpos, int room) {
    bool beeped = false;
    for (int c = paste_byte(); c >= 0; c = paste_byte()) {
        if (c == 0) continue;
        if (cpos < room) {
            buf[cpos++] = (char)c;
            echo_answer_byte(c);
        } else if (!beeped) {
            term.t_beep();
            beeped = true;
        }
    }
    buf[cpos] = '\0';
    return cpos;
}

// TRUE for a non-empty answer, FALSE for an empty one or a buffer without room, ABORT for the
// abort key. At most nbuf - 1 bytes are stored.
int getstring(char *buf, int nbuf, int eolchar) {
    if (nbuf <= 0) return FALSE;
    int cpos = 0;
    bool quotef = false;
    buf[0] = '\0';
    for (;;) {
        int c = getkey_or_paste();
        if (c == KEY_PASTE) {
            // Pasted bytes are literal already, so a pending quote is used up here instead of
            // falling on the next key typed.
            quotef = false;
            cpos = add_pasted(buf, cpos, nbuf - 1);
            term.t_flush();
            continue;
        }
        int ec = ectoc(c);

        if (!quotef) {
            // The raw key is compared, not ec, so eolchar must be a key code; mlreply therefore
            // passes ctoec('\r').
            if (c == eolchar) {
                // Typed and rubbed-out bytes leave no terminator behind, so the answer becomes a
                // string only here.
                buf[cpos] = '\0';
                mlerase();
                return cpos > 0 ? TRUE : FALSE;
            }
            if (c == abortc) {
                ctrlg(FALSE, 0);
                term.t_flush();
                buf[cpos] = '\0';
                return ABORT;
            }
            if (c & (KEY_FN | KEY_MOUSE)) continue;
            if (ec == 0x7F || ec == 0x08) {
                if (cpos > 0) {
                    cpos = rubout_answer_char(buf, cpos);
                    term.t_flush();
                }
                continue;
            }
            // Control-K answers at once with an empty string but TRUE, which a caller can tell
            // from a bare end key, giving FALSE.
            if (ec == 0x0B) {
                buf[0] = '\0';
                mlerase();
                term.t_flush();
                return TRUE;
            }
            if (ec == 0x15) {
                while (cpos > 0) cpos = rubout_answer_char(buf, cpos);
                term.t_flush();
                continue;
            }
            if (c == quotec) {
                quotef = true;
                continue;
            }
        }

        quotef = false;
        // Only a quoted function or mouse key gets this far. Its cmdstr name goes in as text, cut
        // where the room ends.
        if (c & (KEY_FN | KEY_MOUSE)) {
            char seq[NKEYSTR];
            cmdstr(c, seq);
            for (const char *p = seq; *p != '\0' && cpos < nbuf - 1; ++p) {
                buf[cpos++] = *p;
                echo_answer_byte((unsigned char)*p);
            }
        } else if (cpos < nbuf - 1) {
            // Only the low byte is stored. Once buf is full, a typed key is dropped without the
            // beep a paste gives.
            int byte = ec & 0xFF;
            buf[cpos++] = (char)byte;
            echo_answer_byte(byte);
        }
        term.t_flush();
    }
}

CommandFn getname(const char *prompt) {
    char *name = complete(prompt, nullptr, COMPLETE_COMMAND, NSTRING);
    if (name == nullptr) return nullptr;
    return fncmatch(name);
}

BUFFER *getcbuf(const char *prompt, const char *defval, int createflag) {
    char *name = complete(prompt, defval, COMPLETE_BUFFER, NBUFN);
    // An empty answer names no buffer; bfind would make one called "".
    if (name == nullptr || name[0] == '\0') return nullptr;
    return bfind(name, createflag, 0);
}

// The result lies in the buffer complete reuses, so it must be used or copied before the next
// completing prompt. Null means an abort, a refused name or an empty answer with no default.
char *gtfilename(const char *prompt) {
    const char *dflt = nullptr;
    if (curbp != nullptr && curbp->b_fname[0] != '\0') dflt = curbp->b_fname;
    char *name = complete(prompt, dflt, COMPLETE_FILE, NFILEN);
    if (name == nullptr || name[0] == '\0') return nullptr;
    return name;
}

void outstring(const char *s) {
    // Follows disinp, like the answer echo; ostring follows discmd, like mlprompt.
    if (disinp) mlputs(s);
}

void ostring(const char *s) {
    if (discmd) mlputs(s);
}

// Returns the column after the prompt, where the caller can begin its echo, or 0 when discmd is
// off and nothing is written.
int mlprompt(const char *prompt, const char *dflt, int iterm) {
    if (!discmd) return 0;
    mlwrite(prompt);
    if (dflt != nullptr && dflt[0] != '\0') {
        mlputs("[");
        ttcol = echostring(dflt, ttcol, 64);
        mlputs("]");
    }
    mlputs("<");
    if (iterm == (KEY_CTRL | 'M')) {
        mlputs("NL");
    } else if (iterm == (KEY_CTRL | '[')) {
        mlputs("META");
    } else {
        char seq[NKEYSTR];
        mlputs(cmdstr(iterm, seq));
    }
    mlputs(">: ");
    term.t_flush();
    return ttcol;
}

// Returns the column after the text. From column 62 with uptocol 64, "abc" shows as "ab$" and 65
// is returned.
int echostring(const char *str, int tcol, int uptocol) {
    if (str == nullptr) return tcol;
    for (const unsigned char *p = (const unsigned char *)str; *p != '\0'; ++p) {
        tcol = echochar(*p, tcol);
        // Reaching the margin ends the echo with a "$", also when the
        // text happens to end right there.
        if (tcol >= uptocol) {
            movecursor(term.t_nrow, tcol);
            mlout('$');
            ++ttcol;
            term.t_flush();
            return tcol + 1;
        }
    }
    return tcol;
}

int echochar(int c, int col) {
    movecursor(term.t_nrow, col);
    c &= 0xFF;
    // Read after movecursor so that the difference below is the character's width alone. Each
    // branch must keep ttcol right: the mlout ones add to it by hand, while "<NL>" relies on
    // mlputs to count.
    int before = ttcol;
    if (c == '\r') {
        mlputs("<NL>");
    } else if (c < 0x20 || c == 0x7F) {
        mlout('^');
        mlout(c ^ 0x40);
        ttcol += 2;
    } else {
        mlout(c);
        ttcol += c >= 0x80 ? utf8_columns((unsigned char)c) : 1;
    }
    term.t_flush();
    return col + (ttcol - before);
}

int bclear(BUFFER *bp) {
    if (buffer_modified(bp->b_flag)) {
        int status = mlyesno("Discard changes");
        // A refusal or an abort is passed on with the buffer untouched, so callers must test for
        // TRUE before filling it.
        if (status != TRUE) return status;
    }
    undo_cleared(bp);
    bp->b_flag &= ~BUF_CHANGED;
    lclear(bp);
    // Dot and the marks may still refer to lines of the old text, so all are reset once it is
    // cleared.
    bp->b_dotp = bp->b_linep;
    bp->b_doto = 0;
    for (int i = 0; i < MARK_COUNT; ++i) {
        bp->b_markp[i] = nullptr;
        bp->b_marko[i] = 0;
    }
    bp->b_fcol = 0;
    return TRUE;
}

}  // namespace norvik
