/*
 * Inserts text from the kill ring at dot and selects which slot is current. yank records in
 * last_size how many bytes a copy took and sets CMD_YANK; yank_pop relies on both to remove that
 * copy before yanking from another slot.
 */
#include "edit/kill_commands.h"

#include "base/command_flags.h"
#include "base/interrupt.h"
#include "base/message.h"
#include "base/settings.h"
#include "text/kill_ring.h"
#include "text/line.h"
#include "text/records.h"

namespace norvik {

int yank(int, int n) {
    // Checked here rather than through the command table: yank-pop runs
    // this after turning the ring.
    if (curbp->b_mode & MODE_VIEW) return rdonly();
    if (n < 0) return FALSE;
    int slot = kill_ring.current();
    if (!kill_ring.holds_text(slot)) {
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

    bool stopped = false;
    while (n-- > 0) {
        if (interrupted()) {
            stopped = true;
            break;
        }
        // Reset for each copy, so after several copies last_size covers just the last one.
        last_size = 0;
        kill_ring.each_byte(slot, [](unsigned char c) {
            if (c == '\r')
                lnewline();
            else
                linsert(1, c);
            ++last_size;
            return true;
        });
    }

    if (yankflag) {
        // Going forward from the line before finds the dot line even if it was replaced, and
        // leaves dot in front of the yanked text.
        curwp->w_dotp = lforw(before);
        curwp->w_doto = offset;
        curwp->w_flag |= WIN_MOVE;
    }
    thisflag |= CMD_YANK;
    return stopped ? interrupt_abort() : TRUE;
}

int cycle_ring(int f, int n) {
    if (f == FALSE || n <= 0) return TRUE;
    while (n-- > 0) {
        int start = kill_ring.current();
        int i = start;
        do {
            // Adding NRING - 1 steps back one slot without going negative, so slot 0 leads to the
            // last. Coming round to the start ends the search when no other slot holds text.
            i = (i + NRING - 1) % NRING;
        } while (!kill_ring.holds_text(i) && i != start);
        kill_ring.select(i);
    }
    return TRUE;
}

int yank_pop(int f, int n) {
    bool after_yank = (lastflag & CMD_YANK) != 0;
    if (after_yank && f == FALSE)
        cycle_ring(TRUE, 1);
    else
        cycle_ring(f, n);
    // yankflag leaves dot before the yanked text, so it is deleted forwards; otherwise dot is
    // after it and the count is negative.
    if (after_yank) ldelete(yankflag ? last_size : -last_size, FALSE);
    return yank(FALSE, 1);
}

int clear_ring(int, int) {
    for (int i = 0; i < NRING; ++i) next_kill();
    return TRUE;
}

}  // namespace norvik
