// Words: the word test and the wrap of the word before dot.
#pragma once

namespace norvik {

int inword();
int wrapword(int f, int n);  // "wrap-word"

}  // namespace norvik
