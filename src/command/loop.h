// The main loop, command execution, the hooks and the exit commands.
#pragma once

#include "command/bind.h"

namespace norvik {

extern int thisflag, lastflag;
extern int eexitflag, eexitval;
extern int exec_error;
extern int prefix, prenum, predef;
extern int restflag;
extern int gacount, gasave;
extern int fillcol;
extern int tabsize;
extern int gflags;

// The six hooks.
extern KEYTAB cmdhook, wraphook, readhook, writehook, exbhook, bufhook;

void loop_reset();  // the globals above to their start values
int editloop();
int execute(int c, int f, int n);
int meexit(int status);

int ctrlg(int f, int n);      // "abort-command"
int quit(int f, int n);       // "exit-vedra"
int quickexit(int f, int n);  // "quick-exit"
int nullproc(int f, int n);   // "nop"
int metafn(int f, int n);     // "meta-prefix"
int cex(int f, int n);        // "ctlx-prefix"
int unarg(int f, int n);      // "universal-argument"

}  // namespace norvik
