#include "edit/word.h"

#include <cstring>

#include "command/loop.h"
#include "edit/motion.h"
#include "text/chars.h"
#include "text/line.h"
#include "text/records.h"

namespace norvik {

unsigned char wordlist[256];
int wlflag;

void word_reset() {
    std::memset(wordlist, 0, sizeof wordlist);
    wlflag = FALSE;
}

int inword() {
    if (curwp->w_doto == llength(curwp->w_dotp)) return FALSE;
    unsigned char c = lgetc(curwp->w_dotp, curwp->w_doto);
    if (wlflag) return wordlist[c] != 0 ? TRUE : FALSE;
    return (isletter(c) || (c >= '0' && c <= '9') || c == '_') ? TRUE : FALSE;
}

int wrapword(int, int) {
    if (curbp->b_mode & MODE_VIEW) return rdonly();
    if (backchar(FALSE, 1) == FALSE) return FALSE;

    int count = 0;
    for (;;) {
        // A line end stops the walk like a blank does.
        if (curwp->w_doto == llength(curwp->w_dotp)) break;
        unsigned char c = lgetc(curwp->w_dotp, curwp->w_doto);
        if (c == ' ' || c == '\t') break;
        ++count;
        // The word starts the line: stepping back from here would leave
        // the line, so the line simply ends after it.
        if (curwp->w_doto == 0) {
            gotoeol(FALSE, 0);
            return lnewline();
        }
        if (backchar(FALSE, 1) == FALSE) return FALSE;
        if (curwp->w_doto == 0) {
            gotoeol(FALSE, 0);
            return lnewline();
        }
    }

    if (ldelete(1, FALSE) == FALSE || lnewline() == FALSE) return FALSE;
    forwchar(FALSE, count);

    if (curwp->w_fcol != 0) {
        curwp->w_fcol = 0;
        curwp->w_flag |= WIN_HARD | WIN_MOVE | WIN_MODE;
    }
    return TRUE;
}

}  // namespace norvik
