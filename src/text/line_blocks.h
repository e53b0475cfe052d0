// Storage for lines read in bulk. A file's lines are carved one after
// another from large blocks, each exactly the size of its text (header
// included, rounded to 8 bytes), so reading a line costs no allocation of
// its own. Such a line is edited in place like any other; one that must
// grow is moved to an allocation of its own by the editing primitives,
// which give the old storage back through lrelease. A block is freed when
// the last line carved from it is released.
#pragma once

#include "text/records.h"

namespace norvik {

// A new unlinked line holding text[0..used), carved from the current
// block (or allocated on its own when it is too big for a block). NULL
// when memory is exhausted; nothing is reported.
LINE *lcarve(const unsigned char *text, int used);

// About `bytes` bytes of text are still to be carved, one line after
// another: the next block may be prepared in the background.
void lcarve_ahead(long long bytes);

// Give back the storage of a line that is no longer linked anywhere,
// whether it came from lalloc or from lcarve.
void lrelease(LINE *lp);

// Blocks live now (for tests and benchmarks).
int line_blocks();

}  // namespace norvik
