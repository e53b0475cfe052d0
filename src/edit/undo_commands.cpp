#include "edit/undo_commands.h"

#include "text/undo.h"

namespace norvik {

// A count repeats; a negative one goes the other way.
int undo(int, int n) { return undo_steps(n, false); }

int redo(int, int n) { return undo_steps(n, true); }

}  // namespace norvik
