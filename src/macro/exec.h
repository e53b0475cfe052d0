// Command lines: the argument reader shared by prompts and macros.
#pragma once

#include "text/records.h"

namespace norvik {

extern int clexec;  // TRUE while a command line is being executed

int nextarg(const char *prompt, char *buf, int nbuf, int terminator);
int macarg(char *tok);
char *makelit(char *s);  // s needs room for every "%" doubled
// makelit for a buffer of size bytes: text that would not fit is cut.
char *makelit(char *s, int size);
int dofile(const char *fname);
int dobuf(BUFFER *bp);

// The macro language plugs in here: running a command file, running a
// macro buffer, and taking the next argument of the executing command line
// (copying its value into buf, at most nbuf - 1 bytes). Until they are set,
// dofile does nothing and succeeds, dobuf refuses, and a command line has
// no arguments left.
extern int (*command_file_runner)(const char *fname);
extern int (*buffer_runner)(BUFFER *bp);
extern int (*command_line_argument)(char *buf, int nbuf);

void exec_reset();

}  // namespace norvik
