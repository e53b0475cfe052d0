// Line storage and the editing primitives. Every change to the text of a
// buffer goes through these; they keep dot, marks and top lines of every
// window on every screen (and the saved positions of undisplayed buffers)
// valid.
#pragma once

#include "text/records.h"

namespace norvik {

LINE *lalloc(int used);
void lfree(LINE *lp);
// Free every line of bp's ring at once; positions in them end at the
// header, as freeing them one by one with lfree would leave them.
void lclear(BUFFER *bp);
void lchange(int flag);
int linsert(int n, int c);
int linsert_bytes(const unsigned char *s, int n);  // n bytes of s at dot, as linsert
// Overwrite byte n of lp in place (case changes, transposing): recorded
// for undo like every other change.
void lputc(LINE *lp, int n, int c);
int linstr(const char *s);
// Insert the n bytes at s at dot, a carriage return among them making a
// line break (as in every string of text); each run between breaks takes
// one allocation however long it is.
int linsbytes(const char *s, int n);
int lowrite(int c);
int lover(const char *s);
int lnewline();
int ldelete(long n, int kflag);
int ldelnewline();
char *getctext();
int addline(BUFFER *bp, const char *text);

}  // namespace norvik
