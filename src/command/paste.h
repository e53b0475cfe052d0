// Pasted text: what the terminal sends between its paste marks goes into
// the buffer as it is, whatever the keys in it are bound to.
#pragma once

namespace norvik {

// Read the rest of a paste whose start the key reader delivered (through
// tgetc, so a keyboard macro records and replays it) and insert it at
// dot: CR, LF and CR LF each make one line break, every other byte goes in
// as it is; no bindings, modes, hooks or fence matching take part. VIEW
// mode refuses it, as it refuses typing, once it has all been read. The
// bytes inserted (a line break counting one) go in *count.
int paste(int *count);

}  // namespace norvik
