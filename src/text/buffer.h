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

}  // namespace norvik
