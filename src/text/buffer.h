// Buffers and the buffer list.
#pragma once

#include "text/records.h"

namespace norvik {

// No global modes (start-up, before the first buffer is made).
void buffer_reset();

BUFFER *bfind(const char *bname, int cflag, int bflag);
BUFFER *getdefb();
int anycb();

// Dot, the marks and the first column travel between a window and the
// buffer it shows (saved while no window shows the buffer), and from one
// window to another on the same buffer.
void save_position(BUFFER *bp, const WINDOW *wp);
void load_position(WINDOW *wp, const BUFFER *bp);
void copy_position(WINDOW *to, const WINDOW *from);

}  // namespace norvik
