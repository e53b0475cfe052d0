// The ring of sixteen kill buffers.
#pragma once

namespace norvik {

constexpr int KBLOCK = 250;  // bytes in one chunk
constexpr int NRING = 16;    // slots in the ring

struct KILL {
    KILL *d_next;
    unsigned char d_chunk[KBLOCK];
};

extern int kill_index;
extern KILL *kbufh[NRING];
extern KILL *kbufp[NRING];
extern int kused[NRING];
extern int kskip[NRING];
extern long last_size;
extern int yankflag;  // "$yankflag": insertions leave dot at the start of the text

void kill_reset();  // every slot empty, kill_index 0, yankflag off (start-up)
void kdelete();
void next_kill();
int kinsert(int direct, int c);

}  // namespace norvik
