#include "command/loop.h"

#include "base/interrupt.h"
#include "base/strings.h"
#include "command/bind.h"
#include "terminal/kbd_macro.h"
#include "command/keys.h"
#include "command/paste.h"
#include "display/message.h"
#include "display/modeline.h"
#include "display/redisplay.h"
#include "edit/cmode.h"
#include "edit/motion.h"
#include "files/file.h"
#include "files/lock.h"
#include "prompt/prompt.h"
#include "terminal/term.h"
#include "text/buffer.h"
#include "text/chars.h"
#include "text/columns.h"
#include "text/line.h"
#include "text/undo.h"
#include "text/utf8.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace norvik {

LoopState loop_state;
int restflag;

KEYTAB cmdhook, wraphook, readhook, writehook, exbhook, bufhook;

void loop_reset() {
    thisflag = lastflag = 0;
    loop_state = LoopState{};
    loop_state.gacount = gasave;
    restflag = FALSE;
}

static bool is_digit_key(int c) { return c >= '0' && c <= '9'; }

// The time text differs from the one the mode lines show.
static bool time_changed() {
    char now[6];
    getdtime(now);
    return std::strcmp(now, lasttime) != 0;
}

// Digits typed after a meta prefix: M-5 M-2 or ESC 5 2 give 52.
static int meta_argument(int *c) {
    int n = 0;
    int sign = 1;
    bool minus_seen = false;
    int key = *c & ~KEY_META;
    while (is_digit_key(key) || key == '-') {
        if (key == '-') {
            if (n != 0 || minus_seen) break;
            sign = -1;
            minus_seen = true;
        } else {
            n = n >= (INT_MAX - 9) / 10 ? n : 10 * n + (key - '0');
        }
        if (n == 0 && sign < 0)
            mlwrite("Arg:");
        else
            mlwrite("Arg: %d", n * sign);
        key = getkey();
    }
    *c = key;
    return n * sign;
}

// The argument of the repeat-count key: ^U gives 4, ^U ^U 16, ^U 1 2 12,
// ^U - -1 and ^U - 5 -5.
static int repeat_argument(int *c) {
    long long n = 4;
    bool negative = false;
    bool digits = false;
    mlwrite("Arg: 4");
    for (;;) {
        int key = getkey();
        if (key == reptc) {
            long long product = n * 4;
            n = (product > INT_MAX) ? 1 : product;
        } else if (key == '-') {
            if (digits || negative) {
                *c = key;
                break;
            }
            negative = true;
            n = 0;
        } else if (is_digit_key(key)) {
            if (!digits && !negative) n = 0;
            digits = true;
            if (n <= (INT_MAX - 9) / 10) n = 10 * n + (key - '0');
        } else {
            *c = key;
            break;
        }
        mlwrite("Arg: %d", negative ? (n == 0 ? -1 : (int)-n) : (int)n);
    }
    if (negative) return n == 0 ? -1 : (int)-n;
    return (int)n;
}

// The rest of a multibyte character whose first byte c was typed, read
// from the keys that follow; a key that does not continue it is read
// again as the next key. Returns the number of bytes gathered, which are
// inserted as typed even when they form no valid character.
static int typed_sequence(int c, unsigned char *seq) {
    seq[0] = (unsigned char)c;
    int want = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 1;
    int have = 1;
    while (have < want) {
        int k = tgetc();
        if ((k & ~0xFF) != 0 || (k & 0xC0) != 0x80) {
            cpending = TRUE;
            charpending = k;
            if (kbdmode == KBD_RECORD && kbdptr > kbdm) kbdend = --kbdptr;  // recorded when read again
            break;
        }
        seq[have++] = (unsigned char)k;
    }
    return have;
}

static int insert_sequence(int n, const unsigned char *seq, int len) {
    for (; n > 0; --n)
        for (int k = 0; k < len; ++k) {
            int status = linsert(1, seq[k]);
            if (status != TRUE) return status;
        }
    return TRUE;
}

// Auto-save in ASAVE mode once the count of typed characters runs out.
static void count_typed(int n) {
    if (!(curbp->b_mode & MODE_ASAVE)) return;
    int before = loop_state.gacount;
    loop_state.gacount -= n;
    if (before > 0 && loop_state.gacount <= 0) {
        update(TRUE);
        filesave(FALSE, 0);
        loop_state.gacount = gasave;
    }
}

// A paste is one command, whatever prefix or argument came before it.
static void paste_command() {
    loop_state.prefix = 0;
    thisflag = 0;
    int count;
    undo_group_begin();  // a paste is one undo step, however it arrives
    if (paste(&count) == TRUE) count_typed(count);
    undo_group_end();
    lastflag = thisflag;
}

int editloop() {
    lastflag = 0;
    for (;;) {
        if (loop_state.exec_error) {
            mlforce("\n--- Press any key to Continue ---");
            tgetc();
            sgarbf = TRUE;
            update(FALSE);
            mlerase();
            loop_state.exec_error = FALSE;
        }
        if (loop_state.eexitflag) return loop_state.eexitval;

        interrupt_clear();
        // Each command is one undo step; a keyboard macro's run is one
        // as a whole, ending when its keys do.
        bool playing = kbdmode == KBD_PLAY;
        if (!playing) undo_boundary();

        int saveflag = lastflag;
        execkey(&cmdhook, FALSE, 1);
        lastflag = saveflag;

        if (timeflag && !typahead() && time_changed()) upmode();
        if (posflag && !typahead()) upmode();

        update(FALSE);
        discmd = TRUE;
        disinp = TRUE;

        int c = getkey_or_paste();
        if (playing && kbdmode != KBD_PLAY) undo_boundary();
        if (loop_state.eexitflag) return loop_state.eexitval;  // the key source asked to leave
        if (mpresf) {
            mlerase();
            update(FALSE);
        }
        if (c == KEY_PASTE) {
            paste_command();
            continue;
        }

        int f = FALSE;
        int n = 1;
        if (loop_state.prefix != 0) {
            int low = c & 0xFF;
            if (is_lower(low)) c = (c & ~0xFF) | upperc(low);
            c |= loop_state.prefix;
            f = loop_state.predef;
            n = loop_state.prenum;
            loop_state.prefix = 0;
        }

        if ((c & KEY_META) && (is_digit_key(c & ~KEY_META) || (c & ~KEY_META) == '-') &&
            getbind(c) == nullptr) {
            f = TRUE;
            n = meta_argument(&c);
        }

        if (c == reptc) {
            f = TRUE;
            n = repeat_argument(&c);
        }

        interrupt_clear();
        execute(c, f, n);
    }
}

