// Help for C source: indentation after braces, "}" and "#" placement,
// and the flash of the matching fence.
#pragma once

namespace norvik {

int cinsert();
int insbrace(int n, int c);
int inspound();
int fmatch(int c);

}  // namespace norvik
