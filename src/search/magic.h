// MAGIC-mode patterns: compiled pattern and replacement elements, the
// backtracking matcher and its scan, and the text of the groups.
#pragma once

#include "text/records.h"

namespace norvik {

// The members of a character class. In byte mode a member is a byte; in
// UTF-8 mode a character key (see MC_BYTE_KEY).
constexpr int BITMAP_BYTES = 32;
struct CharClass {
    unsigned char map[BITMAP_BYTES];  // members below 256: bit c % 8 of byte c / 8
    int nwide;                        // UTF-8 mode: ranges of members from 256 up
    bool high;                        // UTF-8 mode: a member from 0x80 up
    int wide[NPAT][2];                // first and last member of each
};

struct MC {
    short mc_type;
    union {
        int lchar;  // byte mode the byte; UTF-8 mode the character key
        int group_no;
        CharClass *ccl;
    } u;
};

// In UTF-8 mode a pattern element compares characters by key: the code
// point of a valid character, MC_BYTE_KEY + b for a byte b that forms
// none (a code point can never be that: it is a surrogate).
constexpr int MC_BYTE_KEY = 0xDC00;

struct RMC {
    short mc_type;
    union {
        int group_no;
        char *rstr;
    } u;
};

// Element kinds, shared by MC and RMC.
constexpr int MC_END = 0;
constexpr int MC_LITTEXT = 1;   // RMC: insert rstr
constexpr int MC_LITCHAR = 2;
constexpr int MC_ANY = 3;
constexpr int MC_CCL = 4;
constexpr int MC_NCCL = 5;
constexpr int MC_BOL = 6;
constexpr int MC_EOL = 7;
constexpr int MC_GRPBEG = 8;
constexpr int MC_GRPEND = 9;
constexpr int MC_GROUP = 10;    // RMC: insert the text of group_no
constexpr int MC_DITTO = 11;    // RMC: insert the whole match

// Repeat flags on a literal, any-character or class element.
constexpr int MC_CLOSURE = 0x100;    // zero or more
constexpr int MC_CLOSURE_1 = 0x200;  // one or more
constexpr int MC_ZEROONE = 0x400;    // zero or once
constexpr int MC_REPEATS = MC_CLOSURE | MC_CLOSURE_1 | MC_ZEROONE;
constexpr int MC_KIND = 0xFF;

constexpr int MAXGROUPS = 10;  // group 0 is the whole match

extern MC mcpat[NPAT];  // the compiled MAGIC pattern, forward
extern MC tapcm[NPAT];  // the same, reversed for backward search
extern RMC rmcpat[NPAT];  // the compiled replacement
extern short magical;  // the pattern has a meta-character
extern short rmagical;  // the replacement has a meta-character
extern int group_count;  // groups in the compiled pattern
extern REGION group_reg[MAXGROUPS];  // where each group of the last match is
extern int group_len[MAXGROUPS];  // each group's length while matching
extern char *grpmatch[MAXGROUPS];     // [0] is patmatch
extern int grpmatch_len[MAXGROUPS];   // bytes in each, NULs included
// TRUE while the magic scan stores its match, so that savematch copies the
// groups it recorded (a plain scan records none).
extern int scan_magic;

int mcstr();
void mcclear();
// Discard the compiled pattern but keep the texts of the last match: for
// writers of pat that leave the match alone (the incremental search).
void mcforget();
int rmcstr();
void rmcclear();
int mcscanner(int direct, int point, int repeats);
// The matching steps the last scan took (elements tried, characters
// given back by closures): what bounds its time.
extern long long last_scan_steps;
int amatch(MC *mcptr, int direct, LINE **pline, int *poff);
// Does the element (a literal, "." or a class) accept character c: a
// byte in byte mode, a key in UTF-8 mode; a line end is '\r'.
int mceq(int c, const MC *mt);

}  // namespace norvik
