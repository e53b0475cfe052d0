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

int tgetc();
int getkey();
int getcmd();
char *cmdstr(int c, char *seq);  // seq has room for NKEYSTR bytes
int stock(char *keyname);
int ctoec(int c);
int ectoc(int c);

}  // namespace norvik
