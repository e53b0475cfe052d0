// Switching to a buffer, deleting one and the buffer list, with the
// commands on buffers. These run the buffer hooks, read a buffer's file
// when it is first shown and ask before discarding changes, so they sit
// above the text layer's buffer list (text/buffer.h).
#pragma once

#include "text/records.h"

namespace norvik {

// Show bp in the current window: the exit-buffer hook, the file read when
// bp is not active yet, the position carried over, then the buffer hook.
int swbuffer(BUFFER *bp);
// Free bp unless a window shows it or it runs; asks before discarding
// changes; bindings and hooks on bp are dropped.
int zotbuf(BUFFER *bp);
// Fill the buffer list ("*List*"); iflag TRUE includes invisible buffers.
int makelist(int iflag);
// num right-aligned in width columns of buf (width + 1 bytes).
void flong_asc(char *buf, int width, long num);

// Commands.
int usebuffer(int f, int n);    // "select-buffer"
int nextbuffer(int f, int n);   // "next-buffer"
int killbuffer(int f, int n);   // "delete-buffer"
int popbuffer(int f, int n);    // "pop-buffer"
int namebuffer(int f, int n);   // "name-buffer"
int listbuffers(int f, int n);  // "list-buffers"
int unmark(int f, int n);       // "unmark-buffer"

}  // namespace norvik
