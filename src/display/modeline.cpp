/*
 * Draws into the virtual screen rows what is not plain window text: the mode line under a window,
 * the highlight between a pair of marks, and a buffer paged over the whole screen. modeline writes
 * through vtputc from the left and fills the rest of the row, while update_hilite only sets the
 * column range of rows already built. Both mark the rows they touch with ROW_CHANGED for the later
 * update. pop does its own updating and waits for keys, then calls upwind.
 */
#include "display/modeline.h"

#include <cstdio>
#include <cstring>

#include "base/message.h"
#include "base/settings.h"
#include "base/version.h"
#include "command/keys.h"
#include "display/redisplay.h"
#include "host/date.h"
#include "terminal/term.h"
#include "text/columns.h"
#include "text/line.h"

namespace norvik {

// The time last put in a mode line, five characters and the closing null.
char lasttime[6];

namespace {


void put_text(const char *s) {
    while (*s != '\0') vtputc((unsigned char)*s++);
}

void put_number(long v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%ld", v);
    put_text(buf);
}

// The display column of offset pos in a line, counted the way the row is
// drawn, so that a highlight lines up with the text also under "$disphigh".
int display_col(const LINE *lp, int pos) {
    int col = 0;
    int ts = tabsize > 0 ? tabsize : 1;
    if (pos > llength(lp)) pos = llength(lp);
    for (int i = 0; i < pos;) col = unit_column(lp, &i, col, ts, disphigh != 0);
    return col;
}

}  // namespace

void modeline_reset() {
    lasttime[0] = '\0';
}

void modeline(WINDOW *wp) {
    if (!modeflag) return;
    // The row just below the window's text: a window with top row 0 and 10 text rows has its mode
    // line in row 10.
    int row = wp->w_toprow + wp->w_ntrows;
    VIDEO *vp = vrow(row);
    // Row t_nrow belongs to the message line and must not be overwritten.
    if (vp == nullptr || row >= term.t_nrow) return;
    vp->v_flag |= ROW_CHANGED;
    vp->v_flag &= ~ROW_EXTENDED;
    // The range covers the full width, so the whole row takes the highlight.
    vp->v_left = 0;
    vp->v_right = term.t_ncol;
    vp->v_rfcolor = 7;
    vp->v_rbcolor = 0;
    vtmove(row, 0);

    int lchar = wp == curwp ? '=' : (revexist ? ' ' : '-');
    BUFFER *bp = wp->w_bufp;

    vtputc((bp->b_flag & BUF_TRUNCATED) ? '#' : lchar);
    vtputc((bp->b_flag & BUF_CHANGED) ? '*' : lchar);
    if (bp->b_flag & BUF_NARROWED) {
        vtputc('<');
        vtputc('>');
    } else {
        vtputc(lchar);
        vtputc(lchar);
    }
    vtputc(' ');
    put_text(PROGRAM_NAME);
    vtputc(' ');
    put_text(PROGRAM_VERSION);
    vtputc(' ');

    // Only the last window in the chain shows the time, so it appears once per screen.
    if (timeflag && wp->w_wndp == nullptr) {
        char tbuf[6];
        getdtime(tbuf);
        // An empty string means the time could not be had; lasttime then keeps its old value.
        if (tbuf[0] != '\0') {
            vtputc('[');
            put_text(tbuf);
            put_text("] ");
            std::memcpy(lasttime, tbuf, sizeof lasttime);
        }
    }

    if (wp->w_fcol > 0) {
        put_text("[<");
        put_number(wp->w_fcol);
        vtputc(']');
    }

    // getccol takes no window and works at the current position, so the figures would be wrong for
    // another window.
    if (posflag && wp == curwp) {
        put_text("L:");
        put_number(getlinenum(bp, wp->w_dotp));
        put_text(" C:");
        put_number(getccol(FALSE));
        vtputc(' ');
    }

    vtputc('(');
    bool any = false;
    for (int i = 0; i < NUMMODES; ++i) {
        // Bit i of b_mode goes with modename[i], so the two must keep the same order.
        if (!(bp->b_mode & (1 << i))) continue;
        if (any) vtputc(' ');
        put_text(modename[i]);
        any = true;
    }
    put_text(") ");

    vtputc(lchar);
    vtputc(lchar);
    vtputc(' ');
    put_text(bp->b_bname);
    vtputc(' ');
    vtputc(lchar);
    vtputc(lchar);

    if (bp->b_fname[0] != '\0') {
        vtputc(' ');
        put_text("File: ");
        put_text(bp->b_fname);
        vtputc(' ');
    }

    while (vtcol < term.t_ncol) vtputc(lchar);
}

// ts needs room for six bytes. In the layout of the C function ctime, offset 11 starts the hours
// and minutes, and 16 is the shortest length that still holds all five characters.
void getdtime(char *ts) {
    ts[0] = '\0';
    const char *t = timeset();
    if (t == nullptr || std::strcmp(t, "ERROR") == 0 || std::strlen(t) < 16) return;
    std::memcpy(ts, t + 11, 5);
    ts[5] = '\0';
}

void update_hilite() {
    WINDOW *wp = curwp;
    // Marks are used in pairs, hilite and the one after it, so 14 is the last start that still has
    // a partner.
    if (wp == nullptr || hilite < 0 || hilite > 14) return;
    LINE *m1 = wp->w_markp[hilite];
    LINE *m2 = wp->w_markp[hilite + 1];
    if (m1 == nullptr || m2 == nullptr) return;

    // Line numbers of both marks relative to the top line, looking both
    // ways from it at once so a nearby mark is found quickly.
    LINE *hdr = wp->w_bufp->b_linep;
    bool found1 = false, found2 = false;
    long l1 = 0, l2 = 0;
    LINE *fw = wp->w_linep;
    long fnum = 0;
    // The top line counts as 0, so the line above it is -1; a top line that is first in the buffer
    // leaves nothing to look at this way.
    LINE *bw = lback(wp->w_linep);
    long bnum = -1;
    bool fdone = false, bdone = bw == hdr;
    while (!(found1 && found2) && !(fdone && bdone)) {
        if (!fdone) {
            if (!found1 && fw == m1) found1 = true, l1 = fnum;
            if (!found2 && fw == m2) found2 = true, l2 = fnum;
            // The header is compared with the marks before this scan ends, so a mark at the very
            // end of the buffer is found; the backward scan stops short of it.
            if (fw == hdr)
                fdone = true;
            else
                fw = lforw(fw), ++fnum;
        }
        if (!bdone) {
            if (!found1 && bw == m1) found1 = true, l1 = bnum;
            if (!found2 && bw == m2) found2 = true, l2 = bnum;
            bw = lback(bw), --bnum;
            if (bw == hdr) bdone = true;
        }
    }
    if (!found1 || !found2) return;

    int rows = window_rows(wp);
    if (l1 < 0 && l2 < 0) return;
    if (l1 >= rows && l2 >= rows) return;

    int c1 = display_col(m1, wp->w_marko[hilite]);
    int c2 = display_col(m2, wp->w_marko[hilite + 1]);
    long la = l1, lb = l2;
    int ca = c1, cb = c2;
    // The marks may have been set in either order; from here on la and ca are the earlier end.
    if (l2 < l1 || (l2 == l1 && c2 < c1)) {
        la = l2, lb = l1;
        ca = c2, cb = c1;
    }

    LINE *lp = wp->w_linep;
    for (int r = 0; r < rows; ++r) {
        VIDEO *vp = vrow(wp->w_toprow + r);
        if (vp != nullptr) {
            // Left beyond right is an empty range: no highlight in this row.
            int left = 999, right = 0;
            if (r >= la && r <= lb) {
                // With marks at row 2 column 5 and row 4 column 3, row 2 is lit from 5 to its end,
                // row 3 in full and row 4 from 0 to 3.
                left = 0;
                right = display_col(lp, llength(lp));
                if (r == la) left = ca;
                if (r == lb) right = cb;
                left -= wp->w_fcol;
                right -= wp->w_fcol;
                // An extended row is drawn shifted by a further lbound columns, so the range moves
                // with it.
                if (vp->v_flag & ROW_EXTENDED) {
                    left -= lbound;
                    right -= lbound;
                }
            }
            // Rows whose range stays the same are not flagged, which spares sending them again.
            if (vp->v_left != left || vp->v_right != right) {
                vp->v_left = left;
                vp->v_right = right;
                vp->v_flag |= ROW_CHANGED;
            }
        }
        if (lp != hdr) lp = lforw(lp);
    }
    wp->w_flag |= WIN_HARD;
}

// Adds a rule line to bp itself, then shows the text page by page without giving it a window.
// Returns TRUE however the reader leaves it.
int pop(BUFFER *bp) {
    static const char rule[] = "------------------------------------------";
    addline(bp, rule);

    // With t_nrow 24 a page is 23 lines, in rows 0 to 22.
    int page = term.t_nrow - 1;
    if (page < 1) page = 1;
    int row = 0;
    bool more_shown = false;
    LINE *hdr = bp->b_linep;
    for (LINE *lp = lforw(hdr); lp != hdr; lp = lforw(lp)) {
        VIDEO *vp = vrow(row);
        if (vp != nullptr) {
            vp->v_flag |= ROW_CHANGED;
            vp->v_flag &= ~ROW_EXTENDED;
            vp->v_left = 999;
            vp->v_right = 0;
            vp->v_rfcolor = gfcolor;
            vp->v_rbcolor = gbcolor;
            vtmove(row, 0);
            taboff = 0;
            for (int i = 0; i < llength(lp) && vtcol <= term.t_ncol; ++i) vtputc(lgetc(lp, i));
            vteeol();
        }
        if (++row < page) continue;
        updupd(FALSE);
        mlwrite("--- more ---");
        more_shown = true;
        term.t_flush();
        int c = tgetc();
        // Any key but a space ends the paging and is put back through cpending and charpending, so
        // it still acts as the next command key.
        if (c != ' ') {
            cpending = TRUE;
            charpending = c;
            upwind();
            return TRUE;
        }
        row = 0;
    }
    updupd(FALSE);
    if (more_shown) mlerase();
    term.t_flush();
    int c = tgetc();
    if (c != ' ') {
        cpending = TRUE;
        charpending = c;
    }
    upwind();
    return TRUE;
}

}  // namespace norvik
