#include "text/kill_ring.h"

#include <cstdlib>

#include "base/message.h"
#include "command/loop.h"
#include "text/line.h"
#include "text/records.h"

namespace norvik {

int kill_index;
KILL *kbufh[NRING];
KILL *kbufp[NRING];
int kused[NRING];
int kskip[NRING];
long last_size;
int yankflag;

namespace {

void empty_slot(int i) {
    KILL *kp = kbufh[i];
    while (kp != nullptr) {
        KILL *next = kp->d_next;
        std::free(kp);
        kp = next;
    }
    kbufh[i] = kbufp[i] = nullptr;
    kskip[i] = 0;
    kused[i] = KBLOCK;
}

KILL *new_chunk() {
    KILL *kp = (KILL *)std::malloc(sizeof(KILL));
    if (kp == nullptr) mlwrite("%%Out of memory");
    return kp;
}

}  // namespace

void kill_reset() {
    for (int i = 0; i < NRING; ++i) empty_slot(i);
    kill_index = 0;
    last_size = 0;
    yankflag = FALSE;
}

void kdelete() {
    if (kbufh[kill_index] != nullptr) empty_slot(kill_index);
}

void next_kill() {
    kill_index = (kill_index + 1) % NRING;
    kdelete();
}

int kinsert(int direct, int c) {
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

int yank(int, int n) {
    if (curbp->b_mode & MODE_VIEW) return rdonly();
    if (n < 0) return FALSE;
    int slot = kill_index;
    if (kbufh[slot] == nullptr) {
        last_size = 0;
        return TRUE;
    }

    // The line before the dot line: the dot line itself may be replaced by
    // a bigger copy while inserting.
    LINE *before = nullptr;
    int offset = 0;
    if (yankflag) {
        before = lback(curwp->w_dotp);
        offset = curwp->w_doto;
    }

    while (n-- > 0) {
        last_size = 0;
        for (KILL *kp = kbufh[slot]; kp != nullptr; kp = kp->d_next) {
            int from = (kp == kbufh[slot]) ? kskip[slot] : 0;
            int to = (kp == kbufp[slot]) ? kused[slot] : KBLOCK;
            for (int k = from; k < to; ++k) {
                unsigned char c = kp->d_chunk[k];
                if (c == '\r')
                    lnewline();
                else
                    linsert(1, c);
                ++last_size;
            }
        }
    }

    if (yankflag) {
        curwp->w_dotp = lforw(before);
        curwp->w_doto = offset;
        curwp->w_flag |= WIN_MOVE;
    }
    thisflag |= CMD_YANK;
    return TRUE;
}

int cycle_ring(int f, int n) {
    if (f == FALSE || n <= 0) return TRUE;
    while (n-- > 0) {
        int start = kill_index;
        int i = start;
        do {
            i = (i + NRING - 1) % NRING;
        } while (kbufh[i] == nullptr && i != start);
        kill_index = i;
    }
    return TRUE;
}

int yank_pop(int f, int n) {
    bool after_yank = (lastflag & CMD_YANK) != 0;
    if (after_yank && f == FALSE)
        cycle_ring(TRUE, 1);
    else
        cycle_ring(f, n);
    if (after_yank) ldelete(yankflag ? last_size : -last_size, FALSE);
    return yank(FALSE, 1);
}

int clear_ring(int, int) {
    for (int i = 0; i < NRING; ++i) next_kill();
    return TRUE;
}

}  // namespace norvik
