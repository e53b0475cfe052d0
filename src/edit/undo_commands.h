// The undo and redo commands over the history of text/undo.h.
#pragma once

namespace norvik {

int undo(int f, int n);  // "undo"
int redo(int f, int n);  // "redo"

}  // namespace norvik
