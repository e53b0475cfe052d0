/*
 * Divides the screen's rows among a list of windows that runs from top to bottom, starting at
 * wheadp. A window covers w_ntrows text rows from w_toprow plus one row for its mode line, and the
 * next one starts right below, so splitting, deleting or resizing moves rows between neighbours.
 * The commands change this geometry and the line pointers, then set w_flag or sgarbf and leave the
 * drawing to update. curwp and curbp must change together, and a buffer's b_nwnd has to follow the
 * windows showing it.
 */
#include "display/window.h"

#include <climits>
#include <cstdlib>

#include "base/strings.h"
#include "display/message.h"
#include "display/modeline.h"
#include "display/redisplay.h"
#include "terminal/term.h"
#include "text/buffer.h"

namespace norvik {

WINDOW *swindow;

namespace {

void set_current(WINDOW *wp) {
    curwp = wp;
    curbp = wp->w_bufp;
    upmode();
}

// select_screen loads wheadp from s_first_window without saving it first, so both have to change
// together.
void set_head(WINDOW *wp) {
    wheadp = wp;
    if (first_screen != nullptr) first_screen->s_first_window = wp;
}

WINDOW *window_above(WINDOW *wp) {
    for (WINDOW *p = wheadp; p != nullptr; p = p->w_wndp)
        if (p->w_wndp == wp) return p;
    return nullptr;
}

WINDOW *last_window() {
    WINDOW *wp = wheadp;
    while (wp != nullptr && wp->w_wndp != nullptr) wp = wp->w_wndp;
    return wp;
}

// Move a line pointer n lines down (n > 0, stopping on the header line)
// or -n lines up (stopping on the buffer's first line).
LINE *move_lines(BUFFER *bp, LINE *lp, long n) {
    LINE *hdr = bp->b_linep;
    if (n > 0) {
        while (n-- > 0 && lp != hdr) lp = lforw(lp);
    } else {
        LINE *first = lforw(hdr);
        while (n++ < 0 && lp != first) lp = lback(lp);
    }
    return lp;
}

// Negating INT_MIN overflows, so it is raised by one first; callers can then negate the result for
// any n.
int no_neg(int n) { return n == INT_MIN ? -INT_MAX : n; }

}  // namespace

void window_reset() { swindow = nullptr; }

WINDOW *alloc_window() { return static_cast<WINDOW *>(std::calloc(1, sizeof(WINDOW))); }

// Forgetting the saved window here keeps restwnd from matching a later window that gets the same
// address.
void free_window(WINDOW *wp) {
    if (wp == swindow) swindow = nullptr;
    std::free(wp);
}

// Call it before w_bufp is changed or wp is freed. The position is saved only when no other window
// is left on the buffer.
void leave_buffer(WINDOW *wp) {
    BUFFER *bp = wp->w_bufp;
    if (bp == nullptr) return;
    if (bp->b_nwnd > 0) --bp->b_nwnd;
    if (bp->b_nwnd == 0) save_position(bp, wp);
}

int reposition(int f, int n) {
    curwp->w_force = f ? n : 0;
    curwp->w_flag |= WIN_FORCE;
    return TRUE;
}

int refresh(int f, int n) {
    (void)n;
    if (!f) {
        sgarbf = TRUE;
    } else {
        curwp->w_force = 0;
        curwp->w_flag |= WIN_FORCE;
    }
    return TRUE;
}

int nextwind(int f, int n) {
    WINDOW *wp;
    if (f) {
        int k = gettwnum();
        // Negative numbers count from the bottom: with 3 windows -1 gives 3 and -3 gives 1, while
        // 0 stays 0 and is refused.
        if (n < 0) n = k + n + 1;
        if (n < 1 || n > k) {
            mlwrite("Window number out of range");
            return FALSE;
        }
        wp = wheadp;
        while (--n > 0) wp = wp->w_wndp;
    } else {
        wp = curwp->w_wndp != nullptr ? curwp->w_wndp : wheadp;
    }
    set_current(wp);
    return TRUE;
}

int prevwind(int f, int n) {
    if (f) return nextwind(f, -no_neg(n));
    WINDOW *wp = curwp == wheadp ? last_window() : window_above(curwp);
    if (wp == nullptr) wp = wheadp;
    set_current(wp);
    return TRUE;
}

int mvdnwind(int f, int n) { return mvupwind(f, -no_neg(n)); }

// Scrolls the text by n lines, stopping at either end of the buffer, and leaves the dot alone if
// its line is still in the window. Otherwise the dot goes to the middle, 11 lines below the top in
// a 23-row window.
int mvupwind(int f, int n) {
    (void)f;
    LINE *lp = move_lines(curbp, curwp->w_linep, -(long)n);
    curwp->w_linep = lp;
    curwp->w_flag |= WIN_HARD;

    LINE *hdr = curbp->b_linep;
    for (int i = 0; i < curwp->w_ntrows; ++i) {
        if (lp == curwp->w_dotp) return TRUE;
        if (lp == hdr) break;
        lp = lforw(lp);
    }
    curwp->w_dotp = move_lines(curbp, curwp->w_linep, curwp->w_ntrows / 2);
    curwp->w_doto = 0;
    return TRUE;
}

int onlywind(int f, int n) {
    (void)f;
    (void)n;
    while (wheadp != curwp) {
        WINDOW *wp = wheadp;
        set_head(wp->w_wndp);
        leave_buffer(wp);
        free_window(wp);
    }
    while (curwp->w_wndp != nullptr) {
        WINDOW *wp = curwp->w_wndp;
        curwp->w_wndp = wp->w_wndp;
        leave_buffer(wp);
        free_window(wp);
    }
    // Shows as many earlier lines as there were rows above, so the old top line stays on its
    // terminal row unless the buffer starts sooner.
    curwp->w_linep = move_lines(curbp, curwp->w_linep, -(long)curwp->w_toprow);
    curwp->w_toprow = 0;
    curwp->w_ntrows = term.t_nrow - 1;
    curwp->w_flag |= WIN_HARD | WIN_MODE;
    return TRUE;
}

// The window bordering the deleted one takes its text rows and one mode-line row, and becomes
// current. With 11-row windows at rows 0 and 12, deleting the lower finds the one whose mode line
// is on row 11 and gives it 11 + 11 + 1 = 23 rows. If none borders it, FALSE comes back before
// anything has changed.
int delwind(int f, int n) {
    (void)f;
    (void)n;
    if (wheadp->w_wndp == nullptr) {
        mlwrite("Can not delete this window");
        return FALSE;
    }
    WINDOW *cur = curwp;
    WINDOW *taker = nullptr;
    if (cur->w_toprow == 0) {
        int target = cur->w_ntrows + 1;
        for (WINDOW *wp = wheadp; wp != nullptr; wp = wp->w_wndp)
            if (wp != cur && wp->w_toprow == target) taker = wp;
        if (taker == nullptr) return FALSE;
        // The text below keeps its place on the terminal: the window
        // reaches up over the freed rows.
        taker->w_linep = move_lines(taker->w_bufp, taker->w_linep, -(long)target);
        taker->w_toprow = 0;
        taker->w_ntrows += target;
    } else {
        int target = cur->w_toprow - 1;
        for (WINDOW *wp = wheadp; wp != nullptr; wp = wp->w_wndp)
            if (wp != cur && wp->w_toprow + wp->w_ntrows == target) taker = wp;
        if (taker == nullptr) return FALSE;
        taker->w_ntrows += cur->w_ntrows + 1;
    }

    leave_buffer(cur);
    if (cur == wheadp) {
        set_head(cur->w_wndp);
    } else {
        WINDOW *above = window_above(cur);
        if (above != nullptr) above->w_wndp = cur->w_wndp;
    }
    free_window(cur);
    taker->w_flag |= WIN_HARD;
    set_current(taker);
    return TRUE;
}

int splitwind(int f, int n) {
    WINDOW *cur = curwp;
    int minrows = modeflag ? 2 : 1;
    if (cur->w_ntrows <= minrows) {
        mlwrite("Cannot split a %d line window", cur->w_ntrows);
        return FALSE;
    }
    WINDOW *wp = alloc_window();
    if (wp == nullptr) {
        mlabort("%%Out of memory");
        return FALSE;
    }
    ++curbp->b_nwnd;
    wp->w_bufp = curbp;
    copy_position(wp, cur);
    wp->w_flag = 0;
    wp->w_force = 0;
    wp->w_fcolor = gfcolor;
    wp->w_bcolor = gbcolor;

    // One row goes to the upper window's mode line: 23 rows give 11 and 11, 10 rows give 4 and 5.
    int upper = (cur->w_ntrows - 1) / 2;
    int lower = cur->w_ntrows - upper - 1;
    LINE *hdr = curbp->b_linep;
    int d = 0;
    LINE *lp = cur->w_linep;
    while (lp != cur->w_dotp && lp != hdr) {
        ++d;
        lp = lforw(lp);
    }
    if (lp != cur->w_dotp) d = 0;

    lp = cur->w_linep;
    // Without an argument the current window keeps the half holding the dot. With upper at 11, a
    // dot at d 11 would fall on the new mode line, so the top line moves down one. At d 15 the
    // current window becomes the lower one and starts 12 lines further on, which leaves the dot on
    // its terminal row.
    if ((!f && d <= upper) || (f && n == 1)) {
        // New window below.
        if (d == upper) lp = move_lines(curbp, lp, 1);
        cur->w_ntrows = upper;
        wp->w_toprow = cur->w_toprow + upper + 1;
        wp->w_ntrows = lower;
        wp->w_wndp = cur->w_wndp;
        cur->w_wndp = wp;
    } else {
        // New window above.
        WINDOW *above = window_above(cur);
        wp->w_toprow = cur->w_toprow;
        wp->w_ntrows = upper;
        cur->w_toprow += upper + 1;
        cur->w_ntrows = lower;
        lp = move_lines(curbp, lp, upper + 1);
        wp->w_wndp = cur;
        if (cur == wheadp)
            set_head(wp);
        else if (above != nullptr)
            above->w_wndp = wp;
    }
    cur->w_linep = lp;
    wp->w_linep = lp;
    cur->w_flag |= WIN_HARD | WIN_MODE;
    wp->w_flag |= WIN_HARD | WIN_MODE;
    return TRUE;
}

int enlargewind(int f, int n) {
    n = no_neg(n);
    if (n < 0) return shrinkwind(f, -n);
    if (wheadp->w_wndp == nullptr) {
        mlwrite("Only one window");
        return FALSE;
    }
    WINDOW *adj = curwp->w_wndp != nullptr ? curwp->w_wndp : window_above(curwp);
    if (adj == nullptr) return FALSE;
    // The neighbour must keep one visible row. Of 11 rows it can give 10; without mode lines it
    // can give 11, as its mode-line row then shows text.
    if (adj->w_ntrows + (modeflag ? 0 : 1) <= n) {
        mlwrite("Impossible change");
        return FALSE;
    }
    if (curwp->w_wndp == adj) {
        // The lower window's top edge moves down.
        adj->w_linep = move_lines(adj->w_bufp, adj->w_linep, n);
        adj->w_toprow += n;
    } else {
        // Our top edge moves up.
        curwp->w_linep = move_lines(curbp, curwp->w_linep, -(long)n);
        curwp->w_toprow -= n;
    }
    curwp->w_ntrows += n;
    adj->w_ntrows -= n;
    curwp->w_flag |= WIN_HARD | WIN_MODE;
    adj->w_flag |= WIN_HARD | WIN_MODE;
    return TRUE;
}

// The mirror of enlargewind. Each hands a negative n to the other, and no_neg makes sure the
// negated value is positive, so the calls end.
int shrinkwind(int f, int n) {
    n = no_neg(n);
    if (n < 0) return enlargewind(f, -n);
    if (wheadp->w_wndp == nullptr) {
        mlwrite("Only one window");
        return FALSE;
    }
    WINDOW *adj = curwp->w_wndp != nullptr ? curwp->w_wndp : window_above(curwp);
    if (adj == nullptr) return FALSE;
    if (curwp->w_ntrows + (modeflag ? 0 : 1) <= n) {
        mlwrite("Impossible change");
        return FALSE;
    }
    if (curwp->w_wndp == adj) {
        // The lower window's top edge moves up.
        adj->w_linep = move_lines(adj->w_bufp, adj->w_linep, -(long)n);
        adj->w_toprow -= n;
    } else {
        // Our top edge moves down.
        curwp->w_linep = move_lines(curbp, curwp->w_linep, n);
        curwp->w_toprow += n;
    }
    curwp->w_ntrows -= n;
    adj->w_ntrows += n;
    curwp->w_flag |= WIN_HARD | WIN_MODE;
    adj->w_flag |= WIN_HARD | WIN_MODE;
    return TRUE;
}

int resize(int f, int n) {
    if (!f || n == curwp->w_ntrows) return TRUE;
    return enlargewind(TRUE, n - curwp->w_ntrows);
}

int savewnd(int f, int n) {
    (void)f;
    (void)n;
    swindow = curwp;
    return TRUE;
}

int restwnd(int f, int n) {
    (void)f;
    (void)n;
    // Searched for rather than used directly, because swindow may be null or belong to another
    // screen.
    for (WINDOW *wp = wheadp; wp != nullptr; wp = wp->w_wndp) {
        if (wp == swindow) {
            set_current(wp);
            return TRUE;
        }
    }
    mlwrite("[No such window exists]");
    return FALSE;
}

// n counts the rows including the message line, so t_nrow, the last row's index, is n - 1. The
// minimum of 3 leaves one text row, one mode line and the message line.
int newsize(int f, int n) {
    if (!f) n = term.t_mrow + 1;
    if (n < 3 || n > term.t_mrow + 1) {
        mlwrite("%%Screen size out of range");
        return FALSE;
    }
    if (n - 1 == term.t_nrow) return TRUE;

    if (n - 1 > term.t_nrow) {
        WINDOW *wp = last_window();
        wp->w_ntrows = n - wp->w_toprow - 2;
        wp->w_flag |= WIN_HARD | WIN_MODE;
    } else {
        WINDOW *kept = nullptr;
        WINDOW *wp = wheadp;
        while (wp != nullptr) {
            WINDOW *next = wp->w_wndp;
            // The first window starts at row 0 and n - 2 is at least 1, so it always stays and
            // curwp can fall back on it.
            if (wp->w_toprow > n - 2) {
                if (wp == curwp) {
                    curwp = wheadp;
                    curbp = curwp->w_bufp;
                }
                leave_buffer(wp);
                free_window(wp);
                if (kept != nullptr) kept->w_wndp = nullptr;
            } else {
                // With n at 20, a window at row 12 with 11 rows would reach row 22; it is cut to
                // 20 - 12 - 2 = 6 rows, ending on row 17 above its mode line.
                if (wp->w_toprow + wp->w_ntrows - 1 >= n - 2) {
                    wp->w_ntrows = n - wp->w_toprow - 2;
                    wp->w_flag |= WIN_HARD | WIN_MODE;
                }
                kept = wp;
            }
            wp = next;
        }
    }
    term.t_nrow = n - 1;
    sgarbf = TRUE;
    upwind();
    return TRUE;
}

void terminal_redraw() {
    bool message = mpresf;
    char text[NSTRING];
    bytecopy(text, lastmesg, NSTRING - 1);
    sgarbf = TRUE;
    update(TRUE);
    if (message) mlwrite("%s", text);
}

void terminal_resized(int nrow, int ncol) {
    // Whatever stood on the message line (a prompt and its answer so far)
    // comes back after the redraw, with the cursor after it.
    bool message = mpresf;
    char text[NSTRING];
    bytecopy(text, lastmesg, NSTRING - 1);

    // Set first, because newsize and newwidth check their arguments against these limits.
    term.t_mrow = nrow;
    term.t_mcol = ncol;
    if (term.t_roworg > term.t_mrow - term.t_nrow) term.t_roworg = 0;
    newsize(TRUE, nrow + 1);
    if (ncol >= 10) {
        newwidth(TRUE, ncol);
    } else {
        term.t_ncol = ncol;  // narrower than any width a user may choose
        sgarbf = TRUE;
    }
    if (term.t_colorg > term.t_mcol - term.t_ncol) term.t_colorg = 0;
    update(TRUE);
    if (message) mlwrite("%s", text);
}

int newwidth(int f, int n) {
    if (!f) n = term.t_mcol;
    if (n < 10 || n > term.t_mcol) {
        mlwrite("%%Screen width out of range");
        return FALSE;
    }
    term.t_ncol = n;
    term.t_margin = n / 10;
    term.t_scrsiz = n - 2 * (n / 10);
    for (WINDOW *wp = wheadp; wp != nullptr; wp = wp->w_wndp) wp->w_flag |= WIN_HARD | WIN_MODE | WIN_MOVE;
    sgarbf = TRUE;
    return TRUE;
}

int new_col_org(int f, int n) {
    if (!f) n = 0;
    // On a terminal of 132 columns an 80-column screen may start at columns 0 to 52.
    if (n < 0 || n > term.t_mcol - term.t_ncol) {
        mlwrite("%%Column origin out of range");
        return FALSE;
    }
    term.t_colorg = n;
    sgarbf = TRUE;
    return TRUE;
}

int new_row_org(int f, int n) {
    if (!f) n = 0;
    if (n < 0 || n > term.t_mrow - term.t_nrow) {
        mlwrite("%%Row origin out of range");
        return FALSE;
    }
    term.t_roworg = n;
    sgarbf = TRUE;
    return TRUE;
}

// A window already on bp is reused. Otherwise pop takes over when popflag is set, or the first
// window that is not current gives up its buffer, after a split if there was only one.
int wpopup(BUFFER *bp) {
    bool shown = false;
    for (WINDOW *wp = wheadp; wp != nullptr; wp = wp->w_wndp)
        if (wp->w_bufp == bp) shown = true;

    if (!shown) {
        if (popflag) return pop(bp);
        if (wheadp->w_wndp == nullptr && splitwind(FALSE, 0) == FALSE) return FALSE;
        WINDOW *wp = wheadp;
        while (wp != nullptr && wp == curwp) wp = wp->w_wndp;
        if (wp == nullptr) return FALSE;
        leave_buffer(wp);
        wp->w_bufp = bp;
        ++bp->b_nwnd;
    }

    for (WINDOW *wp = wheadp; wp != nullptr; wp = wp->w_wndp) {
        if (wp->w_bufp != bp) continue;
        wp->w_linep = lforw(bp->b_linep);
        wp->w_dotp = lforw(bp->b_linep);
        wp->w_doto = 0;
        // The buffer may have been refilled since, as screenlist does, so marks into its old lines
        // are dropped.
        for (int i = 0; i < MARK_COUNT; ++i) {
            wp->w_markp[i] = nullptr;
            wp->w_marko[i] = 0;
        }
        wp->w_flag |= WIN_HARD | WIN_MODE;
    }
    bp->b_mode |= MODE_VIEW;
    upmode();
    return TRUE;
}

// Counts from 1 on the top line; if the dot is not found below it, the walk ends at the header
// line.
int getwpos() {
    int row = 1;
    LINE *hdr = curbp->b_linep;
    for (LINE *lp = curwp->w_linep; lp != curwp->w_dotp && lp != hdr; lp = lforw(lp)) ++row;
    return row;
}

int getcwnum() {
    int num = 1;
    for (WINDOW *wp = wheadp; wp != nullptr && wp != curwp; wp = wp->w_wndp) ++num;
    return num;
}

int gettwnum() {
    int num = 0;
    for (WINDOW *wp = wheadp; wp != nullptr; wp = wp->w_wndp) ++num;
    return num;
}

}  // namespace norvik
