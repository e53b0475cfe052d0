#include "display/redisplay.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "terminal/kbd_macro.h"
#include "command/loop.h"
#include "display/message.h"
#include "display/modeline.h"
#include "display/window.h"
#include "terminal/term.h"
#include "text/columns.h"
#include "text/utf8.h"

namespace norvik {

int vtcol, taboff;
int ttrow, ttcol;
int currow, curcol;
int lbound;
int sgarbf = TRUE;

namespace {

int vtrow;  // the row vtputc writes in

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
VIDEO *blankrow;  // a blank row, for what painting on an opened row costs
VIDEO *shiftrow;  // scratch: a physical row as a shift would leave it

constexpr int NO_LEFT = 999;
constexpr int NO_RIGHT = 0;

// About what a cursor move costs, where the terminal does not say.
constexpr int MOVE_COST = 6;
// The cost of what the terminal cannot do at all.
constexpr long NO_WAY = 1L << 30;

// The cursor is where ttrow and ttcol say, exactly: set by the row
// writer below, which alone then moves relative to it; anything else
// writing to the terminal (messages, prompts) moves absolutely.
bool cursor_exact;

// Costs of the terminal's operations in bytes, asked once per size or
// motion (the driver works them out by rendering capabilities).
struct MoveMemo {
    int fr, fc, r, c, cost;
};
constexpr int MOVE_MEMO = 1024;
MoveMemo move_memo[MOVE_MEMO];
int *erase_costs, *repeat_costs;  // by count, -1 when not asked yet
int eeol_cost, rev_costs[2];

void reset_costs() {
    for (MoveMemo &m : move_memo) m = {-2, -2, -2, -2, 0};
    for (int i = 0; erase_costs != nullptr && i <= vcols; ++i) erase_costs[i] = repeat_costs[i] = -1;
    eeol_cost = term.t_cost != nullptr ? term.t_cost(TERM_COST_EEOL, 0) : 3;
    for (int on = 0; on < 2; ++on) rev_costs[on] = term.t_cost != nullptr ? term.t_cost(TERM_COST_REV, on) : 4;
}

long move_cost(int fr, int fc, int r, int c) {
    if (fr == r && fc == c) return 0;
    if (term.t_movecost == nullptr) return MOVE_COST;
    unsigned h = (((unsigned)(fr + 1) * 131u + (unsigned)(fc + 1)) * 131u + (unsigned)r) * 131u + (unsigned)c;
    MoveMemo &m = move_memo[h % MOVE_MEMO];
    if (m.fr != fr || m.fc != fc || m.r != r || m.c != c) m = {fr, fc, r, c, term.t_movecost(fr, fc, r, c)};
    return m.cost;
}

long counted_cost(int *memo, int op, int n, bool offered) {
    if (!offered || term.t_cost == nullptr || n < 1 || n > vcols) return NO_WAY;
    if (memo[n] < 0) memo[n] = term.t_cost(op, n);
    return memo[n];
}

long erase_cost(int n) { return counted_cost(erase_costs, TERM_COST_ERASECH, n, term.t_erasech != nullptr); }
long repeat_cost(int n) { return counted_cost(repeat_costs, TERM_COST_REPEAT, n, term.t_repeat != nullptr); }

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
    std::free(erase_costs);
    std::free(repeat_costs);
    std::free(blankrow);
    std::free(shiftrow);
    erase_costs = repeat_costs = nullptr;
    blankrow = shiftrow = nullptr;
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
            int run = plain_run(lp->l_text, n, i, n - i < -vtcol ? n - i : -vtcol);
            if (run > 0) {
                vtcol += run;
                i += run;
                pend.joinable = false;
                continue;
            }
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

// ---- Cells -----------------------------------------------------------------
// What the row writer needs to know of a cell; the rest of the writer
// does not look inside one.

inline bool same_cell(const VIDEO *a, const VIDEO *b, int c) { return a->v_text[c] == b->v_text[c]; }
inline bool same_cell_at(const VIDEO *vp, int c, int d) { return vp->v_text[c] == vp->v_text[d]; }
inline bool blank_cell(const VIDEO *vp, int c) { return vp->v_text[c] == CELL_BLANK; }
inline bool tail_cell(const VIDEO *vp, int c) { return vp->v_text[c] == CELL_TAIL; }
// The bytes sending the cell takes (none for the right half of a
// double-width character).
inline int cell_size(const VIDEO *vp, int c) {
    CELL v = vp->v_text[c];
    if (v < 0x80) return 1;
    unsigned char buf[64];
    return cell_bytes(v, buf, (int)sizeof buf);
}
// A cell the terminal can repeat: one plain printable ASCII character.
inline bool repeatable_cell(const VIDEO *vp, int c) { return vp->v_text[c] > 0x20 && vp->v_text[c] < 0x7F; }
inline void send_cell(const VIDEO *vp, int c) { cell_put(vp->v_text[c]); }
// After sending anything but plain ASCII the cursor's column is not known
// for sure: a terminal may take a high byte for a control, or give a
// character another width than the display does.
inline bool uncertain_cell(const VIDEO *vp, int c) { return vp->v_text[c] >= 0x80; }
inline void copy_cells(VIDEO *to, const VIDEO *from, int c, int n) {
    std::memcpy(to->v_text + c, from->v_text + c, (size_t)n * sizeof(CELL));
}
inline void blank_cells(VIDEO *vp, int c, int n) { cells_blank(vp->v_text + c, n); }

// ---- Row writer ----------------------------------------------------------
//
// Brings one physical row to what its virtual row shows at the least cost
// in bytes: unchanged runs are skipped by cursor motion or written again,
// whichever is shorter; runs of one character may be repeated by the
// terminal, runs of blanks erased without writing them; the tail of the
// row may be erased to its end. The same walk either counts what it would
// send (to compare ways of updating, here and in the scroll choice) or
// sends it and keeps the physical image.
class RowWriter {
public:
    RowWriter(int row, VIDEO *vp, const VIDEO *pp, bool full, bool send)
        : row_(row), nc_(ncols()), vp_(vp), pp_(pp), full_(full), send_(send) {
        if (cursor_exact && ttrow >= 0 && ttcol >= 0 && ttcol < nc_) {
            crow_ = ttrow;
            ccol_ = ttcol;
        }
        rev_ = revstate;
        plain_ = vp->v_fcolor == gfcolor && vp->v_bcolor == gbcolor;
    }

