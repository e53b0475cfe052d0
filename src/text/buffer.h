// Buffers and the buffer list.
#pragma once

#include "text/records.h"

namespace norvik {

BUFFER *bfind(const char *bname, int cflag, int bflag);
int bclear(BUFFER *bp);
int zotbuf(BUFFER *bp);
int swbuffer(BUFFER *bp);
BUFFER *getdefb();
int anycb();
int makelist(int iflag);
void flong_asc(char *buf, int width, long num);

}  // namespace norvik
