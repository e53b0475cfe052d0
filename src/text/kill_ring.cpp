/*
 * Collects killed text in a ring of slots, each a chain of chunks that grows at either end one
 * byte at a time. The plain functions at the end pass their calls on to the one ring object.
 * kill_reset has to run before the first insert, because it gives the empty slots the fill counts
 * that make insert allocate a chunk.
 */
#include "text/kill_ring.h"

#include <cstdlib>

#include "base/message.h"
#include "text/line.h"
#include "text/records.h"

namespace norvik {

KillRingStore kill_ring;
long last_size;

namespace {

KILL *new_chunk() {
    KILL *kp = (KILL *)std::malloc(sizeof(KILL));
    if (kp == nullptr) mlwrite("%%Out of memory");
    return kp;
}

}  // namespace

void KillRingStore::empty_slot(int i) {
    KILL *kp = kbufh[i];
    while (kp != nullptr) {
        KILL *next = kp->d_next;
        std::free(kp);
        kp = next;
    }
    kbufh[i] = kbufp[i] = nullptr;
    kskip[i] = 0;
    // An empty slot counts its last chunk as full and its first as having no room in front, so the
    // first byte from either side opens a chunk.
    kused[i] = KBLOCK;
}

void KillRingStore::reset() {
    for (int i = 0; i < NRING; ++i) empty_slot(i);
    kill_index = 0;
}

void KillRingStore::erase() {
    if (kbufh[kill_index] != nullptr) empty_slot(kill_index);
}

void KillRingStore::advance() {
    kill_index = (kill_index + 1) % NRING;
    erase();
}

int KillRingStore::insert(int direct, int c) {
    int i = kill_index;
    if (direct == 0) {
        if (kused[i] >= KBLOCK) {
            KILL *kp = new_chunk();
            if (kp == nullptr) return FALSE;
            kp->d_next = nullptr;
            if (kbufh[i] == nullptr)
                kbufh[i] = kp;
            else
                kbufp[i]->d_next = kp;
            kbufp[i] = kp;
            kused[i] = 0;
        }
        kbufp[i]->d_chunk[kused[i]++] = (unsigned char)c;
    } else {
        if (kskip[i] <= 0) {
            KILL *kp = new_chunk();
            if (kp == nullptr) return FALSE;
            if (kbufh[i] == nullptr) {
                kp->d_next = nullptr;
                kbufh[i] = kbufp[i] = kp;
                // This chunk fills backward from index 249, so its end counts as full and a later
                // byte added at the end opens another chunk.
                kused[i] = KBLOCK;
            } else {
                kp->d_next = kbufh[i];
                kbufh[i] = kp;
            }
            kskip[i] = KBLOCK;
        }
        kbufh[i]->d_chunk[--kskip[i]] = (unsigned char)c;
    }
    return TRUE;
}

void kill_reset() {
    kill_ring.reset();
    last_size = 0;
}

void kdelete() { kill_ring.erase(); }

void next_kill() { kill_ring.advance(); }

int kinsert(int direct, int c) { return kill_ring.insert(direct, c); }

}  // namespace norvik