    long cost() const { return cost_; }

    // A column must be sent when its character or its reverse state
    // differs, or that of the other half of a double-width character on
    // either row.
    bool differs(int c) const {
        if (cell_differs(c)) return true;
        if (c > 0 && (tail_cell(vp_, c) || tail_cell(pp_, c)) && cell_differs(c - 1)) return true;
        return c + 1 < nc_ && (tail_cell(vp_, c + 1) || tail_cell(pp_, c + 1)) && cell_differs(c + 1);
    }

    // Write the columns of [from, to) that differ.
    void write(int from, int to) {
        int lastdiff = to - 1;
        while (lastdiff >= from && !differs(lastdiff)) --lastdiff;
        int c = from;
        while (c <= lastdiff) {
            if (!differs(c)) {
                ++c;
                continue;
            }
            reach(c);
            bool rev = in_span(vp_, c);
            // A run stops short of the last two columns: some emulators
            // misplace the cursor after a repeat that ends there.
            int n = 1;
            while (c + n <= lastdiff && c + n < nc_ - 2 && differs(c + n) && same_cell_at(vp_, c + n, c) &&
                   in_span(vp_, c + n) == rev)
                ++n;
            run(c, n, c + n <= lastdiff);
            c += n;
        }
    }

    // Erase from column c to the end of the row.
    void erase_to_end(int c) {
        go(c);
        set_reverse(false);
        cost_ += eeol_cost;
        if (send_) {
            term.t_eeol();
            blank_cells(phys(), c, nc_ - c);
        }
    }

