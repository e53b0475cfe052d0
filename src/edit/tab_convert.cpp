// Converting tabs to spaces and back, and trimming trailing blanks, over a
// count of lines or the lines of the region.
#include <climits>

#include "base/command_flags.h"
#include "base/message.h"
#include "base/settings.h"
#include "edit/editing.h"
#include "edit/motion.h"
#include "edit/region.h"
#include "text/columns.h"
#include "text/line.h"
#include "text/records.h"

namespace norvik {

namespace {

// How many lines to work on and which way to step: |n| lines from dot's
// line with an argument, else the lines the region touches (dot moves to
// its start).
int line_count(int f, int n, int *step) {
    *step = 1;
    if (f == FALSE) return reglines();
    if (n < 0) {
        *step = -1;
        return n == INT_MIN ? INT_MAX : -n;
    }
    return n;
}

// The run of commands after this one must not inherit the goal column the
// line steps set.
int finish() {
    thisflag &= ~CMD_LINE;
    lchange(WIN_EDIT);
    return TRUE;
}

bool is_blank(int c) { return c == ' ' || c == '\t'; }

}  // namespace

int detab(int f, int n) {
    int step;
    for (int count = line_count(f, n, &step); count > 0; --count) {
        curwp->w_doto = 0;
        int col = 0;  // UTF-8 mode: display columns; byte mode counts bytes
        while (curwp->w_doto < llength(curwp->w_dotp)) {
            if (lgetc(curwp->w_dotp, curwp->w_doto) == '\t') {
                int spaces = tabsize - (utf8_mode ? col : curwp->w_doto) % tabsize;
                if (ldelete(1, FALSE) != TRUE || linsert(spaces, ' ') != TRUE) return FALSE;
                curwp->w_doto -= spaces;
            }
            if (utf8_mode)
                col = unit_column(curwp->w_dotp, &curwp->w_doto, col, tabsize);
            else
                ++curwp->w_doto;
        }
        forwline(TRUE, step);
    }
    curwp->w_doto = 0;
    return finish();
}

int entab(int f, int n) {
    int step;
    for (int count = line_count(f, n, &step); count > 0; --count) {
        curwp->w_doto = 0;
        int col = 0;
        int run = -1;  // column where the open run of blanks began
        while (curwp->w_doto < llength(curwp->w_dotp)) {
            if (run >= 0 && col >= (run / tabsize + 1) * tabsize) {
                int len = col - run;
                if (len >= 2) {
                    curwp->w_doto -= len;
                    if (ldelete(len, FALSE) != TRUE || linsert(1, '\t') != TRUE) return FALSE;
                }
                run = -1;
            }
            int c = lgetc(curwp->w_dotp, curwp->w_doto);
            if (c == '\t') {
                int spaces = tabsize - col % tabsize;
                if (ldelete(1, FALSE) != TRUE || linsert(spaces, ' ') != TRUE) return FALSE;
                curwp->w_doto -= spaces;
                c = ' ';
            }
            if (c == ' ') {
                if (run < 0) run = col;
            } else {
                run = -1;
            }
            if (utf8_mode && c != ' ') {
                col = unit_column(curwp->w_dotp, &curwp->w_doto, col, tabsize);
            } else {
                ++curwp->w_doto;
                ++col;
            }
        }
        forwline(TRUE, step);
    }
    curwp->w_doto = 0;
    return finish();
}

int trim(int f, int n) {
    int step;
    for (int count = line_count(f, n, &step); count > 0; --count) {
        LINE *lp = curwp->w_dotp;
        int keep = curwp->w_doto;
        int end = llength(lp);
        while (end > keep && is_blank(lgetc(lp, end - 1))) --end;
        if (end < llength(lp)) {
            // Through the deletion primitive, so positions past the new end
            // in other windows follow it.
            curwp->w_doto = end;
            if (ldelete(llength(lp) - end, FALSE) != TRUE) return FALSE;
            curwp->w_doto = keep;
        }
        forwline(TRUE, step);
    }
    return finish();
}

}  // namespace norvik
