#include "base/interrupt.h"

#include <ctime>

#include "base/limits.h"
#include "base/message.h"

namespace norvik {

InterruptHooks interrupt_hooks = {nullptr, nullptr, nullptr};

namespace {

constexpr int CALLS_PER_CLOCK = 64;     // calls between looks at the clock
constexpr long POLL_GAP_NS = 10000000;  // at most one look at the input per 10 ms
constexpr long long PROGRESS_AFTER_NS = 500000000;  // half a second
constexpr long long PROGRESS_EVERY_NS = 200000000;

bool seen = false;
int calls = 0;
long long last_poll_ns = 0;
long long command_start_ns = 0;

long long monotonic_ns() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

}  // namespace

long long (*work_clock)() = monotonic_ns;

namespace {

// Look at the clock and, when it is time, at the input.
bool look(bool from_start) {
    calls = 0;
    long long now = work_clock();
    if (now >= last_poll_ns && now - last_poll_ns < POLL_GAP_NS) return false;
    // Work that has only just begun is not long work: an abort key typed
    // behind the keys of the next command (to leave its prompt, say) is
    // left for it.
    if (!from_start && now >= command_start_ns && now - command_start_ns < POLL_GAP_NS) return false;
    last_poll_ns = now;
    if (interrupt_hooks.take_abort_key != nullptr && interrupt_hooks.take_abort_key()) seen = true;
    return seen;
}

}  // namespace

bool interrupted(bool from_start) {
    if (seen) return true;
    if (++calls < CALLS_PER_CLOCK) return false;
    return look(from_start);
}

bool interrupted_now() {
    if (seen) return true;
    return look(false);
}

int interrupt_abort() {
    if (interrupt_hooks.stop != nullptr) interrupt_hooks.stop();
    mlwrite("[Aborted]");
    return ABORT;
}

void interrupt_clear() {
    seen = false;
    command_start_ns = work_clock();
}

Progress::Progress(const char *what, int calls_per_look)
    : what_(what), next_(work_clock() + PROGRESS_AFTER_NS), calls_per_look_(calls_per_look) {}

bool Progress::due() {
    if (++calls_ < calls_per_look_) return false;
    calls_ = 0;
    return work_clock() >= next_;
}

void Progress::show(long long done, long long total, const char *unit) {
    next_ = work_clock() + PROGRESS_EVERY_NS;
    const char *key = interrupt_hooks.abort_key_name != nullptr ? interrupt_hooks.abort_key_name() : "^G";
    if (total > 0) {
        long long pct = done >= total ? 100 : done * 100 / total;
        mlwrite("[%s %d%%, %s stops]", what_, (int)pct, key);
    } else {
        mlwrite("[%s %D %s, %s stops]", what_, (long)done, unit, key);
    }
    shown_ = true;
}

void Progress::finish() {
    if (shown_) mlerase();
    shown_ = false;
}

}  // namespace norvik
