// Numbers, logical values and strings of the macro language: decimal and
// logical text in both directions, the small string routines behind the
// functions, and the random-number generator.
#pragma once

#include "base/strings.h"  // asc_int once declared here

namespace norvik {

// Decimal text of i in a static area, valid until the next call.
char *int_asc(int i);
// Decimal text of l in a static area of its own, valid until the next call.
char *long_asc(long l);

// "F..." is false, "T..." true, anything else true when its number is not 0.
int stol(const char *s);
// "TRUE" for any nonzero b, else "FALSE" (constant strings).
const char *ltos(int b);

// Absolute value; the most negative int has none and is returned as it is.
int absv(int i);

// The random-number state ("$seed"), 1 at start-up.
extern int seed;
// Next number of the minimal standard generator, 1 .. 2^31 - 2 for a
// seed in that range; stored in seed.
int ernd();

// Blanks, tabs, one sign, then a run of digits with at most one ".", then
// only blanks and tabs (so the empty string counts as a number).
int is_num(const char *s);

// In place through the editor's case tables; return s.
char *mkupper(char *s);
char *mklower(char *s);
// Drop trailing blanks and tabs in place; return s.
char *trimstr(char *s);

}  // namespace norvik
