/*
 * Keeps the linked list of buffers and copies viewing positions between buffers and windows. A new
 * buffer enters the list near its place by name, holding a lone header line and the current global
 * modes. Dot, marks and first column are copied as plain pointers and offsets, so the lines they
 * name must still exist when a position is loaded back.
 */
#include "text/buffer.h"

#include <cstdlib>
#include <cstring>

#include "base/strings.h"
#include "text/line.h"

namespace norvik {

void buffer_reset() { gmode = 0; }

BUFFER *bfind(const char *bname, int cflag, int bflag) {
    for (BUFFER *bp = bheadp; bp != nullptr; bp = bp->b_bufp)
        if (std::strcmp(bp->b_bname, bname) == 0) return bp;
    if (cflag == FALSE) return nullptr;

    // malloc leaves the record's contents undefined, so a field added to BUFFER needs its starting
    // value set below.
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
    // With the list "a", "z", "c" after a rename, a new "d" stops at "z" and goes in front of it.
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
    bp->b_stamp = FileStamp{};
    bp->b_flag = bflag;
    bp->b_mode = gmode;
    bp->b_nwnd = 0;
    bp->b_exec = 0;
    bp->b_linep = lp;
    bp->b_fname[0] = '\0';
    bytecopy(bp->b_bname, bname, NBUFN - 1);
    bp->b_key[0] = '\0';
    bp->b_crlf = FALSE;
    bp->b_undo = nullptr;
    // The header linked to itself is the empty text: a walk from l_fp meets the header at once.
    lp->l_fp = lp->l_bp = lp;
    return bp;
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

// The search starts behind the current buffer and wraps at the list's end, so repeated switching
// cycles through the visible buffers. Coming back to curbp means there is no other visible one;
// the loop relies on curbp being in the list.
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

}  // namespace norvik
