// Start-up, the command line and the tidy-up at the end.
#pragma once

namespace norvik {

extern char mainbuf[];  // "main", the name of the first buffer

// The whole program: start-up, the main loop, tidy-up; returns the exit
// status. --help and --version are answered without touching the terminal.
int editor_main(int argc, char **argv);

// Start-up up to the main loop (terminal, first buffer and screen,
// variables, command line). Returns FALSE when start-up failed; the exit
// status is then in eexitval.
int editor_start(int argc, char **argv);
// Tidy the terminal and free everything, so start-up can run again.
void editor_finish();

int edinit(const char *bname);
int dcline(int argc, char **argv, int firstflag);
void clean();

}  // namespace norvik
