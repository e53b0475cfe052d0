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
// (it stays true until interrupt_clear). Recognises an abort key that
// arrives as one input unit: a control or plain character, or a function
// key the terminal driver decodes.
bool interrupted();
// Beep, say "[Aborted]", stop a playing keyboard macro, and give ABORT.
int interrupt_abort();
// The input unit the terminal delivers for the abort key, or -1 when it
// takes more than one (a meta or ^X combination).
int abort_unit();
// Forget an abort seen; the command loop calls it before each command.
void interrupt_clear();

}  // namespace norvik
