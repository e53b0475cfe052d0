// Display columns. Every column count in the editor goes through
// next_column, so tabs, control bytes and high bytes are counted one way.
#pragma once

#include <cstdint>
#include <cstring>

#include "text/records.h"
#include "text/utf8.h"

namespace norvik {

// The column after byte c drawn at column col, with tab stops every
// tabsize columns. With high set (the display's "$disphigh"), bytes
// 0x80..0xFF take 2 more columns than the byte less 0x80.
inline int next_column(int col, unsigned char c, int tabsize, bool high = false) {
    if (c == '\t') return col + tabsize - (col % tabsize);
    if (high && c >= 0x80) {
        // Shown as "^!" and then the byte less 0x80 (a tab among them as ^I).
        unsigned char low = (unsigned char)(c - 0x80);
        return col + 2 + ((low < 0x20 || low == 0x7F) ? 2 : 1);
    }
    if (c < 0x20 || c == 0x7F) return col + 2;
    return col + 1;
}

// How many of the bytes text[i..i+limit) (within text[0..n)) are, from
// the first on, printable ASCII, each a character of one column; in
// UTF-8 mode the last of them is left out when a byte above 0x7F follows
// it, since a mark may join it. Eight bytes are looked at a time.
inline int plain_run(const unsigned char *text, int n, int i, int limit) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL, high = 0x8080808080808080ULL;
    int start = i;
    int end = i + limit;
    while (end - i >= 8) {
        std::uint64_t w;
        std::memcpy(&w, text + i, 8);
        std::uint64_t del = w ^ (ones * 0x7F);
        // Any byte above 0x7F, below 0x20, or equal to 0x7F.
        if (((w | ((w - ones * 0x20) & ~w) | ((del - ones) & ~del)) & high) != 0) break;
        i += 8;
    }
    while (i < end && text[i] >= 0x20 && text[i] < 0x7F) ++i;
    if (utf8_mode && i > start && i < n && text[i] >= 0x80) --i;
    return i - start;
}

// The column after the character (unit) at offset *i of text[0..n), drawn
// at column col; *i moves past it. In byte mode this is next_column of one
// byte. In UTF-8 mode a printable character takes its width and a byte
// that is not part of one takes the width of its escape form.
inline int step_column(const unsigned char *text, int n, int *i, int col, int tabsize, bool high = false) {
    if (!utf8_mode) return next_column(col, text[(*i)++], tabsize, high);
    // Most text: a printable ASCII byte that no mark joins.
    if (plain_run(text, n, *i, 1) == 1) {
        ++*i;
        return col + 1;
    }
    Unit u = unit_at(text, n, *i);
    int from = *i;
    *i += u.len;
    if (u.printable) return col + u.width;
    for (int k = from; k < *i; ++k) col = next_column(col, text[k], tabsize, true);
    return col;
}

inline int unit_column(const LINE *lp, int *i, int col, int tabsize, bool high = false) {
    return step_column(lp->l_text, llength(lp), i, col, tabsize, high);
}

// The column after the text of lp from offset `from` up to `to`, drawn
// from column col: step_column over each character, with runs of plain
// text counted in bulk.
inline int columns_between(const LINE *lp, int from, int to, int col, int tabsize, bool high = false) {
    int n = llength(lp);
    for (int i = from; i < to;) {
        int run = plain_run(lp->l_text, n, i, to - i);
        i += run;
        col += run;
        if (i < to) col = unit_column(lp, &i, col, tabsize, high);
    }
    return col;
}

// The character (unit) boundaries of a line around offset off: the one
// after it (off < llength) and the start of the unit before it (off > 0).
inline int lnext(const LINE *lp, int off) { return unit_next(lp->l_text, llength(lp), off); }
inline int lprev(const LINE *lp, int off) { return unit_prev(lp->l_text, llength(lp), off); }

// The code of the character at offset off < llength(lp): its code point
// in UTF-8 mode when it is a valid character, else the byte.
inline int char_code_at(const LINE *lp, int off) {
    unsigned cp;
    if (utf8_mode && utf8_decode(lp->l_text + off, llength(lp) - off, &cp) > 0) return (int)cp;
    return lgetc(lp, off);
}

// Change the case of the character at offset off of lp in place (to 'U'
// or 'L', see unit_case); returns its length, *changed telling whether it
// changed.
int change_case_at(LINE *lp, int off, int to, bool *changed);

int getccol(int bflg);
int findcol(LINE *lp, int pos);
int setccol(int pos);
long getlinenum(BUFFER *bp, LINE *lp);

}  // namespace norvik
