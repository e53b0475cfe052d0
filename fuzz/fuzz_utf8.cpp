// UTF-8 mode over arbitrary bytes: the character boundaries agree with one
// another, and editing commands drawn on a narrow screen never leave dot
// inside a valid character, the cursor off the screen, or a row holding
// half a double-width character.
//
// Input: a flags byte (bit 0 $hscroll), the text up to a NUL byte ("\n"
// separates lines), then one byte per command.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../tests/unit/fake_terminal.h"
#include "command/loop.h"
#include "display/message.h"
#include "display/redisplay.h"
#include "edit/editing.h"
#include "edit/motion.h"
#include "edit/word.h"
#include "prompt/prompt.h"
#include "terminal/term.h"
#include "text/buffer.h"
#include "text/columns.h"
#include "text/line.h"
#include "text/utf8.h"

namespace {

using namespace norvik;

// Every offset: unit_next and unit_prev land on the boundaries a walk
// from the start finds, and unit_boundary says so.
void check_units(const unsigned char *s, int n) {
    std::string boundary((size_t)n + 1, 0);
    for (int i = 0; i < n;) {
        boundary[(size_t)i] = 1;
        int len = unit_at(s, n, i).len;
        if (len < 1 || i + len > n) std::abort();
        i += len;
    }
    boundary[(size_t)n] = 1;
    for (int i = 0; i <= n; ++i) {
        if (unit_boundary(s, n, i) != (boundary[(size_t)i] != 0)) std::abort();
        if (i < n) {
            int next = unit_next(s, n, i);
            if (next <= i || next > n || !boundary[(size_t)next]) std::abort();
            for (int k = i + 1; k < next; ++k)
                if (boundary[(size_t)k]) std::abort();
        }
        if (i > 0) {
            int prev = unit_prev(s, n, i);
            if (prev >= i || prev < 0 || !boundary[(size_t)prev]) std::abort();
            for (int k = prev + 1; k < i; ++k)
                if (boundary[(size_t)k]) std::abort();
        }
    }
}

bool inside_character(const LINE *lp, int off) {
    for (int back = 1; back <= 3 && off - back >= 0; ++back) {
        unsigned cp;
        if (utf8_decode(lp->l_text + off - back, llength(lp) - (off - back), &cp) > back) return true;
    }
    return false;
}

using Cmd = int (*)(int, int);
const Cmd commands[] = {forwchar, backchar, forwline, backline, gotoeol, gotobol, forwword, backword,
                        endword,  forwdel,  backdel,  twiddle,  delfword, delbword, upperword, lowerword,
                        capword};
const char *typed[] = {"\xc3\xa9", "\xe6\x97\xa5", "\xcc\x81", "\xf0\x9f\x98\x80", "a", "\t", "\xc3", "\x80"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2) return 0;
    const uint8_t *end = (const uint8_t *)std::memchr(data + 1, 0, size - 1);
    if (end == nullptr) return 0;
    std::string text((const char *)data + 1, (size_t)(end - (data + 1)));
    if (text.size() > 600) return 0;
    check_units((const unsigned char *)text.data(), (int)text.size());

    static bool started = [] {
        utf8_set(true);
        norvik_test::start_editor({}, 12, 22);
        return true;
    }();
    (void)started;
    discmd = FALSE;
    curbp->b_flag &= ~BUF_CHANGED;
    bclear(curbp);
    curbp->b_mode = 0;
    curwp->w_fcol = 0;
    lastflag = 0;
    hscroll = (data[0] & 1) != 0;
    for (char c : text) {
        if (c == '\n')
            lnewline();
        else
            linsert(1, (unsigned char)c);
    }
    gotobob(FALSE, 1);

    for (const uint8_t *p = end + 1; p < data + size; ++p) {
        if (*p & 0x80) {
            const char *t = typed[*p % (sizeof typed / sizeof typed[0])];
            for (const char *q = t; *q != '\0'; ++q) linsert(1, (unsigned char)*q);
            dot_on_character();
        } else {
            commands[*p % (sizeof commands / sizeof commands[0])](FALSE, 1 + (*p >> 5));
        }
        thisflag = lastflag = 0;
        update(TRUE);
        LINE *lp = curwp->w_dotp;
        if (inside_character(lp, curwp->w_doto)) std::abort();
        if (curcol - lbound < 0 || curcol - lbound >= term.t_ncol) std::abort();
        // No row shows the right half of a character without its left.
        for (int r = 0; r < term.t_nrow; ++r) {
            VIDEO *vp = vrow(r);
            if (vp->v_text[0] == CELL_TAIL) std::abort();
            for (int c = 1; c < term.t_ncol; ++c)
                if (vp->v_text[c] == CELL_TAIL && vp->v_text[c - 1] == CELL_BLANK) std::abort();
        }
    }
    return 0;
}