int execute(int c, int f, int n) {
    KEYTAB *ktp = getbind(c);
    if (ktp != nullptr) {
        if (ktp->k_type == BIND_FUNC && (ktp->k_ptr.fp == metafn || ktp->k_ptr.fp == cex))
            return ktp->k_ptr.fp(f, n);
        thisflag = 0;
        int status = execkey(ktp, f, n);
        // Any edit may have joined stray bytes into a character around dot;
        // a search for such bytes leaves dot where it found them.
        if (utf8_mode && curwp != nullptr && !(thisflag & CMD_SEARCH)) dot_on_character();
        lastflag = thisflag;
        return status;
    }

    // Characters typed one after another are one undo step (see
    // undo_typing_begin), a word wrap they cause included.
    bool typing = c >= 0x20 && c <= 0xFF && n > 0 && kbdmode != KBD_PLAY;
    if (typing) undo_typing_begin();

    if (c == ' ' && (curwp->w_bufp->b_mode & MODE_WRAP) && fillcol > 0 && n >= 0 &&
        getccol(FALSE) > fillcol && !(curwp->w_bufp->b_mode & MODE_VIEW))
        execkey(&wraphook, FALSE, 1);

    if (c < 0x20 || c > 0xFF) {
        term.t_beep();
        mlwrite("[Key not bound]");
        lastflag = 0;
        return FALSE;
    }
    if (n <= 0) {
        lastflag = 0;
        return n == 0 ? TRUE : FALSE;
    }
    thisflag = 0;

    // A multibyte character typed is inserted whole.
    unsigned char seq[4];
    int seqlen = utf8_mode ? typed_sequence(c, seq) : 0;

    BUFFER *bp = curwp->w_bufp;
    if ((bp->b_mode & (MODE_OVER | MODE_REP)) && curwp->w_doto < llength(curwp->w_dotp)) {
        bool tab_at_dot = lgetc(curwp->w_dotp, curwp->w_doto) == '\t';
        if ((bp->b_mode & MODE_REP) || !tab_at_dot || getccol(FALSE) % tabsize == tabsize - 1)
            ldelete(lnext(curwp->w_dotp, curwp->w_doto) - curwp->w_doto, FALSE);
    }

    int status;
    if (seqlen > 1)
        status = insert_sequence(n, seq, seqlen);
    else if ((bp->b_mode & MODE_CMODE) && c == '}')
        status = insbrace(n, c);
    else if ((bp->b_mode & MODE_CMODE) && c == '#')
        status = inspound();
    else
        status = linsert(n, c);

    if ((bp->b_mode & MODE_CMODE) && (c == '}' || c == ')' || c == ']')) fmatch(c);
    dot_on_character();

    if (typing) undo_typing_end(n);
    count_typed(1);

    lastflag = thisflag;
    return status;
}

int meexit(int status) {
    loop_state.eexitflag = TRUE;
    loop_state.eexitval = status;
    return TRUE;
}

int ctrlg(int, int) { return interrupt_abort(); }

int quit(int f, int n) {
    if (f == FALSE && anycb()) {
        int s = mlyesno("Modified buffers exist. Leave anyway");
        if (s != TRUE) {
            mlerase();
            return s;
        }
    }
    if (lockrel() != TRUE) {
        // The lock messages stay on the screen the editor leaves behind.
        term.t_putchar('\n');
        term.t_putchar('\r');
        term.t_close();
        term.t_kclose();
        std::exit(1);
    }
    meexit(f ? n : 0);
    mlerase();
    return TRUE;
}

int quickexit(int f, int n) {
    BUFFER *oldcb = curbp;
    for (BUFFER *bp = bheadp; bp != nullptr; bp = bp->b_bufp) {
        if (buffer_modified(bp->b_flag)) {
            curbp = bp;
            mlwrite("[Saving %s]", bp->b_fname);
            mlwrite("\n");
            int status = filesave(FALSE, 0);
            if (status != TRUE) {
                curbp = oldcb;
                // The line feed above scrolled the terminal: redraw all of
                // it, keeping the save's own message in view.
                char text[NSTRING];
                bytecopy(text, lastmesg, NSTRING - 1);
                sgarbf = TRUE;
                update(TRUE);
                mlwrite("%s", text);
                return status;
            }
        }
    }
    curbp = oldcb;
    quit(f, n);
    return TRUE;
}

int nullproc(int, int) { return TRUE; }

int metafn(int f, int n) {
    loop_state.prefix |= KEY_META;
    loop_state.prenum = n;
    loop_state.predef = f;
    return TRUE;
}

int cex(int f, int n) {
    loop_state.prefix |= KEY_CTLX;
    loop_state.prenum = n;
    loop_state.predef = f;
    return TRUE;
}

int unarg(int, int) { return TRUE; }

}  // namespace norvik
