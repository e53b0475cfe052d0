// The terminal record: sizes and the operation slots through which the
// display and the key reader reach the terminal. Tests put a fake terminal
// in these slots to drive the editor without a real one.
#pragma once

namespace norvik {

struct TERM {
    int t_mrow;     // largest t_nrow; rows of the virtual screen
    int t_nrow;     // row of the message line; text rows are 0..t_nrow-1
    int t_mcol;     // largest t_ncol; width of the virtual screen
    int t_ncol;     // columns in use
    int t_roworg;   // row origin of the screen area
    int t_colorg;   // column origin
    int t_margin;   // extended-line margin
    int t_scrsiz;   // extended-line page size
    int t_pause;    // redisplay passes of the fence-matching pause
    int (*t_open)();
    int (*t_close)();
    int (*t_kopen)();
    int (*t_kclose)();
    int (*t_getchar)();
    int (*t_putchar)(int c);
    int (*t_flush)();
    int (*t_move)(int row, int col);
    int (*t_eeol)();
    int (*t_eeop)();
    int (*t_clrdesk)();
    int (*t_beep)();
    int (*t_rev)(int state);
    int (*t_rez)(const char *res);
    int (*t_setfor)(int colour);
    int (*t_setback)(int colour);
    // Beyond the classic slots: scroll rows top..bot (inclusive) by n
    // rows, text moving up for n > 0 and down for n < 0, the rows that
    // open up being blank. NULL when the terminal cannot do it. Rows
    // outside top..bot keep their contents. Returns TRUE; the cursor
    // position is unknown afterwards (setting a scroll region homes the
    // cursor on many terminals), so the caller moves it before writing.
    int (*t_scroll)(int top, int bot, int n);
    // Insert n blanks at the cursor, shifting the rest of the row right
    // (characters pushed past the edge are lost), or delete n characters
    // at the cursor, the row closing up with blanks at its end. The cursor
    // stays where it is. NULL when the terminal cannot do it.
    int (*t_insch)(int n);
    int (*t_delch)(int n);
    // What the display needs to choose the cheapest output; every slot is
    // NULL when the terminal does not offer it. t_moveto goes from
    // (fromrow, fromcol) to (row, col) by the cheapest of absolute and
    // relative motion; fromrow < 0 when the cursor's place is not known
    // for sure. t_movecost is the number of bytes that sends.
    int (*t_moveto)(int fromrow, int fromcol, int row, int col);
    int (*t_movecost)(int fromrow, int fromcol, int row, int col);
    // Blank n characters from the cursor on; the cursor stays.
    int (*t_erasech)(int n);
    // Write the character c n times (n >= 2).
    int (*t_repeat)(int c, int n);
    // Bytes of an operation (TERM_COST_*) with count n; t_scrollcost is
    // what t_scroll(top, bot, n) sends.
    int (*t_cost)(int op, int n);
    int (*t_scrollcost)(int top, int bot, int n);
};

constexpr int TERM_COST_EEOL = 0;     // t_eeol
constexpr int TERM_COST_ERASECH = 1;  // t_erasech(n)
constexpr int TERM_COST_REPEAT = 2;   // t_repeat(c, n), the character included
constexpr int TERM_COST_REV = 3;      // t_rev(n): standout on (n = 1) or off (n = 0)
constexpr int TERM_COST_INSERT = 4;   // t_insch(n)
constexpr int TERM_COST_DELETE = 5;   // t_delch(n)

extern TERM term;  // the driver in use

// Set every operation a terminal may lack (scrolling, inserting and
// deleting characters, and what the cheapest output is chosen with) to
// NULL; a driver's open then fills in what its terminal offers.
void term_without_extras();

// Terminal facts the display reads.
extern int revexist;  // the terminal has reverse video (so and se)
extern int eolexist;  // the terminal can erase to end of line (ce)
// The global colours (a colour given to "add-global-mode"): the screen is
// cleared to them and new windows take them.
extern int gfcolor, gbcolor;

// Input waiting: an entry queued or bytes readable without blocking.
// Points at the real driver's check; a fake terminal may replace it.
extern int (*typahead_fn)();
inline int typahead() { return typahead_fn(); }
// Take one input unit (a byte, or a key code the driver recognised from
// a sequence) out of the input that has already arrived, never waiting;
// the rest stays queued in order. 1 when it was there. Long work looks
// for the abort key this way.
extern int (*takeunit_fn)(int unit);

// The largest terminal the editor drives; the virtual screen is built
// this big, so the terminal can grow up to it while the editor runs.
constexpr int TERM_MAXROWS = 500;   // lines, the message line included
constexpr int TERM_MAXCOLS = 2000;

// Called by the driver when the terminal's size changed (after a window
// resize or a resume): nrow is the new message-line row, ncol the width,
// both within the limits above. The display sets it.
extern void (*resize_hook)(int nrow, int ncol);
// Called by the driver when the terminal's contents are unknown (after a
// stop from outside): everything is drawn again. The display sets it.
extern void (*redraw_hook)();

constexpr int NCOLORS = 16;
extern const char *const cname[NCOLORS];  // colour names, by number

}  // namespace norvik
