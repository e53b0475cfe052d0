// The ring of sixteen kill buffers.
#pragma once

#include "base/settings.h"  // the settings once declared here

namespace norvik {

constexpr int KBLOCK = 250;  // bytes in one chunk
constexpr int NRING = 16;    // slots in the ring

struct KILL {
    KILL *d_next;
    unsigned char d_chunk[KBLOCK];
};

extern int kill_index;  // the current slot
extern KILL *kbufh[NRING];  // first chunk of each slot
extern KILL *kbufp[NRING];  // last chunk of each slot
extern int kused[NRING];  // bytes used in the last chunk
extern int kskip[NRING];  // bytes unused at the front of the first chunk
extern long last_size;  // characters the last yank inserted

void kill_reset();  // every slot empty, kill_index 0 (start-up)
void kdelete();
void next_kill();
int kinsert(int direct, int c);

}  // namespace norvik
