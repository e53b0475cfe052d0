/*
 * Turns raw input units into keys, and keys into their printed form and back. tgetc takes a unit
 * from a replaying macro, the push-back slot or the terminal; next_key builds a whole key from
 * units, and getcmd joins a prefix key to the one after it. Every read goes through tgetc, so
 * recording and replay need no care higher up. paste_byte belongs after a KEY_PASTE from
 * getkey_or_paste, which also clears its CR state.
 */
#include "command/keys.h"

#include "base/interrupt.h"
#include "command/bind.h"
#include "terminal/kbd_macro.h"
#include "command/loop.h"
#include "display/redisplay.h"
#include "terminal/term.h"
#include "text/chars.h"

namespace norvik {

int cpending;
int charpending;
int lastkey;
int xpos, ypos;

int abort_unit() {
    int c = abortc;
    if (c & (KEY_META | KEY_CTLX | KEY_MOUSE)) return -1;
    if (c & KEY_FN) return c;
    if (c & KEY_CTRL) {
        if (c & ~(KEY_CTRL | 0xFF)) return -1;
        int low = c & 0xFF;
        return (low >= '@' && low <= '_') || low == '?' ? low ^ 0x40 : -1;
    }
    return c <= 0xFF ? c : -1;
}

namespace {

bool take_abort_key() {
    int unit = abort_unit();
    return unit >= 0 && takeunit_fn != nullptr && takeunit_fn(unit) != 0;
}

int *recorded_paste;  // where the paste being recorded starts, or null

void stop_for_abort() {
    term.t_beep();
    if (kbdmode != KBD_STOP) {
        kbdmode = KBD_STOP;
        kbdrep = 0;
    }
}

const char *abort_key_name() {
    static char name[NKEYSTR];
    return cmdstr(abortc, name);
}

}  // namespace

void keys_reset() { interrupt_hooks = {take_abort_key, stop_for_abort, abort_key_name}; }

int tgetc() {
    if (kbdmode == KBD_PLAY && interrupted(true)) {
        // The abort key typed while a macro replays: the replay ends and
        // the key is the next one read, as if typed after it.
        kbdmode = KBD_STOP;
        kbdrep = 0;
        interrupt_clear();
        lastkey = abort_unit();
        return lastkey;
    }
    if (kbdmode == KBD_PLAY) {
        if (kbdptr < kbdend) return *kbdptr++;
        // kbdrep still counts the run just ended: at 3, two more follow. The kbdend test keeps an
        // empty macro from yielding a slot that was never recorded.
        if (--kbdrep > 0 && kbdend > kbdm) {
            kbdptr = kbdm;
            return *kbdptr++;
        }
        kbdmode = KBD_STOP;
        update(FALSE);
    }

    int c;
    // A pushed-back key is recorded below like a fresh one, so whoever pushes it back must first
    // take it out of the recording, or it would be there twice.
    if (cpending) {
        cpending = FALSE;
        c = charpending;
    } else {
        c = term.t_getchar();
    }
    lastkey = c;

    if (kbdmode == KBD_RECORD) {
        if (c == KEY_PASTE)
            recorded_paste = kbdptr;
        else if (c == KEY_PASTE_END)
            recorded_paste = nullptr;
        *kbdptr++ = c;
        kbdend = kbdptr;
        // Recording ends by itself once the 255th unit is stored, which leaves the last slot
        // unused.
        if (kbdptr == &kbdm[NKBDM - 1]) {
            // A paste the macro cannot hold whole is left out of it.
            if (recorded_paste != nullptr) kbdptr = kbdend = recorded_paste;
            recorded_paste = nullptr;
            kbdmode = KBD_STOP;
            term.t_beep();
        }
    }
    return c;
}

namespace {

int next_key(bool paste) {
    int c = tgetc();
    // Elsewhere than where a paste is taken as a whole, its text comes in
    // as typed keys.
    while (c == KEY_PASTE_END || (c == KEY_PASTE && !paste)) c = tgetc();
    if (c == KEY_PASTE) return c;
    // A zero unit opens a longer form: a unit p, two position units if p has bit 0x10, then the
    // low part. With p = 1 and a last unit of 0x41 the key is 0x141.
    if (c == 0) {
        int p = tgetc();
        if (p & 0x10) {
            xpos = tgetc();
            ypos = tgetc();
        }
        c = tgetc() + p * 256;
    }
    int low = c & 0xFF;
    // Control codes become KEY_CTRL with a printable character, and the bits above the low byte
    // stay: 0x07 gives KEY_CTRL | 'G'.
    if (low < 0x20 || low == 0x7F) c = (c & ~0xFF) | KEY_CTRL | (low ^ 0x40);
    return c;
}

}  // namespace

int getkey() { return next_key(false); }

namespace {
bool paste_after_cr;  // the last byte paste_byte read was a CR
}  // namespace

int getkey_or_paste() {
    paste_after_cr = false;
    return next_key(true);
}

int paste_byte() {
    for (;;) {
        int c = tgetc();
        if (c == KEY_PASTE_END) return -1;
        if (c == 0) {  // a NUL, in the key reader's three-unit form
            tgetc();
            tgetc();
        } else if (c < 0 || c > 0xFF) {
            continue;
        }
        // Only an LF straight after a CR is dropped, and dropping it clears the flag, so CR LF LF
        // still gives two breaks.
        bool lf_of_crlf = c == '\n' && paste_after_cr;
        paste_after_cr = c == '\r';
        if (lf_of_crlf) continue;
        return c == '\n' ? '\r' : c;
    }
}

static bool is_prefix_binding(int c, CommandFn *which) {
    KEYTAB *ktp = getbind(c);
    if (ktp == nullptr || ktp->k_type != BIND_FUNC) return false;
    CommandFn fn = ktp->k_ptr.fp;
    if (fn != metafn && fn != cex) return false;
    *which = fn;
    return true;
}

int getcmd() {
    int c = getkey();
    CommandFn fn;
    if (!is_prefix_binding(c, &fn)) return c;
    int c2 = getkey();
    int low = c2 & 0xFF;
    if (is_lower(low)) c2 = (c2 & ~0xFF) | upperc(low);
    return c2 | (fn == metafn ? KEY_META : KEY_CTLX);
}

char *cmdstr(int c, char *seq) {
    char *p = seq;
    if (c & KEY_CTLX) { *p++ = '^'; *p++ = 'X'; }
    if (c & KEY_ALT) { *p++ = 'A'; *p++ = '-'; }
    if (c & KEY_SHIFT) { *p++ = 'S'; *p++ = '-'; }
    if (c & KEY_MOUSE) { *p++ = 'M'; *p++ = 'S'; }
    if (c & KEY_META) { *p++ = 'M'; *p++ = '-'; }
    if (c & KEY_FN) { *p++ = 'F'; *p++ = 'N'; }
    if (c & KEY_CTRL) {
        *p++ = '^';
        if ((c & 0xFF) == ' ' && (c & ~0xFF) == KEY_CTRL) {
            *p++ = '@';
            *p = '\0';
            return seq;
        }
    }
    *p++ = (char)(c & 0xFF);
    *p = '\0';
    return seq;
}

int stock(char *keyname) {
    unsigned char *k = reinterpret_cast<unsigned char *>(keyname);
    int c = 0;
    // A bare "^X" is the key itself and falls through to the '^' case as KEY_CTRL | 'X'; it is a
    // prefix only when more follows.
    if (k[0] == '^' && k[1] == 'X' && k[2] != '\0') {
        c |= KEY_CTLX;
        k += 2;
    }
    // Each prefix is tested once, so they must come in the order cmdstr writes them.
    if (k[0] == 'A' && k[1] == '-') { c |= KEY_ALT; k += 2; }
    if (k[0] == 'S' && k[1] == '-') { c |= KEY_SHIFT; k += 2; }
    if (k[0] == 'M' && k[1] == 'S') { c |= KEY_MOUSE; k += 2; }
    if (k[0] == 'M' && k[1] == '-') { c |= KEY_META; k += 2; }
    if (k[0] == 'F' && k[1] == 'N') { c |= KEY_FN; k += 2; }
    if (k[0] == '^' && k[1] != '\0') {
        c |= KEY_CTRL;
        ++k;
        // The name is changed in place here; "^@" becomes control-space, the key cmdstr prints
        // that way.
        if (*k == '@') *k = ' ';
    }
    if (*k < 0x20) {
        *k += 0x40;
        c |= KEY_CTRL;
    }
    int ch = *k;
    if ((c & (KEY_META | KEY_CTLX)) && !(c & (KEY_FN | KEY_MOUSE | KEY_SHIFT | KEY_ALT)) &&
        is_lower(ch))
        ch = upperc(ch);
    return c | ch;
}

int ctoec(int c) {
    if (c == 0) return KEY_CTRL | ' ';
    if (c < 0x20 || c == 0x7F) return KEY_CTRL | (c ^ 0x40);
    return c;
}

// Undoes ctoec: KEY_CTRL | 'G' goes back to 0x07. A function key is cut to its low byte, so it can
// no longer be told from a plain character.
int ectoc(int c) {
    if (c == (KEY_CTRL | ' ')) return 0;
    if (c & KEY_CTRL) c = (c & ~KEY_CTRL) ^ 0x40;
    if (c & KEY_FN) c &= 0xFF;
    return c;
}

}  // namespace norvik
