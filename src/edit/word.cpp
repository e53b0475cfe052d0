#include "edit/word.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/command_flags.h"
#include "base/message.h"
#include "base/settings.h"
#include "edit/motion.h"
#include "edit/region.h"
#include "text/chars.h"
#include "text/columns.h"
#include "text/kill_ring.h"
#include "text/line.h"
#include "text/records.h"
#include "text/undo.h"

namespace norvik {

unsigned char wordlist[256];
int wlflag;

namespace {

// A count turned around for the opposite motion, without overflowing.
int reversed(int n) { return n == INT_MIN ? INT_MAX : -n; }

bool at_eol() { return curwp->w_doto == llength(curwp->w_dotp); }

// Character motion by a count that may exceed an int.
int forward_by(long n) {
    while (n > 0) {
        int step = n > INT_MAX ? INT_MAX : (int)n;
        if (forwchar(FALSE, step) == FALSE) return FALSE;
        n -= step;
    }
    return TRUE;
}

int back_by(long n) {
    while (n > 0) {
        int step = n > INT_MAX ? INT_MAX : (int)n;
        if (backchar(FALSE, step) == FALSE) return FALSE;
        n -= step;
    }
    return TRUE;
}

void kill_prepare() {
    if ((lastflag & CMD_KILL) == 0) next_kill();
    thisflag |= CMD_KILL;
}

// The case commands: each word's first character goes to case first
// ('U' or 'L'), the others to case rest.
int case_words(int n, int first_case, int rest_case) {
    if (n < 0) return FALSE;
    while (n-- > 0) {
        while (!inword())
            if (forwchar(FALSE, 1) == FALSE) return FALSE;
        bool first = true;
        while (inword()) {
            bool changed;
            change_case_at(curwp->w_dotp, curwp->w_doto, first ? first_case : rest_case, &changed);
            if (changed) lchange(WIN_HARD);
            first = false;
            if (forwchar(FALSE, 1) == FALSE) return FALSE;
        }
    }
    return TRUE;
}

// The word rule of count-words, whatever the word list says.
bool counts_as_word(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The column after the character at text[*i] in the filler's count, *i
// moving past it: tabs every 8 whatever the display's tab size. A count
// already beyond any fill column stays put.
int fill_column_after(int col, const unsigned char *text, long len, long *i) {
    int window = len - *i < 64 ? (int)(len - *i) : 64;
    int step = 0;
    int next = step_column(text + *i, window, &step, col, 8);
    *i += step;
    return col > INT_MAX - 16 ? col : next;
}

// Move every reference to lp (tops, dots and marks of every window) to
// the start of to: the lines of a refilled paragraph are replaced.
void move_references(LINE *lp, LINE *to) {
    for (SCREEN *sp = first_screen; sp != nullptr; sp = sp->s_next_screen)
        for (WINDOW *wp = sp->s_first_window; wp != nullptr; wp = wp->w_wndp) {
            if (wp->w_linep == lp) wp->w_linep = to;
            if (wp->w_dotp == lp) {
                wp->w_dotp = to;
                wp->w_doto = 0;
            }
            for (int i = 0; i < MARK_COUNT; ++i)
                if (wp->w_markp[i] == lp) {
                    wp->w_markp[i] = to;
                    wp->w_marko[i] = 0;
                }
        }
}

// Insert len bytes of text at dot in one step (runs of a filled line can
// be long; byte-by-byte insertion would reallocate every 16 bytes).
int insert_run(const unsigned char *text, long len) {
    while (len > 0) {
        int step = len > (1L << 30) ? (1 << 30) : (int)len;
        int status = linsert_bytes(text, step);
        if (status != TRUE) return status;
        text += step;
        len -= step;
    }
    return TRUE;
}

}  // namespace

void word_reset() {
    std::memset(wordlist, 0, sizeof wordlist);
    wlflag = FALSE;
}

int inword() {
    if (curwp->w_doto == llength(curwp->w_dotp)) return FALSE;
    LINE *lp = curwp->w_dotp;
    unsigned char c = lgetc(lp, curwp->w_doto);
    if (wlflag) return wordlist[c] != 0 ? TRUE : FALSE;
    if (unit_isletter(lp->l_text, llength(lp), curwp->w_doto)) return TRUE;
    return ((c >= '0' && c <= '9') || c == '_') ? TRUE : FALSE;
}

int wrapword(int, int) {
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

int forwword(int f, int n) {
    if (n < 0) return backword(f, reversed(n));
    while (n-- > 0) {
        while (inword())
            if (forwchar(FALSE, 1) == FALSE) return FALSE;
        while (!inword())
            if (forwchar(FALSE, 1) == FALSE) return FALSE;
    }
    return TRUE;
}

int endword(int f, int n) {
    if (n < 0) return backword(f, reversed(n));
    while (n-- > 0) {
        while (!inword())
            if (forwchar(FALSE, 1) == FALSE) return FALSE;
        while (inword())
            if (forwchar(FALSE, 1) == FALSE) return FALSE;
    }
    return TRUE;
}

int backword(int f, int n) {
    if (n < 0) return forwword(f, reversed(n));
    if (backchar(FALSE, 1) == FALSE) return FALSE;
    while (n-- > 0) {
        while (!inword())
            if (backchar(FALSE, 1) == FALSE) return FALSE;
        while (inword())
            if (backchar(FALSE, 1) == FALSE) return FALSE;
    }
    return forwchar(FALSE, 1);
}

int upperword(int, int n) { return case_words(n, 'U', 'U'); }

int lowerword(int, int n) { return case_words(n, 'L', 'L'); }

int capword(int, int n) { return case_words(n, 'U', 'L'); }

int delfword(int, int n) {
    if (n < 0) return FALSE;
    LINE *dotp = curwp->w_dotp;
    int doto = curwp->w_doto;
    long size = 0;
    auto step = [&size]() {
        LINE *lp = curwp->w_dotp;
        int off = curwp->w_doto;
        if (forwchar(FALSE, 1) == FALSE) return false;
        size += curwp->w_dotp == lp ? curwp->w_doto - off : 1;  // a character's bytes, or a line end
        return true;
    };

    while (!inword())
        if (!step()) return FALSE;
    if (n == 0) {
        while (inword())
            if (!step()) return FALSE;
    } else {
        while (n-- > 0) {
            while (at_eol())
                if (!step()) return FALSE;
            while (inword())
                if (!step()) return FALSE;
            if (n != 0)
                while (!inword())
                    if (!step()) return FALSE;
        }
        // The blanks and line ends after the last word go too; the end
        // of the buffer ends them quietly.
        for (;;) {
            if (!at_eol()) {
                int c = lgetc(curwp->w_dotp, curwp->w_doto);
                if (c != ' ' && c != '\t') break;
            }
            if (!step()) break;
        }
    }
    curwp->w_dotp = dotp;
    curwp->w_doto = doto;
    kill_prepare();
    int status = ldelete(size, TRUE);
    dot_on_character();
    return status;
}

int delbword(int, int n) {
    if (n <= 0) return FALSE;
    if (backchar(FALSE, 1) == FALSE) return FALSE;
    long size = 0;
    bool at_start = false;
    while (n-- > 0 && !at_start) {
        while (!inword()) {
            if (backchar(FALSE, 1) == FALSE) {
                // Only blanks back to the start of the buffer: they all
                // go, the first one included.
                ++size;
                at_start = true;
                break;
            }
            ++size;
        }
        while (!at_start && inword()) {
            ++size;
            if (backchar(FALSE, 1) == FALSE) at_start = true;
        }
    }
    // Stopped by the start of the buffer, dot is on the first character,
    // which was counted; otherwise on the blank before the word.
    if (!at_start && forwchar(FALSE, 1) == FALSE) return FALSE;
    LINE *startp = curwp->w_dotp;
    int starto = curwp->w_doto;
    if (forward_by(size) == FALSE) return FALSE;
    kill_prepare();
    // The characters counted, in bytes.
    long bytes = 0;
    for (LINE *lp = startp; lp != curwp->w_dotp; lp = lforw(lp)) bytes += llength(lp) + 1;
    bytes += curwp->w_doto - starto;
    int status = ldelete(-bytes, TRUE);
    dot_on_character();
    return status;
}

void reform(const unsigned char *text, long len, unsigned char *brk) {
    long word = 0;  // where the current word starts
    int col = 0;
    long i = 0;
    while (i < len) {
        unsigned char c = text[i];
        long next = i;
        col = fill_column_after(col, text, len, &next);
        if (c == ' ' || c == '\t') {
            if (col > fillcol) {
                brk[i] = 1;
                col = 0;
            }
            word = ++i;
        } else if (col > fillcol && word != 0 && !brk[word - 1]) {
            // The word goes to a new line and is measured again there.
            brk[word - 1] = 1;
            col = 0;
            i = word;
        } else {
            i = next;
        }
    }
}

int fillpara(int, int) {
    if (fillcol == 0) {
        mlwrite("No fill column set");
        return FALSE;
    }
    LINE *odotp = curwp->w_dotp;
    int odoto = curwp->w_doto;
    LINE *hdr = curbp->b_linep;

    gotoeop(FALSE, 1);
    LINE *eop = lforw(curwp->w_dotp);
    gotobop(FALSE, 1);
    LINE *bop = curwp->w_dotp;

    long total = 0;
    LINE *lp;
    for (lp = bop; lp != eop && lp != hdr; lp = lforw(lp)) total += (long)llength(lp) + 1;
    if (lp != eop || total == 0) {
        // Nothing to fill, or the paragraph's ends are not in order.
        curwp->w_dotp = odotp;
        curwp->w_doto = odoto;
        return lp == eop ? TRUE : FALSE;
    }

    unsigned char *text = (unsigned char *)std::malloc((size_t)total);
    unsigned char *brk = (unsigned char *)std::calloc((size_t)total, 1);
    if (text == nullptr || brk == nullptr) {
        std::free(text);
        std::free(brk);
        mlforce("%%Out of memory");
        curwp->w_dotp = odotp;
        curwp->w_doto = odoto;
        return FALSE;
    }

    // Joined with one space per line end; count what lies from the old
    // dot to the end of the paragraph, to find dot again afterwards.
    long len = 0, count = 0;
    bool seen = false;
    for (lp = bop; lp != eop; lp = lforw(lp)) {
        std::memcpy(text + len, lp->l_text, (size_t)llength(lp));
        len += llength(lp);
        text[len++] = ' ';
        if (lp == odotp) {
            seen = true;
            count += (long)llength(lp) - odoto + 1;
        } else if (seen) {
            count += (long)llength(lp) + 1;
        }
    }
    --len;
    reform(text, len, brk);

    // The new lines are built before the old ones, which go only once
    // the new text is complete: running out of memory half way loses
    // nothing.
    LINE *before = lback(bop);
    curwp->w_dotp = bop;
    curwp->w_doto = 0;
    int status = lnewline();
    if (status == TRUE) {
        curwp->w_dotp = lback(bop);
        curwp->w_doto = 0;
        for (long i = 0; i < len && status == TRUE;) {
            if (brk[i]) {
                status = lnewline();
                ++i;
                continue;
            }
            long j = i;
            while (j < len && !brk[j]) ++j;
            status = insert_run(text + i, j - i);
            i = j;
        }
    }
    std::free(text);
    std::free(brk);

    LINE *first = lforw(before);
    LINE *stop = status == TRUE ? eop : bop;
    if (status != TRUE) first = bop;  // undo: the partial text goes again
    for (lp = status == TRUE ? bop : lforw(before); lp != stop;) {
        LINE *next = lforw(lp);
        move_references(lp, first);
        undo_drop_lines(curbp, lp, 1);
        lfree(lp);
        lp = next;
    }
    if (status != TRUE) {
        curwp->w_dotp = odotp;
        curwp->w_doto = odoto;
        return status;
    }

    curwp->w_dotp = eop;
    curwp->w_doto = 0;
    back_by(count);
    if (curwp->w_fcol != 0) {
        curwp->w_fcol = 0;
        curwp->w_flag |= WIN_HARD | WIN_MOVE | WIN_MODE;
    }
    return TRUE;
}

int killpara(int, int n) {
    if (n < 0) return FALSE;
    while (n-- > 0) {
        gotoeop(FALSE, 1);
        curwp->w_markp[0] = curwp->w_dotp;
        curwp->w_marko[0] = curwp->w_doto;
        gotobop(FALSE, 1);
        curwp->w_doto = 0;
        int status = killregion(FALSE, 1);
        if (status != TRUE) return status;
        ldelete(2, TRUE);
        // A big count ends with the text, not after count idle rounds.
        if (lforw(curbp->b_linep) == curbp->b_linep) break;
    }
    return TRUE;
}

int wordcount(int, int) {
    REGION r;
    int status = getregion(&r);
    if (status != TRUE) return status;
    long words = 0, chars = 0, lines = 0;
    bool in_word = false;
    LINE *lp = r.r_linep;
    int off = r.r_offset;
    for (long size = r.r_size; size > 0; --size) {
        int c;
        if (off == llength(lp)) {
            c = '\r';
            lp = lforw(lp);
            off = 0;
            ++lines;
        } else {
            c = lgetc(lp, off++);
        }
        bool w = counts_as_word(c);
        if (w && !in_word) ++words;
        in_word = w;
        ++chars;
    }
    long avg = words > 0 ? 100 * chars / words : 0;
    if (avg > INT_MAX) avg = INT_MAX;
    if (lines >= INT_MAX) lines = INT_MAX - 1;
    mlwrite("Words %D Chars %D Lines %d Avg chars/word %f", words, chars, (int)(lines + 1),
            (int)avg);
    return TRUE;
}

}  // namespace norvik
