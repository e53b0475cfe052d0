// The keyboard macro: recorded and replayed below getkey, in tgetc.
#pragma once

#include "base/keycodes.h"

namespace norvik {

constexpr int NKBDM = 256;  // slots; at most NKBDM - 1 units are recorded

extern int kbdmode;
extern int kbdm[NKBDM];
extern int *kbdptr;
extern int *kbdend;
extern int kbdrep;

void kbd_reset();
int ctlxlp(int f, int n);  // "begin-macro"
int ctlxrp(int f, int n);  // "end-macro"
int ctlxe(int f, int n);   // "execute-macro"

}  // namespace norvik
