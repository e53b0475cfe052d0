/*
 * Edits C source at the dot of the current window: a line break copies the indentation above, a
 * closing fence typed first on a line moves to its partner's indentation, and a # moves to column
 * 0. Both partner searches walk the window's own dot backwards with backchar, so they save it
 * first and put it back afterwards.
 */
#include "edit/cmode.h"

#include "base/settings.h"
#include "display/redisplay.h"
#include "edit/editing.h"
#include "edit/motion.h"
#include "terminal/term.h"
#include "text/columns.h"
#include "text/line.h"
#include "text/records.h"

namespace norvik {

namespace {

bool is_blank(int c) { return c == ' ' || c == '\t'; }

// Only blanks stand before dot on its line.
bool blank_before_dot() {
    for (int i = 0; i < curwp->w_doto; ++i)
        if (!is_blank(lgetc(curwp->w_dotp, i))) return false;
    return true;
}

// The character at dot, a line end reading as 13.
int char_at_dot() {
    if (curwp->w_doto == llength(curwp->w_dotp)) return '\r';
    return lgetc(curwp->w_dotp, curwp->w_doto);
}

bool at_buffer_start() {
    return curwp->w_doto == 0 && lback(curwp->w_dotp) == curbp->b_linep;
}

}  // namespace

int cinsert() {
    // Blanks before dot go first, so that a brace followed by spaces still counts as the last
    // character. The brace is noted before lnewline, because dot is on the new line afterwards.
    while (curwp->w_doto > 0 && is_blank(lgetc(curwp->w_dotp, curwp->w_doto - 1)))
        if (ldelete(-1, FALSE) != TRUE) return FALSE;
    bool brace = curwp->w_doto > 0 && lgetc(curwp->w_dotp, curwp->w_doto - 1) == '{';

    if (lnewline() == FALSE) return FALSE;
    // Text that stood after dot has moved down to this line, which then gets no indentation.
    if (llength(curwp->w_dotp) != 0) return TRUE;

    // Empty lines are passed over so that the indentation comes from the nearest line with text;
    // the buffer's header line ends the walk.
    LINE *lp = lback(curwp->w_dotp);
    while (lp != curbp->b_linep && llength(lp) == 0) lp = lback(lp);
    char indent[NSTRING];
    int k = 0;
    while (k < NSTRING - 1 && k < llength(lp) && is_blank(lgetc(lp, k))) {
        indent[k] = (char)lgetc(lp, k);
        ++k;
    }
    indent[k] = '\0';
    if (linstr(indent) != TRUE) return FALSE;

    if (brace) return tab(FALSE, 1);
    return TRUE;
}

int insbrace(int n, int c) {
    if (!blank_before_dot()) return linsert(n, c);

    int open;
    switch (c) {
    case '}': open = '{'; break;
    case ']': open = '['; break;
    case ')': open = '('; break;
    default: return FALSE;
    }

    LINE *oldlp = curwp->w_dotp;
    int oldoff = curwp->w_doto;
    int count = 1;
    // The walk reads the first character of the buffer too: a partner
    // there is as good as any other.
    int moved = backchar(FALSE, 1);
    // The count begins at 1 for the fence being typed. Walking back over "{ { }" it goes to 2 at
    // the }, to 1 at the inner { and to 0 at the outer one.
    while (moved) {
        int ch = char_at_dot();
        if (ch == c) ++count;
        if (ch == open) --count;
        if (count == 0) break;
        moved = backchar(FALSE, 1);
    }

    if (count != 0) {
        curwp->w_dotp = oldlp;
        curwp->w_doto = oldoff;
        return linsert(n, c);
    }

    LINE *lp = curwp->w_dotp;
    int first = 0;
    while (first < llength(lp) && is_blank(lgetc(lp, first))) ++first;
    int target = findcol(lp, first);
    curwp->w_dotp = oldlp;
    curwp->w_doto = oldoff;

    // Deleting a tab can land left of the target, so the gap is filled again. With tabsize 8, one
    // tab before dot and target 4, the tab goes and four spaces come in.
    while (getccol(FALSE) > target)
        if (ldelete(-1, FALSE) != TRUE) return FALSE;
    while (target - getccol(FALSE) >= tabsize)
        if (linsert(1, '\t') != TRUE) return FALSE;
    int rest = target - getccol(FALSE);
    if (rest > 0 && linsert(rest, ' ') != TRUE) return FALSE;

    return linsert(n, c);
}

int inspound() {
    if (curwp->w_doto == 0 || !blank_before_dot()) return linsert(1, '#');
    while (getccol(FALSE) > 0)
        if (ldelete(-1, FALSE) != TRUE) return FALSE;
    return linsert(1, '#');
}

int fmatch(int c) {
    update(FALSE);
    LINE *oldlp = curwp->w_dotp;
    int oldoff = curwp->w_doto;
    int open = c == ')' ? '(' : c == '}' ? '{' : '[';

    // Only a partner shown in the window is looked for.
    LINE *toplp = lback(curwp->w_linep);
    backchar(FALSE, 1);
    int count = 1;
    while (curwp->w_dotp != toplp) {
        backchar(FALSE, 1);
        int ch = char_at_dot();
        if (ch == c) ++count;
        if (ch == open) --count;
        // backchar cannot leave the first character of the buffer, so without this test an
        // unmatched fence would keep the loop running.
        if (at_buffer_start() || count == 0) break;
    }

    // Dot is on the partner during these updates; t_pause sets how many are made before it
    // returns.
    if (count == 0)
        for (int i = 0; i < term.t_pause; ++i) update(FALSE);

    curwp->w_dotp = oldlp;
    curwp->w_doto = oldoff;
    return TRUE;
}

}  // namespace norvik
