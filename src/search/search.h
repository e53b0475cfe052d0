// The search pattern, its skip tables, the plain skip scan over the line
// ring and the record of the last match; the search and hunt commands.
#pragma once

#include "text/records.h"

namespace norvik {

// Directions and where a found occurrence leaves dot.
constexpr int SEARCH_FORWARD = 0;
constexpr int SEARCH_REVERSE = 1;
constexpr int POINT_BEGIN = 0;
constexpr int POINT_END = 1;

extern char pat[NPAT];      // "$search"; every writer calls setjtable after
extern char tap[NPAT];      // pat reversed
extern char rpat[NPAT];     // "$replace"
extern int deltaf[256];     // forward skips, by unsigned byte
extern int deltab[256];     // backward skips
extern int patlenadd;       // strlen(pat) - 1
extern int lastchfjump;     // skip after a failed forward candidate
extern int lastchbjump;     // skip after a failed backward candidate
extern LINE *matchline;     // start of the last match, in buffer order
extern int matchoff;  // offset of the last match in matchline
extern int matchlen;        // characters, a line end counting one
extern char *patmatch;      // "$match": text of the last match or NULL
extern int searchtype;      // "$searchpnt": 0, 1 or 2

// Start-up state: empty patterns, no match, tables for the empty pattern.
void search_reset();
// Free the match texts and the compiled patterns (at exit).
void search_free();
// The -s start-up option: make pattern the search pattern (cut to 127
// characters), prepare the tables and hunt forward once; the hunt's status.
int search_startup(const char *pattern);

int readpattern(const char *prompt, char *apat, int srch);
void setjtable();
int scanner(int direct, int point, int repeats);
int eq(int a, int b);
// Does the text forward from (*lp, *off) match s[0..n) by the rules of a
// search in the current buffer (eq for bytes; in UTF-8 mode a multibyte
// character also matches its other case outside EXACT mode)? The
// position moves past what was compared.
bool text_matches(LINE **lp, int *off, const unsigned char *s, int n);
int nextch(LINE **pline, int *poff, int direct);
int boundry(LINE *lp, int off, int direct);
int savematch();

int forwsearch(int f, int n);  // "search-forward"
int backsearch(int f, int n);  // "search-reverse"
int forwhunt(int f, int n);    // "hunt-forward"
int backhunt(int f, int n);    // "hunt-backward"

}  // namespace norvik
