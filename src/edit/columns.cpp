/*
 * Translates between byte offsets in a line and screen columns, stepping whole units from column 0
 * with tabs measured by tabsize. It also changes the case of one character and numbers a line.
 */
#include "text/columns.h"

#include <cstring>

#include "base/settings.h"
#include "text/line.h"

namespace norvik {

int getccol(int bflg) {
    LINE *lp = curwp->w_dotp;
    int col = 0;
    for (int i = 0; i < curwp->w_doto;) {
        unsigned char c = lgetc(lp, i);
        if (bflg && c != ' ' && c != '\t') break;
        col = unit_column(lp, &i, col, tabsize);
    }
    return col;
}

int findcol(LINE *lp, int pos) {
    if (pos > llength(lp)) pos = llength(lp);
    return columns_between(lp, 0, pos, 0, tabsize);
}

// A wide unit can carry dot past pos: with tabsize 8, a leading tab and pos 3 give offset 1,
// column 8 and TRUE. FALSE means the line ended first, with dot left at its end.
int setccol(int pos) {
    LINE *lp = curwp->w_dotp;
    int col = 0;
    int i = 0;
    while (i < llength(lp) && col < pos) col = unit_column(lp, &i, col, tabsize);
    curwp->w_doto = i;
    return col >= pos ? TRUE : FALSE;
}

int change_case_at(LINE *lp, int off, int to, bool *changed) {
    // Only the first character of a unit changes case, in at most 4 bytes.
    unsigned char first[4];
    int n = llength(lp) - off < 4 ? llength(lp) - off : 4;
    std::memcpy(first, lp->l_text + off, (size_t)n);
    unit_case(first, n, 0, to);
    *changed = false;
    for (int k = 0; k < n; ++k)
        if (first[k] != lgetc(lp, off + k)) {
            lputc(lp, off + k, first[k]);
            *changed = true;
        }
    // The length covers the whole unit, so a caller can step to the next one.
    return unit_at(lp->l_text, llength(lp), off).len;
}

long getlinenum(BUFFER *bp, LINE *lp) {
    long n = 1;
    // The header line gets the number after the last line.
    for (LINE *p = lforw(bp->b_linep); p != bp->b_linep && p != lp; p = lforw(p)) ++n;
    return n;
}

}  // namespace norvik
