// Display columns. Every column count in the editor goes through
// next_column, so tabs, control bytes and high bytes are counted one way.
#pragma once

#include "text/records.h"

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

int getccol(int bflg);
int findcol(LINE *lp, int pos);
int setccol(int pos);
long getlinenum(BUFFER *bp, LINE *lp);

}  // namespace norvik
