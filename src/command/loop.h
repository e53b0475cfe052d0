// The main loop, command execution, the hooks and the exit commands.
#pragma once

#include "base/command_flags.h"  // thisflag and lastflag once declared here
#include "base/settings.h"  // the settings once declared here
#include "command/bind.h"

namespace norvik {

// The command loop's own state, one record; loop_reset() gives it its
// start values.
struct LoopState {
    int eexitflag = FALSE;   // leave the main loop ...
    int eexitval = 0;        // ... with this exit status
    int exec_error = FALSE;  // a macro error was shown: pause before the next key
    int prefix = 0;          // the meta or ^X bit a prefix command left for the next key
    int prenum = 0;          // the count given to that prefix command
    int predef = 0;          // whether it was given one
    int gacount = 256;       // typed keys left before the next auto-save
};
extern LoopState loop_state;  // owned by command/loop.cpp

// The fields under the names code written before the record uses.
inline int &eexitflag = loop_state.eexitflag;
inline int &eexitval = loop_state.eexitval;
inline int &exec_error = loop_state.exec_error;
inline int &prefix = loop_state.prefix;
inline int &prenum = loop_state.prenum;
inline int &predef = loop_state.predef;
inline int &gacount = loop_state.gacount;

extern int restflag;  // restricted mode (-r)

// The six hooks.
extern KEYTAB cmdhook, wraphook, readhook, writehook, exbhook, bufhook;

void loop_reset();  // loop_state, the command flags and restflag to their start values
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
