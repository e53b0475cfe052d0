// The virtual and physical screens and the lazy update between them.
#pragma once

#include "base/settings.h"  // the settings once declared here
#include "display/cell.h"
#include "text/records.h"

namespace norvik {

constexpr int ROW_UNKNOWN = 0x01;
constexpr int ROW_CHANGED = 0x02;
constexpr int ROW_EXTENDED = 0x04;

struct VIDEO {
    int v_flag;
    int v_fcolor;
    int v_bcolor;
    int v_rfcolor;
    int v_rbcolor;
    int v_left;
    int v_right;
    CELL v_text[1];  // t_mcol cells, allocated with the record
};

extern int vtcol, taboff;  // vtputc column (its row is vtmove's); tab offset of the row
extern int ttrow, ttcol;  // the terminal cursor, -1 when unknown
extern int currow, curcol;  // dot's screen row and display column
extern int lbound;  // first column shown of a line scrolled sideways
extern int sgarbf;  // redraw the whole screen at the next update


int vtinit();
void vtfree();
int vttidy();
void vtmove(int row, int col);
void vtputc(int c);
void vteeol();
void update(int force);
int upscreen(int f, int n);  // "update-screen"
void upmode();
void upwind();
void movecursor(int row, int col);
void updupd(int force);
void update_size();

// The passes of update, callable on their own.
void reframe(WINDOW *wp);
void updone(WINDOW *wp);
void updall(WINDOW *wp);
void updpos();
void updext();
void upddex();
void updgar();
void update_line(int row, VIDEO *vp, VIDEO *pp);

// The rows of the virtual screen (for the mode line and pop-up code);
// NULL for a row outside the screen.
VIDEO *vrow(int row);
// Text rows of a window: its w_ntrows, plus the mode-line row when
// windows have no mode lines.
int window_rows(const WINDOW *wp);
// The terminal was cleared behind the display's back (the desktop of all
// screens): the physical image becomes blank and every row is resent.
void screen_cleared();

}  // namespace norvik
