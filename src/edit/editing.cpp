#include "edit/editing.h"

#include "command/loop.h"
#include "text/columns.h"
#include "text/kill_ring.h"
#include "text/line.h"
#include "text/records.h"

namespace norvik {

int stabsize;

void editing_reset() { stabsize = 0; }

int killtext(int f, int n) {
    if (curbp->b_mode & MODE_VIEW) return rdonly();
    // Consecutive kills collect in one kill buffer.
    if ((lastflag & CMD_KILL) == 0) next_kill();
    thisflag |= CMD_KILL;

    LINE *dotp = curwp->w_dotp;
    long chunk;
    if (f == FALSE) {
        chunk = llength(dotp) - curwp->w_doto;
        if (chunk == 0) chunk = 1;
    } else if (n == 0) {
        chunk = -(long)curwp->w_doto;
    } else if (n > 0) {
        if (dotp == curbp->b_linep) return FALSE;
        chunk = (long)llength(dotp) - curwp->w_doto + 1;
        LINE *lp = lforw(dotp);
        for (int i = 1; i < n; ++i) {
            if (lp == curbp->b_linep) return FALSE;
            chunk += llength(lp) + 1;
            lp = lforw(lp);
        }
    } else {
        chunk = -(long)curwp->w_doto;
        LINE *lp = lback(dotp);
        for (int i = n; i < 0; ++i) {
            if (lp == curbp->b_linep) return FALSE;
            chunk -= llength(lp) + 1;
            lp = lback(lp);
        }
    }
    return ldelete(chunk, TRUE);
}

int tab(int, int n) {
    if (n < 0) return FALSE;
    if (n == 0 || n > 1) {
        stabsize = n;
        return TRUE;
    }
    if (stabsize == 0) return linsert(1, '\t');
    return linsert(stabsize - (getccol(FALSE) % stabsize), ' ');
}

}  // namespace norvik
