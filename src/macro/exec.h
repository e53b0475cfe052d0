// Command lines: running one, and the argument reader shared by prompts
// and macros.
#pragma once

#include "base/command_flags.h"  // clexec once declared here
#include "macro/macro_buffer.h"
#include "macro/token.h"
#include "text/records.h"

namespace norvik {

extern const char *execstr;  // the rest of the command line being executed
extern int execlevel;     // false conditional blocks the running macro is inside
extern int cmdstatus;     // status of the last command run from a command line
// Set when the command running sets "$status" itself: its own line then
// leaves cmdstatus as the command made it.
extern int status_kept;

int nextarg(const char *prompt, char *buf, int nbuf, int terminator);
// The next argument of the executing command line, evaluated, into tok
// (an NSTRING area), whatever clexec says.
int macarg(char *tok);
// Run one command line.
int docmd(const char *cline);

char *makelit(char *s);  // s needs room for every "%" doubled
// makelit for a buffer of size bytes: text that would not fit is cut.
char *makelit(char *s, int size);

// Commands.
int namedcmd(int f, int n);
int execcmd(int f, int n);

// Command-line and macro state back to start-up values (macro buffers,
// the debugger and the evaluator included).
void exec_reset();

}  // namespace norvik
