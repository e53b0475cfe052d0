#include "search/isearch.h"

#include <cstring>

#include "base/command_flags.h"
#include "base/message.h"
#include "base/strings.h"
#include "command/bind.h"
#include "terminal/kbd_macro.h"
#include "command/keys.h"
#include "command/loop.h"
#include "display/modeline.h"
#include "display/redisplay.h"
#include "edit/motion.h"
#include "prompt/prompt.h"
#include "search/magic.h"
#include "search/search.h"
#include "terminal/term.h"
#include "text/chars.h"
#include "text/utf8.h"

namespace norvik {

int cmd_buff[CMDBUFLEN];
int cmd_offset;
int cmd_reexecute = -1;
int eaten_char = -1;
int (*saved_get_char)();

namespace {

// Where the keyboard macro stood before the last key read from the
// keyboard, so a key pushed back is neither recorded twice nor, while a
// macro plays, taken from the terminal instead of the macro.
int *key_kbdptr;
int key_kbdmode = KBD_STOP;

bool record_full;  // the key record has no room: the search ends

CommandFn bound_command(int c) {
    KEYTAB *ktp = getbind(c);
    if (ktp == nullptr || ktp->k_type != BIND_FUNC) return nullptr;
    return ktp->k_ptr.fp;
}

void record_key(int c) {
    cmd_buff[cmd_offset++] = c;
    cmd_buff[cmd_offset] = 0;
}

// A paste is recorded as the keys that type its text literally, each
// control byte after a quote key (a line end as a quoted CR), to be
// replayed like any recorded key; after a quote key already read
// (quoted), the first byte needs none. NULs are left out, and what does
// not fit the record is dropped with a beep.
void record_paste(bool quoted) {
    bool beeped = false;
    for (int b = paste_byte(); b >= 0; b = paste_byte()) {
        if (b == 0) continue;
        int key = b < 0x20 || b == 0x7F ? KEY_CTRL | (b ^ 0x40) : b;
        bool quote = !quoted && (key > 0xFF || key == isterm || key == abortc || key == quotec);
        if (cmd_offset + (quote ? 1 : 0) >= CMDBUFLEN - 2) {
            if (!beeped) term.t_beep();
            beeped = true;
            continue;
        }
        if (quote) record_key(quotec);
        record_key(key);
        quoted = false;
    }
}

// The next key for this search; quoted keys are recorded whatever they
// are and never combined with the next one.
int next_key(bool quoted) {
    if (cmd_reexecute >= 0) {
        int c = cmd_buff[cmd_reexecute++];
        if (c != 0) return c;
        cmd_reexecute = -1;
    }
    update(FALSE);
    if (posflag) upmode();
    if (cmd_offset > CMDBUFLEN - 2) {
        mlwrite("? command too long");
        record_full = true;
        return isterm;
    }
    key_kbdptr = kbdptr;
    key_kbdmode = kbdmode;
    int c = getkey_or_paste();
    if (c == KEY_PASTE) {
        int first = cmd_offset;
        record_paste(quoted);
        if (cmd_offset > first) cmd_reexecute = first;  // its keys come next
        return next_key(quoted);
    }
    if (quoted) {
        record_key(c);
        return c;
    }
    if (c == isterm) return c;
    CommandFn fn = bound_command(c);
    if (fn == metafn || fn == cex) {
        int c2 = getkey();
        c = (c2 & ~0xFF) | upperc(c2 & 0xFF) | (fn == cex ? KEY_CTLX : KEY_META);
    }
    record_key(c);
    return c;
}

void dot_to(LINE *lp, int off) {
    curwp->w_dotp = lp;
    curwp->w_doto = off;
    curwp->w_flag |= WIN_MOVE;
}

int scanmore(int dir) {
    // Nothing to look for yet is no failure.
    if (pat[0] == '\0') return TRUE;
    setjtable();
    int status = scanner(dir, dir == SEARCH_FORWARD ? POINT_END : POINT_BEGIN, 1);
    if (status != TRUE) {
        term.t_beep();
        status = FALSE;
    }
    return status;
}

int checknext(int c, int dir) {
    LINE *lp = curwp->w_dotp;
    int off = curwp->w_doto;
    if (dir == SEARCH_FORWARD) {
        if (!boundry(lp, off, SEARCH_FORWARD) && eq(nextch(&lp, &off, SEARCH_FORWARD), c)) {
            dot_to(lp, off);
            return TRUE;
        }
        return scanmore(dir);
    }
    const unsigned char *p = (const unsigned char *)pat;
    while (*p != '\0' && !boundry(lp, off, SEARCH_FORWARD) &&
           eq(nextch(&lp, &off, SEARCH_FORWARD), *p))
        ++p;
    if (*p == '\0') return TRUE;
    return scanmore(dir);
}

// In UTF-8 mode, with pat[0..cpos) just grown by a byte of 0x80 or more:
// the length of the multibyte character it completes, -1 while that
// character is not complete yet, 0 when it forms none (a byte, searched
// as one).
int typed_char_length(int cpos) {
    const unsigned char *p = (const unsigned char *)pat;
    int start = cpos - 1;
    while (start > 0 && cpos - start < 4 && (p[start] & 0xC0) == 0x80) --start;
    unsigned char lead = p[start];
    int want = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (want == 0 || lead > 0xF4) return 0;
    unsigned cp;
    if (cpos - start == want) return utf8_decode(p + start, want, &cp) == want ? want : 0;
    return cpos - start < want ? -1 : 0;
}

// A whole character ch[0..len) was added: forward it must follow dot;
// backward the whole pattern must still start at dot; else search on.
int checknext_char(const char *ch, int len, int dir) {
    LINE *lp = curwp->w_dotp;
    int off = curwp->w_doto;
    if (dir == SEARCH_FORWARD) {
        if (text_matches(&lp, &off, (const unsigned char *)ch, len)) {
            dot_to(lp, off);
            return TRUE;
        }
        return scanmore(dir);
    }
    if (text_matches(&lp, &off, (const unsigned char *)pat, (int)std::strlen(pat))) return TRUE;
    return scanmore(dir);
}

// Length of the record once the last key (the take-back key) and the
// key before it are dropped, with the quote key that made that one a
// character. A quote key is itself a character when quoted, so which
// quotes act is decided from the start of the record.
int record_without_last_two() {
    int keep = cmd_offset - 2;
    for (int i = 0; i < keep; ++i) {
        if (cmd_buff[i] != quotec) continue;
        if (i == keep - 1) return keep - 1;
        ++i;
    }
    return keep;
}

}  // namespace

void isearch_reset() {
    if (eaten_char != -1 && term.t_getchar == uneat) term.t_getchar = saved_get_char;
    eaten_char = -1;
    cmd_reexecute = -1;
    cmd_offset = 0;
    cmd_buff[0] = 0;
    key_kbdptr = nullptr;
    key_kbdmode = KBD_STOP;
}

int fisearch(int, int) {
    int status = isearch(SEARCH_FORWARD);
    if (status == TRUE)
        mlerase();
    else
        mlwrite("[search failed]");
    return status;
}

int risearch(int, int) {
    backchar(TRUE, 1);
    int status = isearch(SEARCH_REVERSE);
    if (status == TRUE)
        mlerase();
    else
        mlwrite("[search failed]");
    return status;
}

namespace {

int run_isearch(int dir) {
    cmd_reexecute = -1;
    cmd_offset = 0;
    cmd_buff[0] = 0;
    char pat_save[NPAT];
    bytecopy(pat_save, pat, NPAT - 1);
    LINE *startline = curwp->w_dotp;
    int startoff = curwp->w_doto;
    int init_direction = dir;
    CommandFn backdel = fncmatch("delete-previous-character");

    for (;;) {  // start over: after a key is taken back, replay the rest
        int col = clexec ? 0 : mlprompt("ISearch: ", pat, isterm);
        int cpos = 0;
        int status = TRUE;
        bool restart = false;

        while (!restart) {
            int expc = get_char();
            int c = ectoc(expc);

            if (expc == isterm) {
                setjtable();
                return TRUE;
            }
            if (expc == abortc) {
                dot_to(startline, startoff);
                update(FALSE);
                setjtable();
                return FALSE;
            }
            if (expc == quotec) {
                record_full = false;
                expc = next_key(true);
                if (record_full) {
                    setjtable();
                    return TRUE;
                }
                c = ectoc(expc);
            } else if ((expc > 255 || expc == 0) && c != '\t' && c != '\r') {
                CommandFn fn = bound_command(expc);
                bool forward = fn == forwsearch || fn == forwhunt || fn == fisearch;
                bool backward = fn == backsearch || fn == backhunt || fn == risearch;
                if (fn != nullptr && (forward || backward)) {
                    dir = forward ? SEARCH_FORWARD : SEARCH_REVERSE;
                    if (cpos == 0 && pat[0] != '\0') {
                        cpos = (int)std::strlen(pat);
                        col = echostring(pat, col, 64);
                    }
                    status = scanmore(dir);
                    continue;
                }
                if (fn != nullptr && fn == backdel) {
                    if (cmd_offset <= 1) return TRUE;
                    cmd_offset = record_without_last_two();
                    cmd_buff[cmd_offset] = 0;
                    dot_to(startline, startoff);
                    dir = init_direction;
                    bytecopy(pat, pat_save, NPAT - 1);
                    setjtable();
                    cmd_reexecute = 0;
                    restart = true;
                    continue;
                }
                setjtable();
                reeat(expc);
                return TRUE;
            }

            if (cpos >= NPAT - 1) {
                mlwrite("? Search string too long");
                bytecopy(pat, pat_save, NPAT - 1);
                setjtable();
                return FALSE;
            }
            pat[cpos++] = (char)c;
            pat[cpos] = '\0';
            term.t_setfor(gfcolor);
            term.t_setback(gbcolor);
            col = echochar(c, col);
            if (status != TRUE) {
                term.t_beep();
                continue;
            }
            int charlen = utf8_mode && c >= 0x80 ? typed_char_length(cpos) : 0;
            if (charlen < 0) continue;  // the rest of the character is still to come
            if (charlen > 1)
                status = checknext_char(pat + cpos - charlen, charlen, dir);
            else
                status = checknext(c, dir);
        }
    }
}

}  // namespace

int isearch(int dir) {
    char before[NPAT];
    bytecopy(before, pat, NPAT - 1);
    int status = run_isearch(dir);
    // A pattern compiled for MAGIC mode from the old text would be used
    // by the next hunt instead of the new one.
    if (std::strcmp(before, pat) != 0) mcforget();
    return status;
}

int get_char() { return next_key(false); }

void reeat(int c) {
    if (eaten_char != -1) return;
    // A key played from a keyboard macro is read again from the macro.
    if (kbdmode == KBD_PLAY && key_kbdmode == KBD_PLAY && key_kbdptr != nullptr) {
        kbdptr = kbdptr >= key_kbdptr ? key_kbdptr : kbdm;
        return;
    }
    // While recording, the key is recorded when it is read again.
    if (kbdmode == KBD_RECORD && key_kbdmode == KBD_RECORD && key_kbdptr != nullptr &&
        key_kbdptr <= kbdptr)
        kbdptr = kbdend = key_kbdptr;
    eaten_char = c;
    saved_get_char = term.t_getchar;
    term.t_getchar = uneat;
}

int uneat() {
    term.t_getchar = saved_get_char;
    int c = eaten_char;
    eaten_char = -1;
    return c;
}

}  // namespace norvik
