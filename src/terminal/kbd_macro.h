// The keyboard macro: the units tgetc takes, recorded, and played back in
// place of the terminal; with its three commands, which only switch the
// recorder and the player.
#pragma once

#include "base/keycodes.h"

namespace norvik {

constexpr int NKBDM = 256;  // slots; at most NKBDM - 1 units are recorded

extern int kbdmode;  // KBD_STOP, KBD_PLAY or KBD_RECORD
extern int kbdm[NKBDM];  // the recorded units
extern int *kbdptr;  // next unit to play or record
extern int *kbdend;  // one past the last recorded unit
extern int kbdrep;  // plays left, this one included

void kbd_reset();
int ctlxlp(int f, int n);  // "begin-macro"
int ctlxrp(int f, int n);  // "end-macro"
int ctlxe(int f, int n);   // "execute-macro"

}  // namespace norvik
