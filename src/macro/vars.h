// Built-in variables reachable from the command line and the macro
// language: a table of names, each with a getter and a setter.
#pragma once

namespace norvik {

void varinit();
// Look a variable up by name ("$fillcol"); the name is cut to 10
// characters. Returns an index or -1.
int findvar(const char *name);
int setvar_index(int index, const char *value);
const char *getvar_index(int index);

}  // namespace norvik
