// The main loop, command execution, the hooks and the exit commands.
#pragma once

#include "base/command_flags.h"  // thisflag and lastflag once declared here
#include "base/settings.h"  // the settings once declared here
#include "command/bind.h"

namespace norvik {

extern int eexitflag, eexitval;  // leave the main loop, with this exit status
extern int exec_error;  // a macro error was shown: pause before the next key
extern int prefix, prenum, predef;  // a prefix key, its count and whether one was given
extern int restflag;  // restricted mode (-r)
extern int gacount;  // typed keys left before the next auto-save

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
