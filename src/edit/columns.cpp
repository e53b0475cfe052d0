#include "text/columns.h"

#include "command/loop.h"

namespace norvik {

int getccol(int bflg) {
    LINE *lp = curwp->w_dotp;
    int col = 0;
    for (int i = 0; i < curwp->w_doto; ++i) {
        unsigned char c = lgetc(lp, i);
        if (bflg && c != ' ' && c != '\t') break;
        col = next_column(col, c, tabsize);
    }
    return col;
}

int findcol(LINE *lp, int pos) {
    if (pos > llength(lp)) pos = llength(lp);
    int col = 0;
    for (int i = 0; i < pos; ++i) col = next_column(col, lgetc(lp, i), tabsize);
    return col;
}

int setccol(int pos) {
    LINE *lp = curwp->w_dotp;
    int col = 0;
    int i = 0;
    while (i < llength(lp) && col < pos) col = next_column(col, lgetc(lp, i++), tabsize);
    curwp->w_doto = i;
    return col >= pos ? TRUE : FALSE;
}

long getlinenum(BUFFER *bp, LINE *lp) {
    long n = 1;
    for (LINE *p = lforw(bp->b_linep); p != bp->b_linep && p != lp; p = lforw(p)) ++n;
    return n;
}

}  // namespace norvik
