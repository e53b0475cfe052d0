// What running a program through the shell needs from the system: private
// temporary files for its input and output, and a command line with its
// redirections quoted for /bin/sh. The commands that run programs are in
// command/shell_commands.h.
#pragma once

#include "base/limits.h"

namespace norvik {

constexpr int NLINE = 256;  // a command line as typed (255 usable)
// A command line with its redirections: the typed line plus two file
// names, each quoted (a byte of a name takes at most four bytes then).
constexpr int NCMDLINE = NLINE + 2 * (4 * NFILEN + 8);

// A fresh empty file, readable only by this user, for a command's input
// or output: in $TMPDIR or /tmp, never under a fixed name a user's file
// could have. Its name (shorter than NFILEN) goes into name; false (name
// empty) when none could be made.
bool make_temp(const char *stem, char *name);
// Remove a file make_temp made; an empty name is no file.
void drop_temp(const char *name);
// The command line, then for each redirection its operator and its file
// name quoted for the shell, into out (NCMDLINE bytes). False, with a
// message and out empty, when it does not fit.
bool build_command(char *out, const char *line, const char *op1, const char *file1,
                   const char *op2 = nullptr, const char *file2 = nullptr);

// Run cmd through /bin/sh in a process group of its own, without giving
// up the terminal, and wait for it while watching for the abort key
// (long waits show their progress). TRUE when it exited with status 0,
// FALSE when it failed or could not start, ABORT when the abort key
// stopped it: its processes are then terminated.
int run_watched(const char *cmd);

}  // namespace norvik
