// Values in the macro language: built-in $variables, user %variables and
// &functions. Token evaluation (getval, in the command-line module) calls
// these; the variables and functions module implements them.
#pragma once

namespace norvik {

// The value of built-in variable name (without "$"), or "ERROR".
const char *gtenv(const char *name);
// The value of user variable name (without "%"), or "ERROR".
const char *gtusr(const char *name);
// The value of function name (without "&"), taking its arguments from the
// executing command line; "ERROR" when there is no such function.
const char *gtfun(const char *name);

constexpr int NFUNCS = 46;

struct UFUNC {
    const char *f_name;  // three lower-case letters ("or" has two)
    int f_type;          // arguments taken, 0 to 3
};

// The function table, sorted by name.
extern const UFUNC funcs[NFUNCS];
// The name of function index (for binary).
const char *funval(int index);

// 1-based position of the first occurrence of pattern in source, letters
// compared as the search compares them; 0 when there is none.
int sindex(const char *source, const char *pattern);
// source with each character found in lookup replaced by the character at
// the same position of trans (dropped when trans is shorter); the result
// is at most 127 characters, in an area of its own.
char *xlat(const char *source, const char *lookup, const char *trans);
// The first 127 characters of the current kill-ring entry.
const char *getkill();

int desfunc(int f, int n);  // "describe-functions"

}  // namespace norvik
