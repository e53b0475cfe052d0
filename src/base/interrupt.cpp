#include "base/interrupt.h"

#include <ctime>

#include "base/limits.h"
#include "base/message.h"

namespace norvik {

InterruptHooks interrupt_hooks = {nullptr, nullptr};

namespace {

constexpr int CALLS_PER_CLOCK = 64;     // calls between looks at the clock
constexpr long POLL_GAP_NS = 10000000;  // at most one look at the input per 10 ms

bool seen = false;
int calls = 0;
long long last_poll_ns = 0;

long long now_ns() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

}  // namespace

bool interrupted() {
    if (seen) return true;
    if (++calls < CALLS_PER_CLOCK) return false;
    calls = 0;
    long long now = now_ns();
    if (now - last_poll_ns < POLL_GAP_NS) return false;
    last_poll_ns = now;
    if (interrupt_hooks.take_abort_key != nullptr && interrupt_hooks.take_abort_key()) seen = true;
    return seen;
}

int interrupt_abort() {
    if (interrupt_hooks.stop != nullptr) interrupt_hooks.stop();
    mlwrite("[Aborted]");
    return ABORT;
}

void interrupt_clear() { seen = false; }

}  // namespace norvik
