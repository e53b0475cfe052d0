// Command lines: cutting them into tokens, evaluating tokens, running one
// command line, and the argument reader shared by prompts and macros.
#pragma once

#include "text/records.h"

namespace norvik {

// Token kinds, decided by the first character of a token.
constexpr int TKNUL = 0;  // empty: end of the command line
constexpr int TKARG = 1;  // @prompt: ask the user
constexpr int TKBUF = 2;  // #buffer: next line of a buffer
constexpr int TKVAR = 3;  // %user variable
constexpr int TKENV = 4;  // $built-in variable
constexpr int TKFUN = 5;  // &function
constexpr int TKDIR = 6;  // !directive
constexpr int TKLBL = 7;  // *label
constexpr int TKLIT = 8;  // number
constexpr int TKSTR = 9;  // "string
constexpr int TKCMD = 10; // anything else: a command or procedure name

extern int clexec;        // TRUE while a command runs on behalf of a command line
extern const char *execstr;  // the rest of the command line being executed
extern int execlevel;     // false conditional blocks the running macro is inside
extern int cmdstatus;     // status of the last command run from a command line

// Cut the next token of src into tok (at most size - 1 bytes kept, the
// rest of the token consumed and dropped); returns the position past it.
const char *token(const char *src, char *tok, int size);
int gettyp(const char *tok);
// The value of tok, or null when it has none (directive, label, aborted
// prompt, unknown buffer). tok must be a writable NSTRING area: "@" and
// "#" tokens are rewritten with the value of their rest. The value stays
// valid until the next evaluation; callers copy it.
const char *getval(char *tok);
const char *fixnull(const char *s);

int nextarg(const char *prompt, char *buf, int nbuf, int terminator);
// The next argument of the executing command line, evaluated, into tok
// (an NSTRING area), whatever clexec says.
int macarg(char *tok);
// Run one command line.
int docmd(const char *cline);

char *makelit(char *s);  // s needs room for every "%" doubled
// makelit for a buffer of size bytes: text that would not fit is cut.
char *makelit(char *s, int size);

// Macro buffers and command files (macro_buffer.cpp).
int dobuf(BUFFER *bp);
int dofile(const char *fname);

// Commands.
int namedcmd(int f, int n);
int execcmd(int f, int n);

void exec_reset();

}  // namespace norvik
