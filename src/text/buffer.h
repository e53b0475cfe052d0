// Buffers and the buffer list.
#pragma once

#include "text/records.h"

namespace norvik {

// No global modes (start-up, before the first buffer is made).
void buffer_reset();

BUFFER *bfind(const char *bname, int cflag, int bflag);
int bclear(BUFFER *bp);
int zotbuf(BUFFER *bp);
int swbuffer(BUFFER *bp);
BUFFER *getdefb();
int anycb();
int makelist(int iflag);
void flong_asc(char *buf, int width, long num);

// Dot, the marks and the first column travel between a window and the
// buffer it shows (saved while no window shows the buffer), and from one
// window to another on the same buffer.
void save_position(BUFFER *bp, const WINDOW *wp);
void load_position(WINDOW *wp, const BUFFER *bp);
void copy_position(WINDOW *to, const WINDOW *from);

// Commands (buffer_commands.cpp).
int usebuffer(int f, int n);    // "select-buffer"
int nextbuffer(int f, int n);   // "next-buffer"
int killbuffer(int f, int n);   // "delete-buffer"
int popbuffer(int f, int n);    // "pop-buffer"
int namebuffer(int f, int n);   // "name-buffer"
int listbuffers(int f, int n);  // "list-buffers"
int unmark(int f, int n);       // "unmark-buffer"

}  // namespace norvik
