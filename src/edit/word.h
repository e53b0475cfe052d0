// Words and paragraphs: the word test, word motion, case and deletion,
// wrapping and filling to the fill column, killing paragraphs, counting.
#pragma once

namespace norvik {

// The user's word characters ("$wchars"): while wlflag is set, exactly
// the bytes marked in wordlist are word characters.
extern unsigned char wordlist[256];
extern int wlflag;  // wordlist is in force

void word_reset();  // the default word rule again (start-up)

int inword();

int forwword(int f, int n);   // "next-word"
int backword(int f, int n);   // "previous-word"
int endword(int f, int n);    // "end-of-word"
int upperword(int f, int n);  // "case-word-upper"
int lowerword(int f, int n);  // "case-word-lower"
int capword(int f, int n);    // "case-word-capitalize"
int delfword(int f, int n);   // "delete-next-word"
int delbword(int f, int n);   // "delete-previous-word"
int wrapword(int f, int n);   // "wrap-word"
int fillpara(int f, int n);   // "fill-paragraph"
int killpara(int f, int n);   // "kill-paragraph"
int wordcount(int f, int n);  // "count-words"

// Choose the line breaks of a paragraph's text (len bytes, its lines
// joined by single spaces) for the fill column: brk[i] is set for each
// blank text[i] that becomes a line break; brk starts all zero. The text
// is taken by length, so NUL and carriage-return bytes in it are text.
void reform(const unsigned char *text, long len, unsigned char *brk);

}  // namespace norvik
