/*
 * Carries out everyday edits at the dot of the current window. The commands work out a byte count
 * or a repeat count and leave the change itself to ldelete, linsert, linstr and lnewline, passing
 * a failure back to the caller. Kills in successive commands are joined through lastflag and
 * thisflag. In UTF-8 mode characters and bytes differ, so deletions are measured first and dot is
 * set on a character start afterwards.
 */
#include "edit/editing.h"

#include <climits>
#include <cstring>

#include "base/interrupt.h"
#include "base/message.h"
#include "command/keys.h"
#include "command/loop.h"
#include "edit/cmode.h"
#include "edit/motion.h"
#include "macro/exec.h"
#include "prompt/prompt.h"
#include "search/search.h"
#include "terminal/term.h"
#include "text/columns.h"
#include "text/kill_ring.h"
#include "text/line.h"
#include "text/records.h"

namespace norvik {


namespace {

// A count turned around for the opposite direction, without overflowing.
int reversed(int n) { return n == INT_MIN ? INT_MAX : -n; }

// The character at dot, a line end reading as 13.
int char_at_dot() {
    if (curwp->w_doto == llength(curwp->w_dotp)) return '\r';
    return char_code_at(curwp->w_dotp, curwp->w_doto);
}

// Bytes from dot over n characters forward, a line end counting one; one
// more than there are when the buffer ends first, so that the deletion
// fails there as it does for bytes.
long bytes_forward(int n) {
    LINE *lp = curwp->w_dotp;
    int off = curwp->w_doto;
    long count = 0;
    for (; n > 0; --n) {
        // The header line marks the end of the buffer. With dot before the last character of the
        // last line and n of 3, the character and its line end count 2, and the third step returns
        // 3.
        if (lp == curbp->b_linep) return count + 1;
        if (off == llength(lp)) {
            lp = lforw(lp);
            off = 0;
            ++count;
        } else {
            int next = lnext(lp, off);
            count += next - off;
            off = next;
        }
    }
    return count;
}

// Deletions given an argument collect in the kill buffer, a run of them
// in one kill.
void start_kill() {
    // Only the first of a run opens a new kill. Setting CMD_KILL in thisflag lets the next command
    // see, in lastflag, that the run goes on.
    if ((lastflag & CMD_KILL) == 0) next_kill();
    thisflag |= CMD_KILL;
}

// The repeat count of the string commands: 1 without an argument, the
// size of a negative one.
int string_count(int f, int n) {
    if (f == FALSE) return 1;
    return n < 0 ? reversed(n) : n;
}

}  // namespace

int newline(int, int n) {
    if (n < 0) return FALSE;
    // C indentation applies to a single line break only; a larger count, or dot on the header
    // line, takes the plain path below.
    if (n == 1 && (curbp->b_mode & MODE_CMODE) && curwp->w_dotp != curbp->b_linep) return cinsert();
    // The wrap hook runs before the break, while the overlong line is still the dot line.
    if ((curbp->b_mode & MODE_WRAP) && fillcol > 0 && getccol(FALSE) > fillcol)
        execkey(&wraphook, FALSE, 1);
    while (n-- > 0) {
        if (interrupted()) return interrupt_abort();
        int status = lnewline();
        if (status != TRUE) return status;
    }
    return TRUE;
}

int indent(int, int n) {
    if (n < 0) return FALSE;
    while (n-- > 0) {
        if (interrupted()) return interrupt_abort();
        LINE *lp = curwp->w_dotp;
        // The indentation is measured before the line is broken, then rebuilt from tabs and
        // spaces. With tabsize 8, a width of 11 becomes one tab and three spaces.
        int col = 0;
        for (int i = 0; i < llength(lp); ++i) {
            unsigned char c = lgetc(lp, i);
            if (c != ' ' && c != '\t') break;
            col = next_column(col, c, tabsize);
        }
        if (lnewline() != TRUE || linsert(col / tabsize, '\t') != TRUE ||
            linsert(col % tabsize, ' ') != TRUE)
            return FALSE;
    }
    return TRUE;
}

int openline(int f, int n) {
    if (n < 0) return FALSE;
    if (n == 0) return TRUE;
    for (int i = 0; i < n; ++i) {
        if (interrupted()) return interrupt_abort();
        int status = lnewline();
        if (status != TRUE) return status;
    }
    // Stepping back over the n new line ends leaves dot in front of them.
    return backchar(f, n);
}

int deblank(int, int) {
    // From an empty line, go up to the nearest line with text, or to the first line of the buffer.
    // That line is kept even if it is empty; only the empty lines below it are counted.
    LINE *lp1 = curwp->w_dotp;
    while (llength(lp1) == 0 && lback(lp1) != curbp->b_linep) lp1 = lback(lp1);
    long count = 0;
    for (LINE *lp2 = lforw(lp1); lp2 != curbp->b_linep && llength(lp2) == 0; lp2 = lforw(lp2)) ++count;
    if (count == 0) return TRUE;
    curwp->w_dotp = lforw(lp1);
    curwp->w_doto = 0;
    curwp->w_flag |= WIN_MOVE;
    // An empty line holds nothing but its line end, so the number of lines is also the number of
    // bytes to delete.
    return ldelete(count, FALSE);
}

int forwdel(int f, int n) {
    if (n < 0) return backdel(f, reversed(n));
    if (f != FALSE) start_kill();
    if (!utf8_mode) return ldelete(n, f);
    int status = ldelete(bytes_forward(n), f);
    // The deletion can join bytes that now form one character around dot, so dot goes back to the
    // start of it.
    dot_on_character();
    return status;
}

int backdel(int f, int n) {
    if (n < 0) return forwdel(f, reversed(n));
    if (f != FALSE) start_kill();
    // Deleting backwards is moving back n characters and deleting forwards from there. If the
    // start of the buffer comes first, nothing is deleted.
    int status = backchar(f, n);
    if (status == TRUE && !utf8_mode) return ldelete(n, f);
    if (status == TRUE) {
        status = ldelete(bytes_forward(n), f);
        dot_on_character();
    }
    return status;
}

// Turns the argument into one signed byte count for ldelete, negative meaning text before dot. The
// counting loops return FALSE before anything is removed when the buffer has too few lines.
int killtext(int f, int n) {
    start_kill();

    LINE *dotp = curwp->w_dotp;
    long chunk;
    if (f == FALSE) {
        chunk = llength(dotp) - curwp->w_doto;
        // At the end of a line there is no text left to kill, so the line end itself goes and the
        // next line joins on.
        if (chunk == 0) chunk = 1;
    } else if (n == 0) {
        chunk = -(long)curwp->w_doto;
    } else if (n > 0) {
        if (dotp == curbp->b_linep) return FALSE;
        // The rest of this line and its end, then whole lines below. At offset 2 of "hello" with n
        // of 2 and "abc" beneath, this is 4 plus 4, so 8.
        chunk = (long)llength(dotp) - curwp->w_doto + 1;
        LINE *lp = lforw(dotp);
        for (int i = 1; i < n; ++i) {
            if (lp == curbp->b_linep) return FALSE;
            chunk += llength(lp) + 1;
            lp = lforw(lp);
        }
    } else {
        // The text before dot, then whole lines above. At offset 2 with n of -1 and "abc" above,
        // the result is -2 less 4, so -6.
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

// Exchanges the units on either side of dot, which may differ in length. In "abcd" with dot on c,
// left is 1 and end is 3; the bytes become "acbd" and dot is at 2, between the two. The total
// length stays the same, so the bytes can be overwritten in place.
int twiddle(int, int) {
    LINE *dotp = curwp->w_dotp;
    int doto = curwp->w_doto;
    bool at_end = doto == llength(dotp);
    // At the end of a line the two characters before dot change places.
    if (at_end) {
        if (doto == 0) return FALSE;
        doto = lprev(dotp, doto);
    }
    if (doto < 1) return FALSE;
    int left = lprev(dotp, doto);
    int end = lnext(dotp, doto);
    int leftlen = doto - left;
    int rightlen = end - doto;
    unsigned char swapped[2 * 64];
    if (leftlen + rightlen > (int)sizeof swapped) return FALSE;  // only joined marks make units this long
    std::memcpy(swapped, dotp->l_text + doto, (size_t)rightlen);
    std::memcpy(swapped + rightlen, dotp->l_text + left, (size_t)leftlen);
    for (int k = 0; k < leftlen + rightlen; ++k) lputc(dotp, left + k, swapped[k]);
    // Dot stays between the two, which is now after the one moved left.
    if (!at_end) curwp->w_doto = left + rightlen;
    dot_on_character();
    lchange(WIN_EDIT);
    return TRUE;
}

int quote(int, int n) {
    // The key is read before the count is looked at, so it is used up even when nothing is
    // inserted.
    int c = getkey();
    if (n < 0) return FALSE;
    if (n == 0) return TRUE;
    // A function key or mouse event has no single character to insert, so the name cmdstr gives it
    // goes in as text.
    if (c & (KEY_FN | KEY_MOUSE)) {
        char name[NKEYSTR];
        cmdstr(c, name);
        int status = TRUE;
        while (n-- > 0 && (status = linstr(name)) == TRUE) {
            if (interrupted()) return interrupt_abort();
        }
        return status;
    }
    return linsert(n, ectoc(c) & 0xFF);
}

int istring(int f, int n) {
    char text[NPAT];
    int status = nextarg("String to insert: ", text, NPAT, sterm);
    if (status != TRUE) return status;
    status = TRUE;
    // The text is asked for once and then repeated; an argument of -3 inserts it three times, as 3
    // does.
    for (int count = string_count(f, n); count > 0 && status == TRUE; --count) {
        if (interrupted()) return interrupt_abort();
        status = linstr(text);
    }
    return status;
}

int ovstring(int f, int n) {
    char text[NPAT];
    int status = nextarg("String to overwrite: ", text, NPAT, sterm);
    if (status != TRUE) return status;
    status = TRUE;
    for (int count = string_count(f, n); count > 0 && status == TRUE; --count) {
        if (interrupted()) return interrupt_abort();
        status = lover(text);
    }
    return status;
}

// An argument of 0 or above 1 sets the tab width and inserts nothing; only 1 puts in a tab.
int tab(int, int n) {
    if (n < 0) return FALSE;
    if (n == 0 || n > 1) {
        stabsize = n;
        return TRUE;
    }
    // A width of 0 selects real tab characters. Otherwise spaces reach the next stop: with width
    // 4, column 6 gets two spaces and column 8 gets four.
    if (stabsize == 0) return linsert(1, '\t');
    return linsert(stabsize - (getccol(FALSE) % stabsize), ' ');
}

int setfillcol(int, int n) {
    fillcol = n;
    mlwrite("[Fill column is %d]", n);
    return TRUE;
}

int showcpos(int, int) {
    long lines = 0, chars = 0;
    long before_lines = 0, before_chars = 0;
    int code = '\r';
    bool found = false;
    for (LINE *lp = lforw(curbp->b_linep); lp != curbp->b_linep; lp = lforw(lp)) {
        if (lp == curwp->w_dotp) {
            found = true;
            before_lines = lines;
            before_chars = chars + curwp->w_doto;
            code = char_at_dot();
        }
        ++lines;
        // The added 1 counts the line end, as in the byte counts used for deleting.
        chars += llength(lp) + 1;
    }
    // The loop stops at the header line without visiting it, so a dot there takes the totals.
    if (!found) {  // dot at the end of the buffer
        before_lines = lines;
        before_chars = chars;
    }
    int col = getccol(FALSE);
    int endcol = findcol(curwp->w_dotp, llength(curwp->w_dotp));
    // An empty buffer has no characters, and the test avoids dividing by zero.
    int ratio = chars > 0 ? (int)(100 * before_chars / chars) : 0;
    mlwrite("Line %D/%D Col %d/%d Char %D/%D (%d%%) char = 0x%x", before_lines + 1, lines + 1, col,
            endcol, before_chars, chars, ratio, code);
    return TRUE;
}

int clrmes(int, int) {
    mlforce("");
    return TRUE;
}

int writemsg(int, int) {
    char text[NSTRING];
    int status = mlreply("Message to write: ", text, NSTRING - 1);
    if (status != TRUE) return status;
    mltext(text);
    return TRUE;
}

int getfence(int, int) {
    int ch = char_at_dot();
    int partner;
    int direction;
    switch (ch) {
    case '(': partner = ')'; direction = SEARCH_FORWARD; break;
    case '[': partner = ']'; direction = SEARCH_FORWARD; break;
    case '{': partner = '}'; direction = SEARCH_FORWARD; break;
    case ')': partner = '('; direction = SEARCH_REVERSE; break;
    case ']': partner = '['; direction = SEARCH_REVERSE; break;
    case '}': partner = '{'; direction = SEARCH_REVERSE; break;
    default: term.t_beep(); return FALSE;
    }

    LINE *oldlp = curwp->w_dotp;
    int oldoff = curwp->w_doto;
    // The count begins at 1 for the fence under dot. From the first character of "(a(b))" it goes
    // to 2, back to 1, and reaches 0 at the last one.
    int count = 1;
    while (count > 0) {
        if (direction == SEARCH_FORWARD)
            forwchar(FALSE, 1);
        else
            backchar(FALSE, 1);
        int c = char_at_dot();
        if (c == ch) ++count;
        if (c == partner) --count;
        // Tested after counting, so a partner standing at the very edge of the buffer is still
        // found.
        if (boundry(curwp->w_dotp, curwp->w_doto, direction)) break;
    }

    if (count == 0) {
        curwp->w_flag |= WIN_MOVE;
        return TRUE;
    }
    curwp->w_dotp = oldlp;
    curwp->w_doto = oldoff;
    term.t_beep();
    return FALSE;
}

int insspace(int f, int n) {
    int status = linsert(n, ' ');
    if (status != TRUE) return status;
    return backchar(f, n);
}

int putctext(const char *s) {
    curwp->w_doto = 0;
    // An argument of 1 at offset 0 takes the whole line with its line end, and the old text goes
    // to the kill buffer.
    int status = killtext(TRUE, 1);
    if (status != TRUE) return status;
    // Killing the last line took the line itself: its text goes back as
    // the last line, without an empty line appearing after it.
    bool was_last = curwp->w_dotp == curbp->b_linep;
    status = linstr(s);
    if (status != TRUE) return status;
    if (was_last && curwp->w_dotp != curbp->b_linep) {
        curwp->w_doto = 0;
        return TRUE;
    }
    // The kill removed the line end too, so the new text now runs into the following line. The
    // break parts them again and backline returns to the replaced line.
    status = lnewline();
    backline(TRUE, 1);
    return status;
}

}  // namespace norvik
