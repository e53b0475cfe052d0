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
int linstr(const char *s);
int insspace(int f, int n);  // "insert-space"
int lowrite(int c);
int lover(const char *s);
int lnewline();
int ldelete(long n, int kflag);
int ldelnewline();
char *getctext();
int putctext(const char *s);
int addline(BUFFER *bp, const char *text);

}  // namespace norvik
