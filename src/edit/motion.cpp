/*
 * Moves dot through the current buffer by character, line, paragraph, page and mark. Lines form a
 * ring closed by the header line b_linep, which stands for the end of the buffer and stops motion
 * both ways. Forward and backward commands call each other for negative counts. Line motion shares
 * curgoal across consecutive commands through CMD_LINE, and WIN_MOVE or WIN_HARD tells the display
 * what happened.
 */
#include "edit/motion.h"

#include <climits>
#include <cstring>

#include "base/command_flags.h"
#include "base/message.h"
#include "base/settings.h"
#include "base/strings.h"
#include "display/window.h"
#include "edit/word.h"
#include "prompt/prompt.h"
#include "text/columns.h"
#include "text/records.h"

namespace norvik {

// The column that up and down motion aims for, kept while short lines force dot further left.
int curgoal;

void motion_reset() {
    curgoal = 0;
}

namespace {

// A count turned around for the opposite motion, without overflowing.
int reversed(int n) { return n == INT_MIN ? INT_MAX : -n; }

bool starts_with_one_of(LINE *lp, const char *set) {
    if (llength(lp) == 0) return false;
    unsigned char c = lgetc(lp, 0);
    return c != '\0' && std::strchr(set, c) != nullptr;
}

LINE *first_line() { return lforw(curbp->b_linep); }

// No argument means mark 0; a negative one counts round the ring the
// other way, so every argument names one of the sixteen.
int mark_number(int f, int n) {
    if (f == FALSE) return 0;
    // The remainder can be negative in C++, so the count is added before the second one. With
    // sixteen marks, -1 gives 15 and 17 gives 1.
    return ((n % MARK_COUNT) + MARK_COUNT) % MARK_COUNT;
}

}  // namespace

int gotobol(int, int) {
    curwp->w_doto = 0;
    return TRUE;
}

int gotoeol(int, int) {
    curwp->w_doto = llength(curwp->w_dotp);
    return TRUE;
}

int forwchar(int f, int n) {
    if (n < 0) return backchar(f, reversed(n));
    while (n-- > 0) {
        // A line end counts as one step. When the buffer ends before the count does, dot stays
        // where it got to and the result is FALSE.
        if (curwp->w_doto == llength(curwp->w_dotp)) {
            if (curwp->w_dotp == curbp->b_linep) return FALSE;
            curwp->w_dotp = lforw(curwp->w_dotp);
            curwp->w_doto = 0;
            curwp->w_flag |= WIN_MOVE;
        } else {
            curwp->w_doto = lnext(curwp->w_dotp, curwp->w_doto);
        }
    }
    return TRUE;
}

int backchar(int f, int n) {
    if (n < 0) return forwchar(f, reversed(n));
    while (n-- > 0) {
        if (curwp->w_doto == 0) {
            LINE *lp = lback(curwp->w_dotp);
            // The line before the first is the header, so going there would wrap round to the end
            // of the buffer.
            if (lp == curbp->b_linep) return FALSE;
            curwp->w_dotp = lp;
            curwp->w_doto = llength(lp);
            curwp->w_flag |= WIN_MOVE;
        } else {
            curwp->w_doto = lprev(curwp->w_dotp, curwp->w_doto);
        }
    }
    return TRUE;
}

int forwline(int f, int n) {
    if (n < 0) return backline(f, reversed(n));
    if (curwp->w_dotp == curbp->b_linep) return FALSE;
    // Only the first of a run of line motions takes its goal from dot; later ones keep it, so dot
    // can return to the old column after a short line.
    if ((lastflag & CMD_LINE) == 0) curgoal = getccol(FALSE);
    thisflag |= CMD_LINE;
    LINE *lp = curwp->w_dotp;
    while (n-- > 0 && lp != curbp->b_linep) lp = lforw(lp);
    curwp->w_dotp = lp;
    curwp->w_doto = getgoal(lp);
    curwp->w_flag |= WIN_MOVE;
    return TRUE;
}

int backline(int f, int n) {
    if (n < 0) return forwline(f, reversed(n));
    if (lback(curwp->w_dotp) == curbp->b_linep) return FALSE;
    if ((lastflag & CMD_LINE) == 0) curgoal = getccol(FALSE);
    thisflag |= CMD_LINE;
    LINE *lp = curwp->w_dotp;
    while (n-- > 0 && lback(lp) != curbp->b_linep) lp = lback(lp);
    curwp->w_dotp = lp;
    curwp->w_doto = getgoal(lp);
    curwp->w_flag |= WIN_MOVE;
    return TRUE;
}

// Gives the last offset whose column does not pass curgoal. With tabsize 8, goal 5 and a line of
// "ab" and a tab, the tab would reach column 8, so the result is 2.
int getgoal(LINE *lp) {
    int col = 0;
    int off = 0;
    while (off < llength(lp)) {
        int after = off;
        int next = unit_column(lp, &after, col, tabsize);
        if (next > curgoal) break;
        col = next;
        off = after;
    }
    return off;
}

void dot_on_character() {
    if (!utf8_mode) return;
    LINE *lp = curwp->w_dotp;
    int off = curwp->w_doto;
    // A UTF-8 character has at most four bytes, so its start is at most three before dot. A
    // character decoded there covers dot if it is longer than the distance back; a three-byte one
    // found one byte back moves dot by one.
    for (int back = 1; back <= 3 && off - back >= 0; ++back) {
        unsigned cp;
        if (utf8_decode(lp->l_text + off - back, llength(lp) - (off - back), &cp) > back) {
            curwp->w_doto = off - back;
            return;
        }
    }
}

int gotobob(int, int) {
    curwp->w_dotp = first_line();
    curwp->w_doto = 0;
    curwp->w_flag |= WIN_MOVE;
    return TRUE;
}

int gotoeob(int, int) {
    // The header line is the position after the last line, and its offset is 0.
    curwp->w_dotp = curbp->b_linep;
    curwp->w_doto = 0;
    curwp->w_flag |= WIN_MOVE;
    return TRUE;
}

int gotoline(int f, int n) {
    if (f == FALSE) {
        char arg[NSTRING];
        int status = mlreply("Line to GOTO: ", arg, NSTRING);
        if (status != TRUE) {
            mlwrite("[Aborted]");
            return status;
        }
        n = asc_int(arg);
    }
    if (n < 1) return FALSE;
    curwp->w_dotp = first_line();
    curwp->w_doto = 0;
    return forwline(f, n - 1);
}

int gotobop(int f, int n) {
    if (n < 0) return gotoeop(f, reversed(n));
    while (n-- > 0) {
        // At least one step, so a repeat reaches the paragraph before.
        int moved = backchar(FALSE, 1);
        while (moved && !inword()) moved = backchar(FALSE, 1);

        curwp->w_doto = 0;
        LINE *lp = curwp->w_dotp;
        // Climb to the line that opens the paragraph: one starting with a paralead character, or
        // one just below a line starting with a fmtlead character. An empty line or the first line
        // of the buffer also ends the climb.
        if (lp != first_line() && llength(lp) != 0) {
            for (;;) {
                if (starts_with_one_of(lp, paralead)) break;
                if (starts_with_one_of(lback(lp), fmtlead)) break;
                lp = lback(lp);
                if (lp == first_line() || llength(lp) == 0) break;
            }
        }
        curwp->w_dotp = lp;
        curwp->w_doto = 0;

        // The climb may have stopped on an empty line above the paragraph, so go forward to its
        // first word.
        while (!inword() && forwchar(FALSE, 1)) {
        }
    }
    curwp->w_flag |= WIN_MOVE;
    return TRUE;
}

int gotoeop(int f, int n) {
    if (n < 0) return gotobop(f, reversed(n));
    while (n-- > 0) {
        int moved = forwchar(FALSE, 1);
        while (moved && !inword()) moved = forwchar(FALSE, 1);

        // Start the scan below the line holding the word found.
        curwp->w_doto = 0;
        // If no word was found, dot is on the header line, and a step forward from there would
        // wrap to the first line.
        if (moved) curwp->w_dotp = lforw(curwp->w_dotp);
        LINE *lp = curwp->w_dotp;
        while (lp != curbp->b_linep && llength(lp) != 0) {
            if (starts_with_one_of(lp, paralead) || starts_with_one_of(lp, fmtlead)) break;
            lp = lforw(lp);
        }
        curwp->w_dotp = lp;
        curwp->w_doto = 0;

        // The scan stopped just past the paragraph; going back to a word finds its last line, and
        // dot goes to the end of it.
        moved = backchar(FALSE, 1);
        while (moved && !inword()) moved = backchar(FALSE, 1);
        curwp->w_doto = llength(curwp->w_dotp);
    }
    curwp->w_flag |= WIN_MOVE;
    return TRUE;
}

int forwpage(int f, int n) {
    if (f == FALSE) {
        // Without an argument the page is the window height less overlap, and at least one line:
        // 20 rows and an overlap of 2 move 18. An argument counts lines, not pages.
        n = curwp->w_ntrows - overlap;
        if (n <= 0) n = 1;
    } else if (n < 0) {
        return backpage(f, reversed(n));
    }
    LINE *lp = curwp->w_linep;
    while (n-- > 0 && lp != curbp->b_linep) lp = lforw(lp);
    curwp->w_linep = lp;
    // Dot goes to the new top line, so that it stays inside the window.
    curwp->w_dotp = lp;
    curwp->w_doto = 0;
    curwp->w_flag |= WIN_HARD;
    return TRUE;
}

int backpage(int f, int n) {
    if (f == FALSE) {
        n = curwp->w_ntrows - overlap;
        if (n <= 0) n = 1;
    } else if (n < 0) {
        return forwpage(f, reversed(n));
    }
    LINE *lp = curwp->w_linep;
    while (n-- > 0 && lback(lp) != curbp->b_linep) lp = lback(lp);
    curwp->w_linep = lp;
    curwp->w_dotp = lp;
    curwp->w_doto = 0;
    curwp->w_flag |= WIN_HARD;
    return TRUE;
}

// Page the next window, staying in this one.
int nextup(int f, int n) {
    // Paging acts on curwp, so the next window is made current for the call and prevwind comes
    // back. The result is that of prevwind.
    nextwind(FALSE, 1);
    backpage(f, n);
    return prevwind(FALSE, 1);
}

int nextdown(int f, int n) {
    nextwind(FALSE, 1);
    forwpage(f, n);
    return prevwind(FALSE, 1);
}

int setmark(int f, int n) {
    int i = mark_number(f, n);
    // A mark is a line and an offset held in the window, so another window on the same buffer has
    // its own.
    curwp->w_markp[i] = curwp->w_dotp;
    curwp->w_marko[i] = curwp->w_doto;
    mlwrite("[Mark %d set]", i);
    return TRUE;
}

int remmark(int f, int n) {
    int i = mark_number(f, n);
    // A null line is what swapmark and gotomark take as a mark not set.
    curwp->w_markp[i] = nullptr;
    curwp->w_marko[i] = 0;
    mlwrite("[Mark %d removed]", i);
    return TRUE;
}

int swapmark(int f, int n) {
    int i = mark_number(f, n);
    if (curwp->w_markp[i] == nullptr) {
        mlwrite("No mark %d in this window", i);
        return FALSE;
    }
    // The old dot becomes the mark, so a second swap returns to where the first one began.
    LINE *lp = curwp->w_dotp;
    int off = curwp->w_doto;
    curwp->w_dotp = curwp->w_markp[i];
    curwp->w_doto = curwp->w_marko[i];
    curwp->w_markp[i] = lp;
    curwp->w_marko[i] = off;
    curwp->w_flag |= WIN_MOVE;
    return TRUE;
}

int gotomark(int f, int n) {
    int i = mark_number(f, n);
    if (curwp->w_markp[i] == nullptr) {
        mlwrite("No mark %d in this window", i);
        return FALSE;
    }
    curwp->w_dotp = curwp->w_markp[i];
    curwp->w_doto = curwp->w_marko[i];
    curwp->w_flag |= WIN_MOVE;
    return TRUE;
}

}  // namespace norvik
