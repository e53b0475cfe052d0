#include "display/redisplay.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "command/kbd_macro.h"
#include "command/loop.h"
#include "display/message.h"
#include "display/modeline.h"
#include "display/window.h"
#include "terminal/term.h"
#include "text/columns.h"
#include "text/utf8.h"

namespace norvik {

int vtrow, vtcol, taboff;
int ttrow, ttcol;
int currow, curcol;
int lbound;
int sgarbf = TRUE;


namespace {

VIDEO **vscreen;  // rows as they should look
VIDEO **pscreen;  // rows as the terminal shows them
int vrows, vcols;  // the size both images were built with
// The part of the images set up so far: the terminal's size, grown with
// it. Built for the largest terminal, the images would otherwise take
// their whole size in memory at once.
int xrows, xcols;

int revstate;  // reverse video is on at the terminal

// Scratch space of the scroll detection, one entry per row.
std::uint64_t *vhash, *phash;
int *paintcost;
VIDEO **rowtmp;
int *coltmp;

constexpr int NO_LEFT = 999;
constexpr int NO_RIGHT = 0;

// A run of unchanged columns shorter than this is rewritten rather than
// skipped with a cursor move, which costs about as much.
constexpr int MOVE_COST = 6;
// What a terminal scroll costs beyond the rows it saves (setting and
// resetting the scroll region, positioning).
constexpr int SCROLL_COST = 20;

int textrows() {
    int n = term.t_nrow;
    if (n > xrows) n = xrows;
    return n < 0 ? 0 : n;
}

int ncols() {
    int n = term.t_ncol;
    if (n > xcols) n = xcols;
    return n < 1 ? 1 : n;
}

int tabstop() { return tabsize > 0 ? tabsize : 1; }

// Each image is one block of vrows rows: the system hands a block this
// large out as fresh zero pages, which take no memory until written.
void *vblock, *pblock;

size_t row_stride() {
    size_t size = offsetof(VIDEO, v_text) + ((size_t)vcols + 1) * sizeof(CELL);
    return (size + alignof(VIDEO) - 1) / alignof(VIDEO) * alignof(VIDEO);
}

bool alloc_rows(VIDEO **rows, void **block) {
    size_t stride = row_stride();
    *block = std::calloc((size_t)vrows, stride);
    if (*block == nullptr) return false;
    for (int i = 0; i < vrows; ++i) rows[i] = reinterpret_cast<VIDEO *>(static_cast<char *>(*block) + (size_t)i * stride);
    return true;
}

void free_rows(VIDEO **rows, void **block) {
    std::free(rows);
    std::free(*block);
    *block = nullptr;
}

void free_scratch() {
    std::free(vhash);
    std::free(phash);
    std::free(paintcost);
    std::free(rowtmp);
    std::free(coltmp);
    vhash = phash = nullptr;
    paintcost = nullptr;
    rowtmp = nullptr;
    coltmp = nullptr;
}

void blank_row(VIDEO *vp) { cells_blank(vp->v_text, xcols); }

// Set up the images as far as rows x cols (within the size they were
// built with): new rows start as vtinit describes, new columns blank.
void extend_images(int rows, int cols) {
    if (rows > vrows) rows = vrows;
    if (cols > vcols) cols = vcols;
    if (rows < xrows) rows = xrows;
    if (cols < xcols) cols = xcols;
    for (int i = 0; i < rows; ++i) {
        VIDEO *vp = vscreen[i];
        VIDEO *pp = pscreen[i];
        int from = i < xrows ? xcols : 0;
        cells_blank(vp->v_text + from, cols - from);
        cells_blank(pp->v_text + from, cols - from);
        if (i < xrows) continue;
        vp->v_flag = 0;
        vp->v_left = NO_LEFT;
        vp->v_right = NO_RIGHT;
        vp->v_fcolor = vp->v_rfcolor = 7;
        vp->v_bcolor = vp->v_rbcolor = 0;
        pp->v_flag = ROW_UNKNOWN;
        pp->v_left = NO_LEFT;
        pp->v_right = NO_RIGHT;
    }
    xrows = rows;
    xcols = cols;
}

void extend_to_terminal() {
    if (term.t_mrow > xrows || term.t_mcol > xcols || term.t_nrow > xrows || term.t_ncol > xcols) {
        int rows = term.t_mrow > term.t_nrow ? term.t_mrow : term.t_nrow;
        int cols = term.t_mcol > term.t_ncol ? term.t_mcol : term.t_ncol;
        extend_images(rows, cols);
    }
}

// Store a cell; a double-width character it overwrites half of loses its
// other half too, so a row never holds half a character.
inline void set_cell(VIDEO *vp, int col, CELL c) {
    CELL *t = vp->v_text;
    if (t[col] == CELL_TAIL && col > 0)
        t[col - 1] = CELL_BLANK;
    else if (col + 1 < vcols && t[col + 1] == CELL_TAIL)
        t[col + 1] = CELL_BLANK;
    t[col] = c;
}

// The writer's state between the bytes of a UTF-8 character: the bytes
// of one not yet complete, and the cell a joining mark would join (-1:
// none, or not stored).
struct Pending {
    unsigned char bytes[4];
    int have = 0;
    int want = 0;
    bool joinable = false;
    int lastcol = -1;
};
Pending pend;

void reset_pending() { pend = Pending(); }

// Store one screen character at the virtual cursor: hidden left of the
// window, "$" in the last column once the row is full.
inline void vtstore(VIDEO *vp, CELL c) {
    int nc = ncols();
    if (vtcol >= nc)
        set_cell(vp, nc - 1, '$');
    else if (vtcol >= 0)
        set_cell(vp, vtcol, c);
    ++vtcol;
}

// A printable character of width 1 or 2 at the virtual cursor. One that
// does not fit at the right edge leaves the edge marker; the half of one
// left of the window shows as a blank.
void store_char(VIDEO *vp, CELL c, int width) {
    int nc = ncols();
    pend.lastcol = -1;
    pend.joinable = true;
    if (width == 2 && vtcol == nc - 1) {
        set_cell(vp, nc - 1, '$');
        vtcol += 2;
        return;
    }
    if (vtcol >= 0 && vtcol < nc) pend.lastcol = vtcol;
    if (width == 2 && vtcol == -1) {
        set_cell(vp, 0, CELL_BLANK);
        pend.lastcol = -1;
        vtcol += 2;
        return;
    }
    vtstore(vp, c);
    if (width == 2) vtstore(vp, CELL_TAIL);
}

void vtputc_byte(VIDEO *vp, unsigned char c);

// Bytes of an incomplete or invalid sequence, each in its escape form.
void flush_pending(VIDEO *vp) {
    int n = pend.have;
    pend.have = 0;
    for (int k = 0; k < n; ++k) vtputc_byte(vp, pend.bytes[k]);
}

// A complete valid character (bytes in pend).
void put_character(VIDEO *vp, unsigned cp) {
    int width = utf8_width(cp);
    if (width < 0) {
        flush_pending(vp);
        return;
    }
    int len = pend.have;
    pend.have = 0;
    if (width == 0) {
        if (pend.joinable) {
            if (pend.lastcol >= 0) vp->v_text[pend.lastcol] = cell_join(vp->v_text[pend.lastcol], pend.bytes, len);
            return;
        }
        // Nothing to join: drawn on a blank of its own.
        store_char(vp, cell_join(CELL_BLANK, pend.bytes, len), 1);
        return;
    }
    store_char(vp, cp, width);
}

// One byte as today's display shows it: a tab, a control, an escaped
// high byte, or the byte itself.
void vtputc_byte(VIDEO *vp, unsigned char c) {
    pend.joinable = false;
    pend.lastcol = -1;
    if (c == '\t') {
        int target = next_column(taboff + vtcol, c, tabstop()) - taboff;
        int nc = ncols();
        if (vtcol >= nc) {
            set_cell(vp, nc - 1, '$');
            vtcol = target;
            return;
        }
        do vtstore(vp, ' ');
        while (vtcol < target && vtcol <= nc);
        if (vtcol < target) vtcol = target;
        return;
    }
    // In UTF-8 mode a high byte here is not part of a valid character:
    // always escaped, so it cannot upset the terminal's decoding.
    if ((disphigh || utf8_mode) && c >= 0x80) {
        vtstore(vp, '^');
        vtstore(vp, '!');
        c = (unsigned char)(c - 0x80);
    } else if (c >= 0x20 && c != 0x7F) {
        // A printable ASCII character, which marks after it join.
        pend.joinable = true;
        if (vtcol >= 0 && vtcol < ncols()) pend.lastcol = vtcol;
    }
    if (c < 0x20 || c == 0x7F) {
        vtstore(vp, '^');
        vtstore(vp, c ^ 0x40);
    } else {
        vtstore(vp, c);
    }
}

// Write one byte of text. In UTF-8 mode the bytes of a character gather
// until it is complete; a byte that breaks a sequence shows the bytes so
// far escaped.
void vtputc_row(VIDEO *vp, int ch) {
    unsigned char c = (unsigned char)ch;
    if (!utf8_mode) {
        vtputc_byte(vp, c);
        return;
    }
    if (pend.have > 0) {
        if ((c & 0xC0) == 0x80) {
            pend.bytes[pend.have++] = c;
            if (pend.have < pend.want) return;
            unsigned cp;
            if (utf8_decode(pend.bytes, pend.have, &cp) == pend.have)
                put_character(vp, cp);
            else
                flush_pending(vp);
            return;
        }
        flush_pending(vp);
    }
    if (c >= 0xC2 && c <= 0xF4) {
        pend.bytes[0] = c;
        pend.have = 1;
        pend.want = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        return;
    }
    vtputc_byte(vp, c);
}

// Draw a line's bytes from the virtual cursor. Once the row is full only
// the "$" can change, so the rest of a long line is not walked.
void put_line(VIDEO *vp, const LINE *lp) {
    int nc = ncols();
    int n = llength(lp);
    int ts = tabstop();
    for (int i = 0; i < n;) {
        if (vtcol >= nc) {
            set_cell(vp, nc - 1, '$');
            return;
        }
        if (vtcol < 0) {
            // Hidden left of the window: only the column matters.
            int after = i;
            int next = unit_column(lp, &after, taboff + vtcol, ts, disphigh != 0) - taboff;
            if (next <= 0) {
                vtcol = next;
                i = after;
                pend.joinable = false;
                continue;
            }
        }
        if (!utf8_mode) {
            vtputc_row(vp, lgetc(lp, i++));
            continue;
        }
        // One character (unit) at a time, so the edge is tested only
        // between characters.
        int end = lnext(lp, i);
        while (i < end) vtputc_row(vp, lgetc(lp, i++));
        flush_pending(vp);
    }
}

// Render one text row from a line (or blank below the buffer's end),
// shifted so that display column `shift` is at screen column 0.
void render_row(int row, const LINE *lp, int shift, const WINDOW *wp) {
    VIDEO *vp = vrow(row);
    if (vp == nullptr) return;
    vp->v_flag |= ROW_CHANGED;
    vp->v_flag &= ~ROW_EXTENDED;
    vtmove(row, -shift);
    taboff = shift;
    if (lp != nullptr) put_line(vp, lp);
    vp->v_rfcolor = wp->w_fcolor;
    vp->v_rbcolor = wp->w_bcolor;
    vteeol();
    taboff = 0;
}

inline bool in_span(const VIDEO *vp, int c) { return vp->v_left <= c && c < vp->v_right; }

void internal_error(const char *what) {
    mlforce(what);
    term.t_getchar();
}

void set_rev(int state) {
    if (state != revstate) {
        term.t_rev(state);
        revstate = state;
    }
}

// ---- Scroll detection ----------------------------------------------------

std::uint64_t row_hash(const VIDEO *vp, int fcolor, int bcolor, int nc) {
    std::uint64_t h = 1469598103934665603ULL;
    auto mix = [&h](std::uint64_t v) {
        h ^= v;
        h *= 1099511628211ULL;
    };
    for (int c = 0; c < nc; ++c) mix(vp->v_text[c]);
    int left = vp->v_left < 0 ? 0 : vp->v_left;
    int right = vp->v_right > nc ? nc : vp->v_right;
    if (left >= right) left = right = -1;
    mix((std::uint64_t)(unsigned)left);
    mix((std::uint64_t)(unsigned)right);
    mix((std::uint64_t)(unsigned)fcolor);
    mix((std::uint64_t)(unsigned)bcolor);
    return h;
}

// Bytes needed to draw a virtual row on a row that shows something else.
int paint_cost(const VIDEO *vp, int nc) {
    int last = nc;
    while (last > 0 && vp->v_text[last - 1] == ' ') --last;
    int right = vp->v_right > nc ? nc : vp->v_right;
    if (vp->v_left < right && right > last) last = right;
    return MOVE_COST + 2 + last;
}

// Does physical row p (after a shift) already show virtual row v?
inline bool shows(int v, int p) {
    return !(pscreen[p]->v_flag & ROW_UNKNOWN) && phash[p] == vhash[v];
}

void shift_rows(int top, int bot, int k) {
    int n = bot - top + 1;
    int m = k > 0 ? k : -k;
    // Rotate the physical rows (and the colours the terminal rows have,
    // kept with the virtual rows) the way the terminal moved them.
    for (int r = top; r <= bot; ++r) {
        rowtmp[r - top] = pscreen[r];
        coltmp[2 * (r - top)] = vscreen[r]->v_fcolor;
        coltmp[2 * (r - top) + 1] = vscreen[r]->v_bcolor;
    }
    for (int i = 0; i < n; ++i) {
        int src = k > 0 ? i + m : i - m;
        int dst = top + i;
        if (src < 0 || src >= n) continue;
        pscreen[dst] = rowtmp[src];
        vscreen[dst]->v_fcolor = coltmp[2 * src];
        vscreen[dst]->v_bcolor = coltmp[2 * src + 1];
    }
    // The rows that opened up are blank, in colours not known for sure.
    for (int j = 0; j < m; ++j) {
        int dst = k > 0 ? bot - m + 1 + j : top + j;
        int src = k > 0 ? j : n - m + j;
        VIDEO *pp = rowtmp[src];
        pscreen[dst] = pp;
        blank_row(pp);
        pp->v_flag = 0;
        pp->v_left = NO_LEFT;
        pp->v_right = NO_RIGHT;
        vscreen[dst]->v_fcolor = -1;
        vscreen[dst]->v_bcolor = -1;
    }
    for (int r = top; r <= bot; ++r) vscreen[r]->v_flag |= ROW_CHANGED;
}

// When most of a window's rows are already on the terminal a few rows
// higher or lower, let the terminal move them and repaint the rest.
void try_scroll(int top, int bot) {
    int nc = ncols();
    int changed = 0;
    for (int r = top; r <= bot; ++r)
        if (vscreen[r]->v_flag & ROW_CHANGED) ++changed;
    if (changed < 2) return;
    for (int r = top; r <= bot; ++r) {
        vhash[r] = row_hash(vscreen[r], vscreen[r]->v_rfcolor, vscreen[r]->v_rbcolor, nc);
        phash[r] = row_hash(pscreen[r], vscreen[r]->v_fcolor, vscreen[r]->v_bcolor, nc);
    }
    // Only the stretch between the first and last wrong row may move.
    while (top <= bot && shows(top, top)) ++top;
    while (bot >= top && shows(bot, bot)) --bot;
    int n = bot - top + 1;
    if (n < 3) return;
    long still = 0;
    for (int r = top; r <= bot; ++r) {
        paintcost[r] = paint_cost(vscreen[r], nc);
        if (!shows(r, r)) still += paintcost[r];
    }
    long best = still;
    int bestk = 0;
    for (int k = 1 - n; k <= n - 1; ++k) {
        if (k == 0) continue;
        long cost = SCROLL_COST;
        for (int r = top; r <= bot && cost < best; ++r) {
            int p = r + k;
            if (p < top || p > bot || !shows(r, p)) cost += paintcost[r];
        }
        if (cost < best) {
            best = cost;
            bestk = k;
        }
    }
    if (bestk == 0) return;
    set_rev(FALSE);
    term.t_scroll(top, bot, bestk);
    ttrow = ttcol = -1;  // where the scroll left the cursor is the driver's business
    shift_rows(top, bot, bestk);
}

void scroll_windows() {
    if (term.t_scroll == nullptr || vhash == nullptr) return;
    int nr = textrows();
    for (WINDOW *wp = wheadp; wp != nullptr; wp = wp->w_wndp) {
        int top = wp->w_toprow;
        int bot = top + window_rows(wp) - 1;
        if (top < 0) top = 0;
        if (bot > nr - 1) bot = nr - 1;
        if (bot - top >= 2) try_scroll(top, bot);
    }
}

}  // namespace

VIDEO *vrow(int row) {
    if (vscreen == nullptr || row < 0 || row >= vrows) return nullptr;
    extend_to_terminal();
    return vscreen[row];
}

int window_rows(const WINDOW *wp) { return modeflag ? wp->w_ntrows : wp->w_ntrows + 1; }

int vtinit() {
    vtfree();
    vtrow = vtcol = taboff = 0;
    ttrow = ttcol = -1;
    currow = curcol = lbound = 0;
    sgarbf = TRUE;
    gfcolor = 7;
    gbcolor = 0;
    revstate = FALSE;
    message_reset();
    modeline_reset();
    window_reset();

    term.t_open();
    term.t_kopen();
    term.t_rev(FALSE);

    // Built for the largest terminal, so the window can grow later.
    vrows = term.t_mrow > TERM_MAXROWS ? term.t_mrow : TERM_MAXROWS;
    vcols = term.t_mcol > TERM_MAXCOLS ? term.t_mcol : TERM_MAXCOLS;
    resize_hook = terminal_resized;
    vscreen = static_cast<VIDEO **>(std::calloc((size_t)vrows, sizeof(VIDEO *)));
    pscreen = static_cast<VIDEO **>(std::calloc((size_t)vrows, sizeof(VIDEO *)));
    vhash = static_cast<std::uint64_t *>(std::malloc((size_t)vrows * sizeof(std::uint64_t)));
    phash = static_cast<std::uint64_t *>(std::malloc((size_t)vrows * sizeof(std::uint64_t)));
    paintcost = static_cast<int *>(std::malloc((size_t)vrows * sizeof(int)));
    rowtmp = static_cast<VIDEO **>(std::malloc((size_t)vrows * sizeof(VIDEO *)));
    coltmp = static_cast<int *>(std::malloc((size_t)vrows * 2 * sizeof(int)));
    bool ok = vscreen && pscreen && vhash && phash && paintcost && rowtmp && coltmp;
    ok = ok && alloc_rows(vscreen, &vblock) && alloc_rows(pscreen, &pblock);
    if (!ok) {
        vtfree();
        meexit(1);
        return FALSE;
    }
    xrows = xcols = 0;
    extend_to_terminal();
    return TRUE;
}

void vtfree() {
    free_rows(vscreen, &vblock);
    free_rows(pscreen, &pblock);
    vscreen = pscreen = nullptr;
    free_scratch();
    vrows = vcols = 0;
    xrows = xcols = 0;
}

int vttidy() {
    mlerase();
    movecursor(term.t_nrow, 0);
    term.t_flush();
    term.t_close();
    term.t_kclose();
    return TRUE;
}

void vtmove(int row, int col) {
    vtrow = row;
    vtcol = col;
    reset_pending();
}

void vtputc(int c) {
    VIDEO *vp = vrow(vtrow);
    if (vp == nullptr) {
        ++vtcol;
        return;
    }
    vtputc_row(vp, c);
}

void vteeol() {
    VIDEO *vp = vrow(vtrow);
    int nc = ncols();
    if (vp != nullptr && pend.have > 0) flush_pending(vp);
    reset_pending();
    if (vp != nullptr && vtcol < nc) {
        int from = vtcol < 0 ? 0 : vtcol;
        set_cell(vp, from, CELL_BLANK);
        cells_blank(vp->v_text + from, nc - from);
    }
    if (vtcol < nc) vtcol = nc;
}

void upmode() {
    for (WINDOW *wp = wheadp; wp != nullptr; wp = wp->w_wndp) wp->w_flag |= WIN_MODE;
}

void upwind() {
    for (WINDOW *wp = wheadp; wp != nullptr; wp = wp->w_wndp) wp->w_flag |= WIN_HARD | WIN_MODE;
}

void movecursor(int row, int col) {
    if (row != ttrow || col != ttcol) {
        term.t_move(row, col);
        ttrow = row;
        ttcol = col;
    }
}

int upscreen(int f, int n) {
    (void)f;
    (void)n;
    update(TRUE);
    return TRUE;
}

void update(int force) {
    if (vscreen == nullptr) return;
    extend_to_terminal();
    if (!force && (typahead() || kbdmode == KBD_PLAY)) return;

    for (WINDOW *wp = wheadp; wp != nullptr; wp = wp->w_wndp) {
        if (wp->w_flag == 0) continue;
        reframe(wp);
        if ((wp->w_flag & ~WIN_MODE) == WIN_EDIT)
            updone(wp);
        else if (wp->w_flag & ~WIN_MOVE)
            updall(wp);
        if (wp->w_flag & WIN_MODE) modeline(wp);
        wp->w_flag = 0;
        wp->w_force = 0;
    }

    if (curwp != nullptr) {
        updpos();
        if (curwp->w_flag & WIN_HARD) updall(curwp);
        if (curwp->w_flag & WIN_MODE) modeline(curwp);
        curwp->w_flag = 0;
        update_hilite();
    }
    upddex();

    if (sgarbf) {
        if (gflags & 0x02)
            sgarbf = FALSE;
        else
            updgar();
    }
    updupd(force);

    int col = curcol - lbound;
    int nc = ncols();
    if (col > nc - 1) col = nc - 1;
    if (col < 0) col = 0;
    movecursor(currow, col);
    term.t_flush();
}

void reframe(WINDOW *wp) {
    int rows = window_rows(wp);
    LINE *hdr = wp->w_bufp->b_linep;
    LINE *dot = wp->w_dotp;

    if (!(wp->w_flag & WIN_FORCE)) {
        LINE *lp = wp->w_linep;
        for (int i = 0; i < rows; ++i) {
            if (lp == dot) return;
            if (lp == hdr) break;
            lp = lforw(lp);
        }
    }

    int i;
    if (sscroll && !(wp->w_flag & WIN_FORCE)) {
        LINE *fw = wp->w_linep;
        LINE *bw = wp->w_linep;
        for (;;) {
            if (fw == dot) {
                i = rows - 1;
                break;
            }
            if (bw == dot) {
                i = 0;
                break;
            }
            if (fw == hdr && bw == hdr) {
                i = wp->w_force;
                break;
            }
            if (fw != hdr) fw = lforw(fw);
            if (bw != hdr) bw = lback(bw);
            if ((fw == wp->w_linep && fw != hdr) || (bw == wp->w_linep && bw != hdr)) {
                internal_error("%%Internal error: window line ring broken");
                i = 0;
                break;
            }
        }
    } else {
        int n = wp->w_force;
        if (n > 0) {
            i = n - 1;
            if (i > rows - 1) i = rows - 1;
        } else if (n < 0) {
            i = rows + n;
            if (i < 0) i = 0;
        } else {
            i = rows / 2;
        }
    }
    if (i > rows - 1) i = rows - 1;
    if (i < 0) i = 0;

    LINE *first = lforw(hdr);
    LINE *lp = dot;
    for (int k = 0; k < i && lp != first; ++k) {
        lp = lback(lp);
        if (lp == hdr) {  // cannot happen while the ring is whole
            internal_error("%%Internal error: window line ring broken");
            lp = first;
            break;
        }
    }
    wp->w_linep = lp;
    wp->w_flag |= WIN_HARD;
    wp->w_flag &= ~WIN_FORCE;
}

void updall(WINDOW *wp) {
    LINE *lp = wp->w_linep;
    LINE *hdr = wp->w_bufp->b_linep;
    int rows = window_rows(wp);
    for (int k = 0; k < rows; ++k) {
        int row = wp->w_toprow + k;
        VIDEO *vp = vrow(row);
        if (vp != nullptr) {
            vp->v_left = NO_LEFT;
            vp->v_right = NO_RIGHT;
        }
        render_row(row, lp == hdr ? nullptr : lp, wp->w_fcol, wp);
        if (lp != hdr) lp = lforw(lp);
    }
}

void updone(WINDOW *wp) {
    LINE *lp = wp->w_linep;
    LINE *hdr = wp->w_bufp->b_linep;
    int rows = window_rows(wp);
    for (int k = 0; k < rows; ++k) {
        if (lp == wp->w_dotp) {
            render_row(wp->w_toprow + k, lp == hdr ? nullptr : lp, wp->w_fcol, wp);
            return;
        }
        if (lp == hdr) return;
        lp = lforw(lp);
    }
}

void updpos() {
    WINDOW *wp = curwp;
    LINE *hdr = wp->w_bufp->b_linep;
    LINE *lp = wp->w_linep;
    int rows = window_rows(wp);
    int k = 0;
    while (lp != wp->w_dotp && k < rows) {
        if (lp == hdr) break;
        lp = lforw(lp);
        ++k;
    }
    if (lp != wp->w_dotp) k = 0;  // dot is not in the window: cannot happen after reframe
    currow = wp->w_toprow + k;

    int col = 0;
    int ts = tabstop();
    LINE *dp = wp->w_dotp;
    int n = wp->w_doto;
    if (n > llength(dp)) n = llength(dp);
    for (int i = 0; i < n;) col = unit_column(dp, &i, col, ts, disphigh != 0);
    curcol = col - wp->w_fcol;

    int nc = ncols();
    int hj = hjump;
    if (hj > nc - 1) hj = nc - 1;
    if (hj < 1) hj = 1;

    if (curcol < 0) {
        // Steps of hj while the window's offset allows, then to column 0.
        int steps = (-curcol + hj - 1) / hj;
        int possible = wp->w_fcol / hj;
        if (steps <= possible) {
            wp->w_fcol -= steps * hj;
            curcol += steps * hj;
        } else {
            wp->w_fcol -= possible * hj;
            curcol += possible * hj;
            curcol += wp->w_fcol;
            wp->w_fcol = 0;
        }
        wp->w_flag |= WIN_HARD | WIN_MODE;
    }

    if (hscroll) {
        if (curcol >= nc - 1) {
            int steps = (curcol - (nc - 1)) / hj + 1;
            wp->w_fcol += steps * hj;
            curcol -= steps * hj;
            wp->w_flag |= WIN_HARD | WIN_MODE;
        }
        lbound = 0;
    } else if (curcol >= nc - 1) {
        VIDEO *vp = vrow(currow);
        if (vp != nullptr) vp->v_flag |= ROW_EXTENDED | ROW_CHANGED;
        updext();
    } else {
        lbound = 0;
    }
}

void updext() {
    int nc = ncols();
    int scrsiz = term.t_scrsiz > 0 ? term.t_scrsiz : 1;
    int rcursor = ((curcol - nc) % scrsiz) + term.t_margin;
    if (rcursor < 1) rcursor = 1;
    if (rcursor > nc - 1) rcursor = nc - 1;
    lbound = curcol - rcursor + 1;

    VIDEO *vp = vrow(currow);
    if (vp == nullptr) return;
    int shift = lbound + curwp->w_fcol;
    vtmove(currow, -shift);
    taboff = shift;
    put_line(vp, curwp->w_dotp);
    vteeol();
    taboff = 0;
    set_cell(vp, 0, '$');
    vp->v_flag |= ROW_EXTENDED | ROW_CHANGED;
}

void upddex() {
    int nc = ncols();
    for (WINDOW *wp = wheadp; wp != nullptr; wp = wp->w_wndp) {
        LINE *lp = wp->w_linep;
        LINE *hdr = wp->w_bufp->b_linep;
        int rows = window_rows(wp);
        for (int k = 0; k < rows; ++k) {
            int row = wp->w_toprow + k;
            VIDEO *vp = vrow(row);
            if (vp != nullptr && (vp->v_flag & ROW_EXTENDED)) {
                bool still = wp == curwp && lp == wp->w_dotp && curcol >= nc - 1 && !hscroll;
                if (!still) {
                    render_row(row, lp == hdr ? nullptr : lp, wp->w_fcol, wp);
                    vp->v_flag &= ~ROW_EXTENDED;
                    vp->v_flag |= ROW_CHANGED;
                }
            }
            if (lp != hdr) lp = lforw(lp);
        }
    }
}

void screen_cleared() {
    int nr = textrows();
    for (int r = 0; r < nr; ++r) {
        VIDEO *vp = vscreen[r];
        VIDEO *pp = pscreen[r];
        vp->v_flag |= ROW_CHANGED;
        vp->v_fcolor = gfcolor;
        vp->v_bcolor = gbcolor;
        pp->v_left = NO_LEFT;
        pp->v_right = NO_RIGHT;
        blank_row(pp);
        pp->v_flag &= ~ROW_UNKNOWN;
    }
    // Clearing homes the cursor.
    ttrow = ttcol = 0;
    mpresf = FALSE;
}

void updgar() {
    if (vscreen == nullptr) return;
    movecursor(0, 0);
    term.t_eeop();
    screen_cleared();
    sgarbf = FALSE;
    mlerase();
}

void updupd(int force) {
    if (vscreen == nullptr) return;
    scroll_windows();
    int nr = textrows();
    for (int r = 0; r < nr; ++r) {
        if (!(vscreen[r]->v_flag & ROW_CHANGED)) continue;
        if (!force && typahead()) return;
        update_line(r, vscreen[r], pscreen[r]);
    }
}

namespace {

constexpr int MAX_SHIFT = 32;  // longest insertion or deletion looked for

bool has_span(const VIDEO *vp) { return vp->v_left < vp->v_right; }

// When the changed part [first, last) of a row is the old text with k
// characters inserted (or deleted) at its start, shift the terminal's row
// with its own insert (delete) operation and make the physical image
// follow, so only the k new characters and whatever reached the row's end
// remain to be sent. A row with reverse video or colours other than the
// global ones is left alone: the terminal would fill with the wrong ones.
void shift_row(int row, VIDEO *vp, VIDEO *pp, int first, int last) {
    int nc = ncols();
    int span = last - first;
    if (span <= MOVE_COST + 2 || has_span(vp) || has_span(pp)) return;
    if (vp->v_fcolor != gfcolor || vp->v_bcolor != gbcolor) return;
    const CELL *nv = vp->v_text + first;
    const CELL *ov = pp->v_text + first;
    int limit = span - 1 < MAX_SHIFT ? span - 1 : MAX_SHIFT;
    for (int k = 1; k <= limit; ++k) {
        if (span - k <= MOVE_COST + 2) return;  // writing the rest is as cheap
        if (term.t_insch != nullptr && std::memcmp(ov, nv + k, (size_t)(span - k) * sizeof(CELL)) == 0) {
            movecursor(row, first);
            term.t_insch(k);
            std::memmove(pp->v_text + first + k, pp->v_text + first, (size_t)(nc - first - k) * sizeof(CELL));
            cells_blank(pp->v_text + first, k);
            return;
        }
        if (term.t_delch != nullptr && std::memcmp(ov + k, nv, (size_t)(span - k) * sizeof(CELL)) == 0) {
            movecursor(row, first);
            term.t_delch(k);
            std::memmove(pp->v_text + first, pp->v_text + first + k, (size_t)(nc - first - k) * sizeof(CELL));
            cells_blank(pp->v_text + nc - k, k);
            return;
        }
    }
}

}  // namespace

void update_line(int row, VIDEO *vp, VIDEO *pp) {
    int nc = ncols();
    bool full = (pp->v_flag & ROW_UNKNOWN) != 0;
    if (vp->v_rfcolor != vp->v_fcolor || vp->v_rbcolor != vp->v_bcolor) {
        vp->v_fcolor = vp->v_rfcolor;
        vp->v_bcolor = vp->v_rbcolor;
        full = true;
    }
    term.t_setfor(vp->v_fcolor);
    term.t_setback(vp->v_bcolor);

    // A column must be sent when its character or its reverse state
    // differs, or that of the other half of a double-width character on
    // either row.
    auto cell_differs = [&](int c) {
        return full || vp->v_text[c] != pp->v_text[c] || in_span(vp, c) != in_span(pp, c);
    };
    auto differs = [&](int c) {
        if (cell_differs(c)) return true;
        if (c > 0 && (vp->v_text[c] == CELL_TAIL || pp->v_text[c] == CELL_TAIL) && cell_differs(c - 1))
            return true;
        return c + 1 < nc && (vp->v_text[c + 1] == CELL_TAIL || pp->v_text[c + 1] == CELL_TAIL) &&
               cell_differs(c + 1);
    };

    int first = 0;
    while (first < nc && !differs(first)) ++first;
    if (first == nc) {
        pp->v_left = vp->v_left;
        pp->v_right = vp->v_right;
        vp->v_flag &= ~ROW_CHANGED;
        return;
    }
    int last = nc;
    while (last > first && !differs(last - 1)) --last;
    if (!full) {
        shift_row(row, vp, pp, first, last);
        while (first < nc && !differs(first)) ++first;
        last = nc;
        while (last > first && !differs(last - 1)) --last;
        if (first == nc) {
            pp->v_left = vp->v_left;
            pp->v_right = vp->v_right;
            vp->v_flag &= ~ROW_CHANGED;
            return;
        }
    }

    // Erase to the end instead of writing blanks: everything from the
    // erase column on must be a plain blank in the new row.
    int wend = last;
    bool erase = false;
    if (eolexist) {
        int tb = nc;
        while (tb > 0 && vp->v_text[tb - 1] == ' ' && !in_span(vp, tb - 1)) --tb;
        int e = tb > first ? tb : first;
        int saved = 0;
        for (int c = e; c < last; ++c)
            if (differs(c)) ++saved;
        if (saved > 3) {
            erase = true;
            wend = e;
        }
    }

    auto emit = [&](int col) {
        movecursor(row, col);
        set_rev(in_span(vp, col));
        cell_put(vp->v_text[col]);
        ++ttcol;
        pp->v_text[col] = vp->v_text[col];
    };
    int c = first;
    while (c < wend) {
        if (differs(c)) {
            emit(c++);
            continue;
        }
        int s = c;
        while (c < wend && !differs(c)) ++c;
        // A short unchanged run is cheaper to write again than to skip.
        if (c < wend && c - s < MOVE_COST)
            for (int j = s; j < c; ++j) emit(j);
    }

    if (erase) {
        movecursor(row, wend);
        set_rev(FALSE);
        term.t_eeol();
        cells_blank(pp->v_text + wend, nc - wend);
    }

    pp->v_left = vp->v_left;
    pp->v_right = vp->v_right;
    pp->v_flag &= ~ROW_UNKNOWN;
    vp->v_flag &= ~ROW_CHANGED;
    set_rev(FALSE);
}

void update_size() {
    SCREEN *sp = first_screen;
    if (sp == nullptr) return;
    if (sp->s_roworg != term.t_roworg || sp->s_colorg != term.t_colorg || sp->s_nrow != term.t_nrow ||
        sp->s_ncol != term.t_ncol) {
        term.t_roworg = sp->s_roworg;
        term.t_colorg = sp->s_colorg;
        term.t_nrow = sp->s_nrow;
        term.t_ncol = sp->s_ncol;
        sgarbf = TRUE;
        // A screen laid out for a bigger terminal than the one now.
        if (term.t_nrow > term.t_mrow) newsize(TRUE, term.t_mrow + 1);
        if (term.t_ncol > term.t_mcol) newwidth(TRUE, term.t_mcol);
    }
}

}  // namespace norvik
