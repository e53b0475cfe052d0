// Running other programs: an interactive shell, single command lines,
// command output in a window, the current buffer through a filter, and
// suspending the editor to the shell that started it.
#pragma once

namespace norvik {

// Run cmd through /bin/sh with the terminal handed back to the system
// meanwhile; TRUE when it exits with status 0. The screen is redrawn in
// full at the next update.
int callout(const char *cmd);

int spawncli(int f, int n);   // "i-shell"
int spawn(int f, int n);      // "shell-command"
int execprg(int f, int n);    // "execute-program"
int pipecmd(int f, int n);    // "pipe-command"
int filter(int f, int n);     // "filter-buffer"
int bktoshell(int f, int n);  // "suspend-vedra"

}  // namespace norvik
