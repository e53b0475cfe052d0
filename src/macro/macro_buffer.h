// Macro buffers: running them line by line with their directives, storing
// macros and procedures, command files, error reports and the debugger.
#pragma once

#include "base/limits.h"
#include "text/records.h"

namespace norvik {

extern int mstore;          // lines being run are stored instead
extern BUFFER *bstore;      // where stored lines go, null when not storing
extern int macbug;          // the macro debugger is on ("$debug")
extern char golabel[NSTRING];  // label of the last "!goto"
extern char outline[NSTRING];  // the debugger's display line

constexpr int WH_WHILE = 1;
constexpr int WH_BREAK = 2;

// One loop record of an execution. Lines are counted from 0 in the
// buffer's text as it was when the execution began.
struct WHBLOCK {
    int w_begin;  // the "!while" line, or the "!break" line of a break record
    int w_end;    // the matching "!endwhile" line
    int w_type;   // WH_WHILE or WH_BREAK
    WHBLOCK *w_next;
};

// Macro executions nested deeper than this fail: a procedure that calls
// itself for ever ends with an error, not with the stack exhausted.
constexpr int MAX_MACRO_DEPTH = 100;

int dobuf(BUFFER *bp);
int dofile(const char *fname);
// The procedure buffer "[name]" (created with cflag); a name too long for
// its brackets names none.
BUFFER *procedure_buffer(const char *name, int cflag);
void errormesg(const char *msg, BUFFER *bp, LINE *lp);
int debug(BUFFER *bp, const char *eline, int *skipflag);
void freewhile(WHBLOCK *wp);

int storemac(int f, int n);   // "store-macro"
int storeproc(int f, int n);  // "store-procedure"
int execproc(int f, int n);   // "execute-procedure", "run"
int execbuf(int f, int n);    // "execute-buffer"
int execfile(int f, int n);   // "execute-file", "source"
int cbuf(int f, int n, int bufnum);
// "execute-macro-1" ... "execute-macro-40" are cbuf1 ... cbuf40.
#define NORVIK_CBUF(k) int cbuf##k(int f, int n);
NORVIK_CBUF(1) NORVIK_CBUF(2) NORVIK_CBUF(3) NORVIK_CBUF(4) NORVIK_CBUF(5)
NORVIK_CBUF(6) NORVIK_CBUF(7) NORVIK_CBUF(8) NORVIK_CBUF(9) NORVIK_CBUF(10)
NORVIK_CBUF(11) NORVIK_CBUF(12) NORVIK_CBUF(13) NORVIK_CBUF(14) NORVIK_CBUF(15)
NORVIK_CBUF(16) NORVIK_CBUF(17) NORVIK_CBUF(18) NORVIK_CBUF(19) NORVIK_CBUF(20)
NORVIK_CBUF(21) NORVIK_CBUF(22) NORVIK_CBUF(23) NORVIK_CBUF(24) NORVIK_CBUF(25)
NORVIK_CBUF(26) NORVIK_CBUF(27) NORVIK_CBUF(28) NORVIK_CBUF(29) NORVIK_CBUF(30)
NORVIK_CBUF(31) NORVIK_CBUF(32) NORVIK_CBUF(33) NORVIK_CBUF(34) NORVIK_CBUF(35)
NORVIK_CBUF(36) NORVIK_CBUF(37) NORVIK_CBUF(38) NORVIK_CBUF(39) NORVIK_CBUF(40)
#undef NORVIK_CBUF

void macro_buffer_reset();

}  // namespace norvik
