// Command lines: the argument reader shared by prompts and macros.
#pragma once

namespace norvik {

extern int clexec;  // TRUE while a command line is being executed

int nextarg(const char *prompt, char *buf, int nbuf, int terminator);
int macarg(char *tok);
char *makelit(char *s);
int dofile(const char *fname);

}  // namespace norvik
