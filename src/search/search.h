// The search pattern, its skip tables, the plain skip scan over the line
// ring and the record of the last match; the search and hunt commands.
#pragma once

#include "base/interrupt.h"
#include "text/records.h"

namespace norvik {

// Directions and where a found occurrence leaves dot.
constexpr int SEARCH_FORWARD = 0;
constexpr int SEARCH_REVERSE = 1;
constexpr int POINT_BEGIN = 0;
constexpr int POINT_END = 1;

// The state of searching, one record: the patterns, the skip tables of
// the plain scan and the last match. search_reset() gives it its start-up
// values. The fields keep their inherited names, and the references below
// reach them by those names alone.
struct SearchState {
    char pat[NPAT];      // "$search"; every writer calls setjtable after
    char tap[NPAT];      // pat reversed
    char rpat[NPAT];     // "$replace"
    int deltaf[256];     // forward skips, by unsigned byte
    int deltab[256];     // backward skips
    int patlenadd;       // strlen(pat) - 1
    int lastchfjump;     // skip after a failed forward candidate
    int lastchbjump;     // skip after a failed backward candidate
    LINE *matchline;     // start of the last match, in buffer order
    int matchoff;        // offset of the last match in matchline
    int matchlen;        // characters, a line end counting one
    char *patmatch;      // "$match": text of the last match or NULL
    int searchtype;      // "$searchpnt": 0, 1 or 2
};
extern SearchState search_state;  // owned by search/search.cpp

inline char (&pat)[NPAT] = search_state.pat;
inline char (&tap)[NPAT] = search_state.tap;
inline char (&rpat)[NPAT] = search_state.rpat;
inline int (&deltaf)[256] = search_state.deltaf;
inline int (&deltab)[256] = search_state.deltab;
inline int &patlenadd = search_state.patlenadd;
inline int &lastchfjump = search_state.lastchfjump;
inline int &lastchbjump = search_state.lastchbjump;
inline LINE *&matchline = search_state.matchline;
inline int &matchoff = search_state.matchoff;
inline int &matchlen = search_state.matchlen;
inline char *&patmatch = search_state.patmatch;
inline int &searchtype = search_state.searchtype;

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
// Show on the message line how far a scan in the direction has come:
// the lines from dot to `at` of those from dot to the buffer's end.
void show_scan_progress(Progress &progress, const LINE *at, int direct);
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
