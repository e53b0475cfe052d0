// The abort key during long work. Loops that may run for long (macro
// loops, repeat counts, searches, file transfers, filters, redisplay of
// huge lines) ask interrupted() at each step and, when it says yes, stop
// with the buffer consistent and return interrupt_abort().
//
// The check is cheap: most calls only count, and the terminal is asked
// at most every few milliseconds, without waiting. Only the abort key is
// taken out of the input; other typeahead stays queued in its order.
#pragma once

namespace norvik {

// True once the abort key has been typed since the current command began
// (it stays true until interrupt_clear).
bool interrupted();
// Beep, stop a replaying keyboard macro, say "[Aborted]", give ABORT.
int interrupt_abort();
// Forget an abort seen; the command loop calls it before each command.
void interrupt_clear();

// What the key input layer puts in: take the abort key out of the input
// that has arrived (true when it was there), and beep and stop a replaying
// keyboard macro. Without them nothing is ever interrupted.
struct InterruptHooks {
    bool (*take_abort_key)();
    void (*stop)();
};
extern InterruptHooks interrupt_hooks;  // filled in by the key layer at start-up

}  // namespace norvik
