// Words: the word test and the wrap of the word before dot.
#pragma once

namespace norvik {

// The user's word characters ("$wchars"): while wlflag is set, exactly
// the bytes marked in wordlist are word characters.
extern unsigned char wordlist[256];
extern int wlflag;

void word_reset();  // the default word rule again (start-up)

int inword();
int wrapword(int f, int n);  // "wrap-word"

}  // namespace norvik
