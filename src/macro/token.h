// Tokens of a command line: cutting them out, their kinds, their values.
#pragma once

namespace norvik {

// Token kinds, decided by the first character of a token.
constexpr int TKNUL = 0;   // empty: end of the command line
constexpr int TKARG = 1;   // @prompt: ask the user
constexpr int TKBUF = 2;   // #buffer: next line of a buffer
constexpr int TKVAR = 3;   // %user variable
constexpr int TKENV = 4;   // $built-in variable
constexpr int TKFUN = 5;   // &function
constexpr int TKDIR = 6;   // !directive
constexpr int TKLBL = 7;   // *label
constexpr int TKLIT = 8;   // number
constexpr int TKSTR = 9;   // "string
constexpr int TKCMD = 10;  // anything else: a command or procedure name

// Evaluations nested deeper than this (functions whose arguments are
// functions, "@" and "#" tokens) have no value: a long enough line would
// otherwise exhaust the stack.
constexpr int MAX_EVAL_DEPTH = 200;

// Cut the next token of src into tok (at most size - 1 bytes kept, the
// rest of the token consumed and dropped); returns the position past it.
const char *token(const char *src, char *tok, int size);
int gettyp(const char *tok);
// The value of tok, or null when it has none (directive, label, aborted
// prompt, unknown buffer, nesting too deep). tok must be a writable
// NSTRING area: "@" and "#" tokens are rewritten with the value of their
// rest. The value stays valid until the next evaluation; callers copy it.
const char *getval(char *tok);
const char *fixnull(const char *s);

void token_reset();

}  // namespace norvik
