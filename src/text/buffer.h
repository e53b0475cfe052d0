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

// Commands (buffer_commands.cpp).
int usebuffer(int f, int n);    // "select-buffer"
int nextbuffer(int f, int n);   // "next-buffer"
int killbuffer(int f, int n);   // "delete-buffer"
int popbuffer(int f, int n);    // "pop-buffer"
int namebuffer(int f, int n);   // "name-buffer"
int listbuffers(int f, int n);  // "list-buffers"
int unmark(int f, int n);       // "unmark-buffer"

}  // namespace norvik
