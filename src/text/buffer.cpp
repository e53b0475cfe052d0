#include "text/buffer.h"

#include <cstdlib>
#include <cstring>

#include "command/bind.h"
#include "command/loop.h"
#include "command/util.h"
#include "display/message.h"
#include "files/file.h"
#include "prompt/prompt.h"
#include "text/line.h"
#include "text/line_blocks.h"

namespace norvik {

namespace {

void free_chain(LINE *lp) {
    while (lp != nullptr) {
        LINE *next = lp->l_fp;
        lrelease(lp);
        lp = next;
    }
}

// Characters in the ring, each line end counting one.
long buffer_size(BUFFER *bp) {
    long size = 0;
    for (LINE *lp = lforw(bp->b_linep); lp != bp->b_linep; lp = lforw(lp)) size += llength(lp) + 1;
    return size;
}

void mode_columns(char *dst, int modes) {
    for (int i = 0; i < NUMMODES; ++i) dst[i] = (modes & (1 << i)) ? modecode[i] : '.';
}

}  // namespace

void buffer_reset() { gmode = 0; }

BUFFER *bfind(const char *bname, int cflag, int bflag) {
    for (BUFFER *bp = bheadp; bp != nullptr; bp = bp->b_bufp)
        if (std::strcmp(bp->b_bname, bname) == 0) return bp;
    if (cflag == FALSE) return nullptr;

    BUFFER *bp = (BUFFER *)std::malloc(sizeof(BUFFER));
    if (bp == nullptr) return nullptr;
    LINE *lp = lalloc(0);
    if (lp == nullptr) {
        std::free(bp);
        return nullptr;
    }

    // In front of the first buffer whose name is greater; a rename does
    // not move a buffer, so the walk simply takes the list as it is.
    BUFFER *prev = nullptr;
    BUFFER *next = bheadp;
    while (next != nullptr && std::strcmp(next->b_bname, bname) <= 0) {
        prev = next;
        next = next->b_bufp;
    }
    bp->b_bufp = next;
    if (prev == nullptr)
        bheadp = bp;
    else
        prev->b_bufp = bp;

    bp->b_topline = bp->b_botline = nullptr;
    bp->b_active = TRUE;
    bp->b_dotp = lp;
    bp->b_doto = 0;
    for (int i = 0; i < MARK_COUNT; ++i) {
        bp->b_markp[i] = nullptr;
        bp->b_marko[i] = 0;
    }
    bp->b_fcol = 0;
    bp->b_flag = bflag;
    bp->b_mode = gmode;
    bp->b_nwnd = 0;
    bp->b_exec = 0;
    bp->b_linep = lp;
    bp->b_fname[0] = '\0';
    bytecopy(bp->b_bname, bname, NBUFN - 1);
    bp->b_key[0] = '\0';
    lp->l_fp = lp->l_bp = lp;
    return bp;
}

int bclear(BUFFER *bp) {
    if (buffer_modified(bp->b_flag)) {
        int status = mlyesno("Discard changes");
        if (status != TRUE) return status;
    }
    bp->b_flag &= ~BUF_CHANGED;
    lclear(bp);
    bp->b_dotp = bp->b_linep;
    bp->b_doto = 0;
    for (int i = 0; i < MARK_COUNT; ++i) {
        bp->b_markp[i] = nullptr;
        bp->b_marko[i] = 0;
    }
    bp->b_fcol = 0;
    return TRUE;
}

int zotbuf(BUFFER *bp) {
    if (bp->b_nwnd > 0) {
        mlwrite("Buffer is being displayed");
        return FALSE;
    }
    if (bp->b_exec > 0) {
        mlwrite("%%Can not kill an executing buffer");
        return FALSE;
    }
    int status = bclear(bp);
    if (status != TRUE) return status;
    // The lines a narrowing hid belong to the buffer too.
    free_chain(bp->b_topline);
    free_chain(bp->b_botline);
    lrelease(bp->b_linep);

    if (bheadp == bp) {
        bheadp = bp->b_bufp;
    } else {
        BUFFER *prev = bheadp;
        while (prev != nullptr && prev->b_bufp != bp) prev = prev->b_bufp;
        if (prev != nullptr) prev->b_bufp = bp->b_bufp;
    }
    // Keys and hooks bound to the buffer must not keep its address.
    unbind_buffer(bp);
    std::free(bp);
    return TRUE;
}

void save_position(BUFFER *bp, const WINDOW *wp) {
    bp->b_dotp = wp->w_dotp;
    bp->b_doto = wp->w_doto;
    for (int i = 0; i < MARK_COUNT; ++i) {
        bp->b_markp[i] = wp->w_markp[i];
        bp->b_marko[i] = wp->w_marko[i];
    }
    bp->b_fcol = wp->w_fcol;
}

void load_position(WINDOW *wp, const BUFFER *bp) {
    wp->w_dotp = bp->b_dotp;
    wp->w_doto = bp->b_doto;
    for (int i = 0; i < MARK_COUNT; ++i) {
        wp->w_markp[i] = bp->b_markp[i];
        wp->w_marko[i] = bp->b_marko[i];
    }
    wp->w_fcol = bp->b_fcol;
}

void copy_position(WINDOW *to, const WINDOW *from) {
    to->w_dotp = from->w_dotp;
    to->w_doto = from->w_doto;
    for (int i = 0; i < MARK_COUNT; ++i) {
        to->w_markp[i] = from->w_markp[i];
        to->w_marko[i] = from->w_marko[i];
    }
    to->w_fcol = from->w_fcol;
}

int swbuffer(BUFFER *bp) {
    execkey(&exbhook, FALSE, 1);

    if (--curbp->b_nwnd == 0) save_position(curbp, curwp);

    curbp = bp;
    if (bp->b_active != TRUE) {
        readin(bp->b_fname, (bp->b_mode & MODE_VIEW) ? FALSE : TRUE);
        bp->b_dotp = lforw(bp->b_linep);
        bp->b_doto = 0;
        bp->b_active = TRUE;
    }

    curwp->w_bufp = bp;
    curwp->w_linep = bp->b_linep;
    curwp->w_flag |= WIN_FORCE | WIN_HARD | WIN_MODE;

    if (++bp->b_nwnd == 1) {
        load_position(curwp, bp);
    } else {
        // The first other window of each screen; the last screen that
        // has one wins.
        for (SCREEN *sp = first_screen; sp != nullptr; sp = sp->s_next_screen) {
            for (WINDOW *wp = sp->s_first_window; wp != nullptr; wp = wp->w_wndp) {
                if (wp == curwp || wp->w_bufp != bp) continue;
                copy_position(curwp, wp);
                break;
            }
        }
    }

    execkey(&bufhook, FALSE, 1);
    return TRUE;
}

BUFFER *getdefb() {
    if (curbp == nullptr) {
        for (BUFFER *bp = bheadp; bp != nullptr; bp = bp->b_bufp)
            if ((bp->b_flag & BUF_INVISIBLE) == 0) return bp;
        return nullptr;
    }
    BUFFER *bp = curbp->b_bufp;
    for (;;) {
        if (bp == nullptr) bp = bheadp;
        if (bp == curbp) return nullptr;
        if ((bp->b_flag & BUF_INVISIBLE) == 0) return bp;
        bp = bp->b_bufp;
    }
}

int anycb() {
    for (BUFFER *bp = bheadp; bp != nullptr; bp = bp->b_bufp)
        if (buffer_modified(bp->b_flag)) return TRUE;
    return FALSE;
}

void flong_asc(char *buf, int width, long num) {
    // Magnitude digit by digit, so no value can overflow a negation.
    unsigned long mag = num < 0 ? 0UL - (unsigned long)num : (unsigned long)num;
    buf[width] = '\0';
    int i = width - 1;
    do {
        buf[i--] = (char)('0' + mag % 10);
        mag /= 10;
    } while (mag != 0 && i >= 0);
    if (num < 0 && i >= 0) buf[i--] = '-';
    while (i >= 0) buf[i--] = ' ';
}

int makelist(int iflag) {
    blistp->b_flag &= ~BUF_CHANGED;
    int status = bclear(blistp);
    if (status != TRUE) return status;
    blistp->b_fname[0] = '\0';

    if (addline(blistp, "ACTN   Modes       Size Buffer          File") == FALSE ||
        addline(blistp, "---- ---------  ------- --------------- ----") == FALSE)
        return FALSE;

    char line[NSTRING];
    std::memset(line, ' ', 5);
    mode_columns(line + 5, gmode);
    bytecopy(line + 15, "         Global Modes", NSTRING - 16);
    if (addline(blistp, line) == FALSE) return FALSE;

    // Room for the fixed fields, a full buffer name and a full file name,
    // so nothing is ever cut.
    char text[24 + 20 + NBUFN + 1 + 16 + NFILEN];
    for (BUFFER *bp = bheadp; bp != nullptr; bp = bp->b_bufp) {
        if ((bp->b_flag & BUF_INVISIBLE) && iflag != TRUE) continue;
        char *p = text;
        *p++ = bp->b_active == TRUE ? '@' : ' ';
        *p++ = (bp->b_flag & BUF_CHANGED) ? '*' : ' ';
        *p++ = (bp->b_flag & BUF_TRUNCATED) ? '#' : ' ';
        *p++ = (bp->b_flag & BUF_NARROWED) ? '<' : ' ';
        *p++ = ' ';
        mode_columns(p, bp->b_mode);
        p += NUMMODES;
        *p++ = ' ';
        // The size column is 7 wide; a larger size widens it for its own
        // line rather than losing digits.
        long size = buffer_size(bp);
        int width = 7;
        for (long v = size / 10000000; v != 0; v /= 10) ++width;
        flong_asc(p, width, size);
        p += width;
        *p++ = ' ';
        int nlen = (int)std::strlen(bp->b_bname);
        std::memcpy(p, bp->b_bname, (size_t)nlen);
        p += nlen;
        *p++ = ' ';
        if (bp->b_fname[0] != '\0') {
            while (p - text < 40) *p++ = ' ';
            int flen = (int)std::strlen(bp->b_fname);
            std::memcpy(p, bp->b_fname, (size_t)flen);
            p += flen;
        }
        *p = '\0';
        if (addline(blistp, text) == FALSE) return FALSE;
    }
    return TRUE;
}

}  // namespace norvik
