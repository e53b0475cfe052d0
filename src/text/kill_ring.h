// The ring of sixteen kill buffers. Each slot holds its text as a chain of
// chunks of KBLOCK bytes: text killed forward is added at the end of the
// last chunk (used up to kused), text killed backward in front of the first
// (used from kskip). The ring is one object, reached through the functions
// below and the accessors of KillRingStore.
#pragma once

#include "base/settings.h"  // the settings once declared here

namespace norvik {

constexpr int KBLOCK = 250;  // bytes in one chunk
constexpr int NRING = 16;    // slots in the ring

struct KILL {
    KILL *d_next;
    unsigned char d_chunk[KBLOCK];
};

class KillRingStore {
public:
    void reset();                   // every slot empty, the current slot 0
    void erase();                   // empty the current slot
    void advance();                 // make the next slot current, emptied
    int insert(int direct, int c);  // a byte at the end (0) or the front (1); FALSE when memory is short

    int current() const { return kill_index; }
    void select(int slot) { kill_index = slot; }
    bool holds_text(int slot) const { return kbufh[slot] != nullptr; }
    // fn(c) for each byte of the slot, in order, while fn returns true.
    template <typename Fn>
    void each_byte(int slot, Fn fn) const {
        for (const KILL *kp = kbufh[slot]; kp != nullptr; kp = kp->d_next) {
            int from = kp == kbufh[slot] ? kskip[slot] : 0;
            int to = kp == kbufp[slot] ? kused[slot] : KBLOCK;
            for (int k = from; k < to; ++k)
                if (!fn(kp->d_chunk[k])) return;
        }
    }
    // How a slot's text lies in its chunks.
    const KILL *first_chunk(int slot) const { return kbufh[slot]; }
    int skipped(int slot) const { return kskip[slot]; }
    int used(int slot) const { return kused[slot]; }

private:
    void empty_slot(int i);

    int kill_index = 0;     // the current slot
    KILL *kbufh[NRING] = {};  // first chunk of each slot
    KILL *kbufp[NRING] = {};  // last chunk of each slot
    int kused[NRING] = {};    // bytes used in the last chunk
    int kskip[NRING] = {};    // bytes unused at the front of the first chunk
};

extern KillRingStore kill_ring;  // the one ring
extern long last_size;           // characters the last yank inserted

void kill_reset();  // every slot empty, the current slot 0, last_size 0 (start-up)
void kdelete();     // empty the current slot
void next_kill();   // the next slot, emptied, becomes current
int kinsert(int direct, int c);

}  // namespace norvik
