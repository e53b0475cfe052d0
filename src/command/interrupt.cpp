/*
 * Lets long-running work notice the abort key while it is busy. interrupted() counts calls, then
 * looks at the clock, and only then asks the terminal through takeunit_fn; a hit stays in seen
 * until interrupt_clear(). interrupt_abort() does not touch seen, so the work may unwind through
 * several loops that each still see the abort.
 */
#include "command/interrupt.h"

#include <ctime>

#include "command/bind.h"
#include "command/kbd_macro.h"
#include "command/keycodes.h"
#include "display/message.h"
#include "terminal/term.h"
#include "text/limits.h"

namespace norvik {

namespace {

constexpr int CALLS_PER_CLOCK = 64;   // calls between looks at the clock
constexpr long POLL_GAP_NS = 10000000;  // at most one terminal check per 10 ms

bool seen = false;
int calls = 0;
long long last_poll_ns = 0;

long long now_ns() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

}  // namespace

int abort_unit() {
    int c = abortc;
    if (c & (KEY_META | KEY_CTLX | KEY_MOUSE)) return -1;
    if (c & KEY_FN) return c;
    if (c & KEY_CTRL) {
        if (c & ~(KEY_CTRL | 0xFF)) return -1;
        int low = c & 0xFF;
        // Flipping bit 0x40 gives the control byte: 'G' (0x47) becomes 0x07 and '?' (0x3F) becomes
        // 0x7F.
        return (low >= '@' && low <= '_') || low == '?' ? low ^ 0x40 : -1;
    }
    return c <= 0xFF ? c : -1;
}

bool interrupted() {
    if (seen) return true;
    if (++calls < CALLS_PER_CLOCK) return false;
    calls = 0;
    long long now = now_ns();
    if (now - last_poll_ns < POLL_GAP_NS) return false;
    last_poll_ns = now;
    int unit = abort_unit();
    if (unit >= 0 && takeunit_fn != nullptr && takeunit_fn(unit)) seen = true;
    return seen;
}

int interrupt_abort() {
    term.t_beep();
    if (kbdmode != KBD_STOP) {
        kbdmode = KBD_STOP;
        kbdrep = 0;
    }
    mlwrite("[Aborted]");
    return ABORT;
}

void interrupt_clear() { seen = false; }

}  // namespace norvik
