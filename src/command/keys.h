// Key codes, their printed form, and the three layers of key input:
// tgetc (one raw unit: keyboard macro, push-back or terminal), getkey (one
// complete key) and getcmd (a key with a meta or ^X prefix combined).
#pragma once

#include "base/keycodes.h"

namespace norvik {

extern int cpending;     // a key has been pushed back
extern int charpending;  // the pushed-back key
extern int lastkey;      // last unit taken by tgetc
extern int xpos, ypos;   // position of the last mouse event

// The input unit the terminal delivers for the abort key (a byte, or the
// code of a function key the driver decodes), or -1 when the key takes
// more than one unit (a meta or ^X combination): long work can then not
// be interrupted.
int abort_unit();
// Give long work its look at the input for the abort key.
void keys_reset();

int tgetc();
int getkey();
// getkey where a paste is taken as text (the command loop, the answer
// editors, incremental search): the start of a paste comes back as
// KEY_PASTE, its text to be read with paste_byte.
int getkey_or_paste();
// The next byte of the paste getkey_or_paste began (NUL included), with a
// CR LF, a CR or an LF given as one CR; -1 once its end mark is read.
int paste_byte();
int getcmd();
char *cmdstr(int c, char *seq);  // seq has room for NKEYSTR bytes
int stock(char *keyname);
int ctoec(int c);
int ectoc(int c);

}  // namespace norvik