    // Leave the cursor state for the next row (sending only).
    void finish() const {
        if (!send_) return;
        ttrow = crow_;
        ttcol = ccol_;
        cursor_exact = crow_ >= 0 && exact_;
    }

private:
    bool cell_differs(int c) const {
        return full_ || !same_cell(vp_, pp_, c) || in_span(vp_, c) != in_span(pp_, c);
    }

    VIDEO *phys() const { return const_cast<VIDEO *>(pp_); }

    void go(int c) {
        if (crow_ == row_ && ccol_ == c) return;
        int fr = exact_ ? crow_ : -1;
        cost_ += move_cost(fr, ccol_, row_, c);
        if (send_) {
            if (fr >= 0 && term.t_moveto != nullptr)
                term.t_moveto(fr, ccol_, row_, c);
            else
                term.t_move(row_, c);
        }
        crow_ = row_;
        ccol_ = c;
        exact_ = true;
    }

    void set_reverse(bool on) {
        if (on == (rev_ != 0)) return;
        cost_ += rev_costs[on ? 1 : 0];
        rev_ = on;
        if (send_) set_rev(on);
    }

    void advance(int n) {
        ccol_ += n;
        // At the right edge the cursor waits to wrap: where it is then
        // differs between terminals.
        if (ccol_ >= nc_) crow_ = ccol_ = -1;
    }

    void put(int c) {
        if (c + 1 < nc_ && tail_cell(vp_, c + 1) && in_span(pp_, c + 1) != in_span(vp_, c + 1)) {
            // Some emulators keep the old attributes in the right half of
            // a double-width character written over them: blank both
            // cells with the new ones first.
            set_reverse(in_span(vp_, c));
            cost_ += 2;
            if (send_) {
                term.t_putchar(' ');
                term.t_putchar(' ');
            }
            advance(2);
            go(c);
        }
        set_reverse(in_span(vp_, c));
        cost_ += cell_size(vp_, c);
        if (send_) {
            send_cell(vp_, c);
            copy_cells(phys(), vp_, c, 1);
        }
        advance(1);
        // Writing on from here is as good as ever; a move is made absolute.
        if (uncertain_cell(vp_, c)) exact_ = false;
    }

    // Get to column c, past unchanged columns: written again when that is
    // cheaper than moving over them.
    void reach(int c) {
        if (crow_ == row_ && ccol_ < c && !full_) {
            long again = 0;
            bool rev = rev_ != 0;
            for (int k = ccol_; k < c && again < NO_WAY; ++k) {
                if (uncertain_cell(vp_, k)) again = NO_WAY;
                bool r = in_span(vp_, k);
                if (r != rev) again += rev_costs[r ? 1 : 0];
                rev = r;
                again += cell_size(vp_, k);
            }
            if (again <= move_cost(exact_ ? crow_ : -1, ccol_, row_, c)) {
                while (ccol_ < c) put(ccol_);
                return;
            }
        }
        go(c);
    }

    // n cells from c showing one character: written, repeated or (blanks)
    // erased, whichever is shortest; more follows when `more`.
    void run(int c, int n, bool more) {
        long write_cost = (long)n * cell_size(vp_, c);
        long rep = NO_WAY, erase = NO_WAY;
        if (n >= 2 && c + n <= nc_ - 2 && repeatable_cell(vp_, c)) rep = repeat_cost(n);
        // Erasing needs the cursor exactly at c.
        if (n >= 2 && blank_cell(vp_, c) && !in_span(vp_, c) && plain_ && exact_)
            erase = erase_cost(n) + (more ? move_cost(row_, c, row_, c + n) : 0) +
                    (rev_ ? rev_costs[0] : 0);
        if (erase < write_cost && erase <= rep) {
            set_reverse(false);
            cost_ += erase_cost(n);
            if (send_) {
                term.t_erasech(n);
                blank_cells(phys(), c, n);
            }
            return;  // the cursor stays at c
        }
        if (rep < write_cost) {
            set_reverse(in_span(vp_, c));
            cost_ += rep;
            if (send_) {
                term.t_repeat(vp_->v_text[c], n);
                copy_cells(phys(), vp_, c, n);
            }
            advance(n);
            return;
        }
        for (int k = c; k < c + n; ++k) put(k);
    }

