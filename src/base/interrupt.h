// The abort key during long work. Loops that may run for long (macro
// loops, repeat counts, searches and replaces, file transfers, filters)
// ask interrupted() at each step and, when it says yes, stop with the
// buffer consistent and return interrupt_abort().
//
// The check is cheap: most calls only count, and the terminal is asked
// at most every few milliseconds, without waiting. Only the abort key is
// taken out of the input; other typeahead stays queued in its order.
#pragma once

namespace norvik {

// True once the abort key has been typed since the current command began
// (it stays true until interrupt_clear). The input is first looked at once
// the command has run for a while; from_start looks at once (the keys of a
// replaying keyboard macro are each a command of their own).
bool interrupted(bool from_start = false);
// The same question, but the clock is looked at now rather than after so
// many calls: for loops that ask once per large step of their own (a file
// transfer asks once per few KiB, however long or short its lines are).
bool interrupted_now();
// Beep, stop a replaying keyboard macro, say "[Aborted]", give ABORT.
int interrupt_abort();
// Forget an abort seen, and note that a command begins; the command loop
// calls it before each command.
void interrupt_clear();

// What the key input layer puts in: take the abort key out of the input
// that has arrived (true when it was there), beep and stop a replaying
// keyboard macro, and the printed name of the abort key. Without them
// nothing is ever interrupted.
struct InterruptHooks {
    bool (*take_abort_key)();
    void (*stop)();
    const char *(*abort_key_name)();
};
extern InterruptHooks interrupt_hooks;  // filled in by the key layer at start-up

// The clock of long work, in nanoseconds; tests may replace it.
extern long long (*work_clock)();

// Progress of long work on the message line. Work that is still going
// after half a second shows "[WHAT 42%, ^G stops]" (or a count when the
// size is not known), renewed a few times a second; shorter work shows
// nothing. finish() takes the progress off the message line again, before
// the work's own last message.
//
//   Progress progress("Reading file");
//   while (...) { if (progress.due()) progress.show(done, total); ... }
//   progress.finish();
class Progress {
public:
    // calls_per_look: how many calls of due() go by between looks at the
    // clock (1 for steps that are slow themselves).
    explicit Progress(const char *what, int calls_per_look = 64);
    // Time to show how far the work has come; cheap, call it every step.
    bool due();
    // done of total (a percentage), or done alone when total <= 0, with
    // unit naming what is counted ("lines").
    void show(long long done, long long total, const char *unit = "lines");
    void finish();

private:
    const char *what_;
    long long next_;  // when the next showing is due
    int calls_per_look_;
    int calls_ = 0;
    bool shown_ = false;
};  // filled in by the key layer at start-up

}  // namespace norvik
