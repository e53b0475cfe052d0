// Windows of the displayed screen.
#pragma once

#include "text/records.h"

namespace norvik {

extern WINDOW *swindow;  // the window "save-window" remembered

int reposition(int f, int n);  // "redraw-display"
int refresh(int f, int n);     // "clear-and-redraw"
int nextwind(int f, int n);
int prevwind(int f, int n);
int mvdnwind(int f, int n);
int mvupwind(int f, int n);
int onlywind(int f, int n);
int delwind(int f, int n);
int splitwind(int f, int n);
int enlargewind(int f, int n);
int shrinkwind(int f, int n);
int resize(int f, int n);
int savewnd(int f, int n);
int restwnd(int f, int n);
int newsize(int f, int n);
int newwidth(int f, int n);
int new_col_org(int f, int n);
int new_row_org(int f, int n);

int wpopup(BUFFER *bp);
// The terminal is now nrow + 1 lines by ncol columns: the displayed
// screen is fitted to it and redrawn (other screens when next shown).
void terminal_resized(int nrow, int ncol);
// Draw the whole terminal again, keeping what the message line shows.
void terminal_redraw();
int getwpos();
int getcwnum();
int gettwnum();
// A window stops showing its buffer: count it off and, for the last
// window, save dot, marks and first column into the buffer.
void leave_buffer(WINDOW *wp);
// A new window with every field cleared, or NULL when memory is short.
WINDOW *alloc_window();
// Free a window already unlinked (forgetting it as the saved window).
void free_window(WINDOW *wp);
// Back to the start-up state (no saved window).
void window_reset();

}  // namespace norvik
