// Replacing occurrences of the search pattern, with or without asking.
#pragma once

namespace norvik {

extern int replen;  // characters inserted by the last substitution

void replace_reset();  // forget the undo copy

int sreplace(int f, int n);  // "replace-string"
int qreplace(int f, int n);  // "query-replace-string"
int replaces(int kind, int f, int n);
int delins(int dlength, const char *instr, int use_rmc);
void mlrquery();

}  // namespace norvik