    int row_, nc_;
    VIDEO *vp_;
    const VIDEO *pp_;
    bool full_, send_;
    bool plain_ = true;
    int crow_ = -1, ccol_ = -1;  // the cursor, -1 when not known
    bool exact_ = true;          // ... and known exactly, fit for relative moves
    int rev_ = 0;
    long cost_ = 0;
};

// Does the row need every cell written (its physical image is unknown, or
// the terminal row has other colours)?
bool needs_full(const VIDEO *vp, const VIDEO *pp) {
    return (pp->v_flag & ROW_UNKNOWN) != 0 || vp->v_rfcolor != vp->v_fcolor || vp->v_rbcolor != vp->v_bcolor;
}

// Where the trailing blanks of a virtual row start.
int blank_tail(const VIDEO *vp, int nc) {
    int tb = nc;
    while (tb > 0 && blank_cell(vp, tb - 1) && !in_span(vp, tb - 1)) --tb;
    return tb;
}

// Update the changed columns [first, last) of a row, choosing whether to
// erase its tail; with send false only the cost is worked out (the cursor
// taken as not known, as at the start of a row after a scroll).
long update_columns(int row, VIDEO *vp, const VIDEO *pp, bool full, int first, int last, bool send) {
    int nc = ncols();
    int e = blank_tail(vp, nc);
    if (e < first) e = first;
    bool erase = false;
    if (eolexist && e < last) {
        RowWriter with(row, vp, pp, full, false);
        with.write(first, e);
        with.erase_to_end(e);
        RowWriter without(row, vp, pp, full, false);
        without.write(first, last);
        erase = with.cost() < without.cost();
        if (!send) return erase ? with.cost() : without.cost();
    } else if (!send) {
        RowWriter without(row, vp, pp, full, false);
        without.write(first, last);
        return without.cost();
    }
    RowWriter out(row, vp, pp, full, true);
    out.write(first, erase ? e : last);
    if (erase) out.erase_to_end(e);
    out.finish();
    return out.cost();
}

// The columns [first, last) of the row that must be sent; false when none.
bool changed_span(int row, VIDEO *vp, const VIDEO *pp, bool full, int *first, int *last) {
    int nc = ncols();
    RowWriter probe(row, vp, pp, full, false);
    int f = 0;
    while (f < nc && !probe.differs(f)) ++f;
    int l = nc;
    while (l > f && !probe.differs(l - 1)) --l;
    *first = f;
    *last = l;
    return f < nc;
}

// What bringing physical row pp to virtual row vp would cost, on its own.
long row_cost(int row, VIDEO *vp, const VIDEO *pp, bool full) {
    int first, last;
    if (!changed_span(row, vp, pp, full, &first, &last)) return 0;
    bool saved = cursor_exact;
    cursor_exact = false;
    long cost = update_columns(row, vp, pp, full, first, last, false);
    cursor_exact = saved;
    return cost;
}

constexpr int MAX_SHIFT = 32;  // longest insertion or deletion looked for

bool has_span(const VIDEO *vp) { return vp->v_left < vp->v_right; }

// When the changed part [first, last) of a row is the old text with k
// characters inserted (k > 0) or -k deleted (k < 0) at its start, the
// terminal can shift its row with its own insert (delete) operation, so
// only the new characters and whatever reached the row's end remain to be
// sent; 0 when that is not so, or not worth it. A row with reverse video
// or colours other than the global ones is left alone: the terminal would
// fill with the wrong ones.
int find_shift(const VIDEO *vp, const VIDEO *pp, int first, int last) {
    int span = last - first;
    if (span <= MOVE_COST + 2 || has_span(vp) || has_span(pp)) return 0;
    if (vp->v_fcolor != gfcolor || vp->v_bcolor != gbcolor) return 0;
    const CELL *nv = vp->v_text + first;
    const CELL *ov = pp->v_text + first;
    int limit = span - 1 < MAX_SHIFT ? span - 1 : MAX_SHIFT;
    for (int k = 1; k <= limit; ++k) {
        if (span - k <= MOVE_COST + 2) return 0;  // writing the rest is as cheap
        if (term.t_insch != nullptr && std::memcmp(ov, nv + k, (size_t)(span - k) * sizeof(CELL)) == 0) return k;
        if (term.t_delch != nullptr && std::memcmp(ov + k, nv, (size_t)(span - k) * sizeof(CELL)) == 0) return -k;
    }
    return 0;
}

// Make a physical image follow the terminal's shift of its row.
void shift_image(VIDEO *pp, int first, int k) {
    int nc = ncols();
    if (k > 0) {
        std::memmove(pp->v_text + first + k, pp->v_text + first, (size_t)(nc - first - k) * sizeof(CELL));
        cells_blank(pp->v_text + first, k);
    } else {
        k = -k;
        std::memmove(pp->v_text + first, pp->v_text + first + k, (size_t)(nc - first - k) * sizeof(CELL));
        cells_blank(pp->v_text + nc - k, k);
    }
}

long shift_cost(int k) {
    int op = k > 0 ? TERM_COST_INSERT : TERM_COST_DELETE;
    return term.t_cost != nullptr ? term.t_cost(op, k > 0 ? k : -k) : 4;
}

void shift_row(int row, VIDEO *vp, VIDEO *pp, int first, int last) {
    int k = find_shift(vp, pp, first, last);
    if (k == 0) return;
    // Relative to where the last row's update left the cursor, when that
    // is known exactly.
    if (cursor_exact && ttrow >= 0 && ttcol >= 0 && ttcol < ncols() && term.t_moveto != nullptr) {
        if (ttrow != row || ttcol != first) term.t_moveto(ttrow, ttcol, row, first);
        ttrow = row;
        ttcol = first;
    } else {
        movecursor(row, first);
    }
    cursor_exact = true;  // inserting or deleting leaves the cursor where it is
    if (k > 0)
        term.t_insch(k);
    else
        term.t_delch(-k);
    shift_image(pp, first, k);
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
    // The rows that opened up are blank, in the global colours (set before
    // the scroll).
    for (int j = 0; j < m; ++j) {
        int dst = k > 0 ? bot - m + 1 + j : top + j;
        int src = k > 0 ? j : n - m + j;
        VIDEO *pp = rowtmp[src];
        pscreen[dst] = pp;
        blank_row(pp);
        pp->v_flag = 0;
        pp->v_left = NO_LEFT;
        pp->v_right = NO_RIGHT;
        vscreen[dst]->v_fcolor = gfcolor;
        vscreen[dst]->v_bcolor = gbcolor;
    }
    for (int r = top; r <= bot; ++r) vscreen[r]->v_flag |= ROW_CHANGED;
}

// What virtual row r costs on a terminal row showing pp in the colours
// fcolor, bcolor.
long cost_on(int r, const VIDEO *pp, int fcolor, int bcolor) {
    VIDEO *vp = vscreen[r];
    bool full = (pp->v_flag & ROW_UNKNOWN) != 0 || vp->v_rfcolor != fcolor || vp->v_rbcolor != bcolor;
    int first, last;
    if (!full && changed_span(r, vp, pp, false, &first, &last)) {
        // The row may be shifted first (as update_line does).
        int k = find_shift(vp, pp, first, last);
        if (k != 0) {
            std::memcpy(shiftrow, pp, row_stride());
            shift_image(shiftrow, first, k);
            return move_cost(-1, -1, r, first) + shift_cost(k) + row_cost(r, vp, shiftrow, false);
        }
    }
    return row_cost(r, vp, pp, full);
}

// Let the terminal move a window's rows up or down when that and
// repainting what it does not bring costs fewer bytes than updating
// every row where it is.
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
    // Each row updated where it is, and painted on a blank row.
    long still = 0;
    for (int r = top; r <= bot; ++r) {
        paintcost[r] = (int)cost_on(r, blankrow, gfcolor, gbcolor);
        if (!shows(r, r)) still += cost_on(r, pscreen[r], vscreen[r]->v_fcolor, vscreen[r]->v_bcolor);
    }
    long best = still;
    int bestk = 0;
    for (int k = 1 - n; k <= n - 1; ++k) {
        if (k == 0) continue;
        // Only a shift that brings at least one row where it belongs.
        bool brings = false;
        for (int r = top; r <= bot && !brings; ++r) {
            int p = r + k;
            brings = p >= top && p <= bot && shows(r, p);
        }
        if (!brings) continue;
        long cost = term.t_scrollcost != nullptr ? term.t_scrollcost(top, bot, k) : 20;
        for (int r = top; r <= bot && cost < best; ++r) {
            int p = r + k;
            if (p < top || p > bot)
                cost += paintcost[r];
            else if (!shows(r, p))
                cost += cost_on(r, pscreen[p], vscreen[p]->v_fcolor, vscreen[p]->v_bcolor);
        }
        if (cost < best) {
            best = cost;
            bestk = k;
        }
    }
    if (bestk == 0) return;
    set_rev(FALSE);
    term.t_setfor(gfcolor);
    term.t_setback(gbcolor);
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
    redraw_hook = terminal_redraw;
    vscreen = static_cast<VIDEO **>(std::calloc((size_t)vrows, sizeof(VIDEO *)));
    pscreen = static_cast<VIDEO **>(std::calloc((size_t)vrows, sizeof(VIDEO *)));
    vhash = static_cast<std::uint64_t *>(std::malloc((size_t)vrows * sizeof(std::uint64_t)));
    phash = static_cast<std::uint64_t *>(std::malloc((size_t)vrows * sizeof(std::uint64_t)));
    paintcost = static_cast<int *>(std::malloc((size_t)vrows * sizeof(int)));
    rowtmp = static_cast<VIDEO **>(std::malloc((size_t)vrows * sizeof(VIDEO *)));
    coltmp = static_cast<int *>(std::malloc((size_t)vrows * 2 * sizeof(int)));
    erase_costs = static_cast<int *>(std::malloc((size_t)(vcols + 1) * sizeof(int)));
    repeat_costs = static_cast<int *>(std::malloc((size_t)(vcols + 1) * sizeof(int)));
    blankrow = static_cast<VIDEO *>(std::calloc(1, row_stride()));
    shiftrow = static_cast<VIDEO *>(std::calloc(1, row_stride()));
    bool ok = vscreen && pscreen && vhash && phash && paintcost && rowtmp && coltmp && erase_costs &&
              repeat_costs && blankrow && shiftrow;
    ok = ok && alloc_rows(vscreen, &vblock) && alloc_rows(pscreen, &pblock);
    if (blankrow != nullptr) {
        cells_blank(blankrow->v_text, vcols);
        blankrow->v_left = NO_LEFT;
        blankrow->v_right = NO_RIGHT;
    }
    if (!ok) {
        vtfree();
        meexit(1);
        return FALSE;
    }
    xrows = xcols = 0;
    extend_to_terminal();
    reset_costs();
    cursor_exact = false;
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
    // Whoever moves here writes on without the row writer's bookkeeping.
    cursor_exact = false;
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
    // The cursor ends where the absolute move puts it, exactly, so the
    // next update may start relative to it; nothing is written after it
    // until then but through movecursor, which says otherwise.
    bool exact = cursor_exact || currow != ttrow || col != ttcol;
    movecursor(currow, col);
    cursor_exact = exact;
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
    col = columns_between(dp, 0, n, col, ts, disphigh != 0);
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

void update_line(int row, VIDEO *vp, VIDEO *pp) {
    bool full = needs_full(vp, pp);
    vp->v_fcolor = vp->v_rfcolor;
    vp->v_bcolor = vp->v_rbcolor;
    term.t_setfor(vp->v_fcolor);
    term.t_setback(vp->v_bcolor);

    int first, last;
    bool any = changed_span(row, vp, pp, full, &first, &last);
    if (any && !full) {
        shift_row(row, vp, pp, first, last);
        any = changed_span(row, vp, pp, full, &first, &last);
    }
    if (any) update_columns(row, vp, pp, full, first, last, true);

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
