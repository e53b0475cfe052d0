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

}  // namespace norvik
