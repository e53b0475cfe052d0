/*
 * Holds text as a circular list of lines around a header line, and inserts, splits, joins and
 * deletes at dot. An edit is refused in view mode; otherwise the windows are flagged through
 * lchange, the undo code is told, the bytes or links change, and the tops, dots and marks on the
 * affected lines are moved along. A line may be replaced by a larger copy, so a LINE pointer kept
 * across an edit can be left dangling. A line end is passed in and out as '\r'.
 */
#include "text/line.h"

#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "base/message.h"
#include "text/columns.h"
#include "text/kill_ring.h"
#include "text/line_blocks.h"
#include "text/undo.h"

namespace norvik {

namespace {

char rline[NSTRING];  // getctext's result

// Capacity for a line that must hold len bytes, in steps of 16 so that
// typing at the end of a line reallocates only every 16 characters.
// -1 when the rounded size does not fit an int.
int round16(int len) {
    if (len > INT_MAX - 15) return -1;
    // Rounds up to a multiple of 16: 17 gives 32, while 16 and 0 stay as they are.
    return (len + 15) & ~15;
}

// The length of a line holding a and b bytes, or -1 when it does not fit.
int joined_length(int a, int b) { return b > INT_MAX - a ? -1 : a + b; }

// Apply fn to every window of every screen: edits must keep the positions
// of windows on undisplayed screens valid too.
template <typename Fn>
void each_window(Fn fn) {
    for (SCREEN *sp = first_screen; sp != nullptr; sp = sp->s_next_screen)
        for (WINDOW *wp = sp->s_first_window; wp != nullptr; wp = wp->w_wndp) fn(wp);
}

// Positions behind a deletion of chunk bytes at start on lp close up on
// start; those inside the deleted stretch end exactly at its start.
void after_delete(LINE *lp, int start, int chunk) {
    // With start 4 and chunk 3, offset 9 becomes 6, offset 6 lay inside the gap and becomes 4, and
    // offset 3 is untouched.
    auto fix = [&](int &off) {
        if (off >= start) off = off - chunk < start ? start : off - chunk;
    };
    each_window([&](WINDOW *wp) {
        if (wp->w_dotp == lp) fix(wp->w_doto);
        for (int i = 0; i < MARK_COUNT; ++i)
            if (wp->w_markp[i] == lp) fix(wp->w_marko[i]);
    });
}

// Given the header as next, this appends at the end of the text, since the header closes the ring.
void link_before(LINE *lp, LINE *next) {
    lp->l_fp = next;
    lp->l_bp = next->l_bp;
    next->l_bp->l_fp = lp;
    next->l_bp = lp;
}

// The undo code hears of the line while its memory still exists. Unlinking the line and moving the
// positions that name it are the caller's part.
void free_line(LINE *lp) {
    undo_line_freed(lp);
    lrelease(lp);
}

// Put replacement where old is in its ring; old is left unlinked.
void link_in_place(LINE *old, LINE *replacement) {
    replacement->l_fp = old->l_fp;
    replacement->l_bp = old->l_bp;
    old->l_bp->l_fp = replacement;
    old->l_fp->l_bp = replacement;
}

}  // namespace

// The new line counts all its bytes as used although they are not yet written, so the caller must
// fill them, or lower l_used when it asked for spare room. The block is at least sizeof(LINE),
// even for an empty line.
LINE *lalloc(int used) {
    if (used < 0) {
        mlabort("%%Out of memory");
        return nullptr;
    }
    size_t bytes = offsetof(LINE, l_text) + (size_t)used;
    if (bytes < sizeof(LINE)) bytes = sizeof(LINE);
    LINE *lp = (LINE *)std::malloc(bytes);
    if (lp == nullptr) {
        mlabort("%%Out of memory");
        return nullptr;
    }
    lp->l_fp = lp->l_bp = nullptr;
    lp->l_size = used;
    lp->l_used = used;
    return lp;
}

// Positions on the line go to offset 0 of the line after it, which is the header when the last
// line is freed. They must move before the memory is released.
void lfree(LINE *lp) {
    LINE *next = lp->l_fp;
    each_window([&](WINDOW *wp) {
        if (wp->w_linep == lp) wp->w_linep = next;
        if (wp->w_dotp == lp) {
            wp->w_dotp = next;
            wp->w_doto = 0;
        }
        for (int i = 0; i < MARK_COUNT; ++i)
            if (wp->w_markp[i] == lp) {
                wp->w_markp[i] = next;
                wp->w_marko[i] = 0;
            }
    });
    for (BUFFER *bp = bheadp; bp != nullptr; bp = bp->b_bufp) {
        // While windows show a buffer, the live positions are those of the windows; the buffer's
        // own matter only when none does.
        if (bp->b_nwnd != 0) continue;
        if (bp->b_dotp == lp) {
            bp->b_dotp = next;
            bp->b_doto = 0;
        }
        for (int i = 0; i < MARK_COUNT; ++i)
            if (bp->b_markp[i] == lp) {
                bp->b_markp[i] = next;
                bp->b_marko[i] = 0;
            }
    }
    lp->l_bp->l_fp = lp->l_fp;
    lp->l_fp->l_bp = lp->l_bp;
    free_line(lp);
}

// Moves the positions once for the whole buffer and then frees the lines, instead of searching all
// windows again for each line. The header itself survives, and so do unset marks, which stay null.
void lclear(BUFFER *bp) {
    LINE *hdr = bp->b_linep;
    // Where lfree, line by line, would leave them: at the header.
    auto to_header = [hdr](LINE *&lp, int &off) {
        if (lp != nullptr && lp != hdr) {
            lp = hdr;
            off = 0;
        }
    };
    each_window([&](WINDOW *wp) {
        if (wp->w_bufp != bp) return;
        // A window's top line has no offset, so this one only satisfies to_header.
        int top = 0;
        to_header(wp->w_linep, top);
        to_header(wp->w_dotp, wp->w_doto);
        for (int i = 0; i < MARK_COUNT; ++i) to_header(wp->w_markp[i], wp->w_marko[i]);
    });
    if (bp->b_nwnd == 0) {
        to_header(bp->b_dotp, bp->b_doto);
        for (int i = 0; i < MARK_COUNT; ++i) to_header(bp->b_markp[i], bp->b_marko[i]);
    }
    LINE *lp = hdr->l_fp;
    while (lp != hdr) {
        LINE *next = lp->l_fp;
        free_line(lp);
        lp = next;
    }
    hdr->l_fp = hdr->l_bp = hdr;
}

void lchange(int flag) {
    // With several windows on the buffer the edited line may be drawn in
    // each; with none, nothing is on display to patch.
    if (curbp->b_nwnd != 1) flag = WIN_HARD;
    // Only the first change after the flag was clear gets here, and the undo code is told before
    // the flag is set.
    if ((curbp->b_flag & BUF_CHANGED) == 0) {
        undo_note_unchanged(curbp);
        curbp->b_flag |= BUF_CHANGED;
        flag |= WIN_MODE;
    }
    each_window([&](WINDOW *wp) {
        if (wp->w_bufp == curbp) wp->w_flag |= flag;
    });
}

namespace {

// n > 0 bytes in at dot (n times c, or the bytes of s when it is not
// null), dot moved past them and the positions of other windows kept;
// FALSE after a message when memory runs out.
int put_room(int n, int c, const unsigned char *s) {
    lchange(WIN_EDIT);

    LINE *lp1 = curwp->w_dotp;
    int doto = curwp->w_doto;
    auto fill = [&](unsigned char *to) {
        if (s != nullptr)
            std::memcpy(to, s, (size_t)n);
        else
            std::memset(to, (unsigned char)c, (size_t)n);
    };

    // The header cannot hold text, so typing at the end of the buffer first creates a line in
    // front of it. Only the current window's dot moves onto that line.
    if (lp1 == curbp->b_linep) {
        if (doto != 0) {
            mlwrite("bug: linsert");
            return FALSE;
        }
        int size = round16(n);
        LINE *lp = size < 0 ? nullptr : lalloc(size);
        if (lp == nullptr) {
            if (size < 0) mlabort("%%Out of memory");
            return FALSE;
        }
        undo_add_line(lp1, false);
        undo_insert(lp1, 0, n);
        lp->l_used = n;
        fill(lp->l_text);
        link_before(lp, lp1);
        curwp->w_dotp = lp;
        curwp->w_doto = n;
        return TRUE;
    }

    int used = joined_length(lp1->l_used, n);
    if (used < 0) {
        mlabort("%%Out of memory");
        return FALSE;
    }
    LINE *lp2;
    // The line is full, so a bigger copy takes its place, with a gap of n bytes left at dot. Undo
    // is told only once the memory is there, so a failed allocation records no insertion.
    if (used > lp1->l_size) {
        int size = round16(used);
        lp2 = size < 0 ? nullptr : lalloc(size);
        if (lp2 == nullptr) {
            if (size < 0) mlabort("%%Out of memory");
            return FALSE;
        }
        undo_insert(lp1, doto, n);
        lp2->l_used = used;
        std::memcpy(lp2->l_text, lp1->l_text, (size_t)doto);
        std::memcpy(lp2->l_text + doto + n, lp1->l_text + doto, (size_t)(lp1->l_used - doto));
        link_in_place(lp1, lp2);
        free_line(lp1);  // its references move below
    } else {
        undo_insert(lp1, doto, n);
        lp2 = lp1;
        std::memmove(lp2->l_text + doto + n, lp2->l_text + doto, (size_t)(lp2->l_used - doto));
        lp2->l_used = used;
    }
    fill(lp2->l_text + doto);

    // The old line may be freed by now, so lp1 is only compared here and not followed. Inserting 3
    // bytes at offset 5 takes the current dot from 5 to 8 and a mark from 6 to 9, while a mark at
    // 5 stays in front of the new text.
    each_window([&](WINDOW *wp) {
        if (wp->w_linep == lp1) wp->w_linep = lp2;
        if (wp->w_dotp == lp1) {
            wp->w_dotp = lp2;
            // Another window's dot at the insertion point stays before
            // the new text.
            if (wp == curwp || wp->w_doto > doto) wp->w_doto += n;
        }
        for (int i = 0; i < MARK_COUNT; ++i)
            if (wp->w_markp[i] == lp1) {
                wp->w_markp[i] = lp2;
                if (wp->w_marko[i] > doto) wp->w_marko[i] += n;
            }
    });
    return TRUE;
}

}  // namespace

int linsert(int n, int c) {
    if (curbp->b_mode & MODE_VIEW) return rdonly();
    if (n == 0) return TRUE;
    if (n < 0) return FALSE;
    return put_room(n, c, nullptr);
}

int linsert_bytes(const unsigned char *s, int n) {
    if (curbp->b_mode & MODE_VIEW) return rdonly();
    if (n <= 0) return n == 0 ? TRUE : FALSE;
    return put_room(n, 0, s);
}

// Undo is told before the byte is overwritten. The buffer is not flagged as changed here; that is
// left to the caller.
void lputc(LINE *lp, int n, int c) {
    undo_set(lp, n, c);
    lp->l_text[n] = (unsigned char)c;
}

// Text between line ends goes in as whole runs: "ab\rcd" takes one insertion of 2 bytes, a line
// split and another 2 bytes. On failure, what was already inserted stays.
int linsbytes(const char *s, int n) {
    if (curbp->b_mode & MODE_VIEW) return rdonly();
    while (n > 0) {
        const char *brk = static_cast<const char *>(std::memchr(s, '\r', (size_t)n));
        int run = brk != nullptr ? (int)(brk - s) : n;
        if (run > 0 && put_room(run, 0, (const unsigned char *)s) != TRUE) return FALSE;
        if (brk == nullptr) break;
        if (lnewline() != TRUE) return FALSE;
        s += run + 1;
        n -= run + 1;
    }
    return TRUE;
}

int linstr(const char *s) {
    if (s == nullptr) return TRUE;
    for (; *s != '\0'; ++s) {
        int status = (*s == '\r') ? lnewline() : linsert(1, (unsigned char)*s);
        if (status != TRUE) {
            mlwrite("%%Can not insert string");
            return status;
        }
    }
    return TRUE;
}

int lowrite(int c) {
    // Refused here once, rather than by both the delete and the insert.
    if (curbp->b_mode & MODE_VIEW) return rdonly();
    // At the end of a line nothing is deleted, so the line grows. A tab at offset 3 stays and the
    // character goes in before it; a tab at offset 7, the last place before a multiple of 8, is
    // replaced.
    if (curwp->w_doto < llength(curwp->w_dotp) &&
        (lgetc(curwp->w_dotp, curwp->w_doto) != '\t' || curwp->w_doto % 8 == 7))
        ldelete(lnext(curwp->w_dotp, curwp->w_doto) - curwp->w_doto, FALSE);
    return linsert(1, c);
}

int lover(const char *s) {
    if (s == nullptr) return TRUE;
    const unsigned char *text = (const unsigned char *)s;
    int n = (int)std::strlen(s);
    for (int i = 0; i < n;) {
        // A character overwrites one character: its first byte replaces
        // the one at dot, the rest are inserted after it.
        int len = unit_at(text, n, i).len;
        // A '\r' splits the line at dot and overwrites nothing.
        int status = (text[i] == '\r') ? lnewline() : lowrite(text[i]);
        for (int k = 1; k < len && status == TRUE; ++k) status = linsert(1, text[i + k]);
        i += len;
        if (status != TRUE) {
            mlwrite("%%Out of memory while overwriting");
            return status;
        }
    }
    return TRUE;
}

// The text before dot moves to a new line placed in front, and the old line keeps the rest.
// Splitting "hello" at 2 gives a new line "he" and leaves "llo" in the old one; an offset of 1
// goes to the new line, while 2 becomes 0 and 4 becomes 2 on the old. With dot on the header, an
// empty line appears before it.
int lnewline() {
    if (curbp->b_mode & MODE_VIEW) return rdonly();
    lchange(WIN_HARD);

    LINE *lp1 = curwp->w_dotp;
    int doto = curwp->w_doto;
    LINE *lp2 = lalloc(doto);
    if (lp2 == nullptr) return FALSE;
    if (lp1 == curbp->b_linep)
        undo_add_line(lp1, true);
    else
        undo_split(lp1, doto);
    std::memcpy(lp2->l_text, lp1->l_text, (size_t)doto);
    std::memmove(lp1->l_text, lp1->l_text + doto, (size_t)(lp1->l_used - doto));
    lp1->l_used -= doto;
    link_before(lp2, lp1);

    auto fix = [&](LINE *&lp, int &off) {
        if (lp != lp1) return;
        if (off < doto)
            lp = lp2;
        else
            off -= doto;
    };
    each_window([&](WINDOW *wp) {
        // The new line holds the start of the old one, so a window that began there must now begin
        // with it.
        if (wp->w_linep == lp1) wp->w_linep = lp2;
        fix(wp->w_dotp, wp->w_doto);
        for (int i = 0; i < MARK_COUNT; ++i) fix(wp->w_markp[i], wp->w_marko[i]);
    });
    return TRUE;
}

// Positive n deletes forward and negative n backward, a line end counting as one. The work goes
// line by line, so FALSE can come back with part of the text already deleted. With kflag set,
// forward deletion adds to the end of the kill slot and backward deletion to its front, which
// keeps the killed text in reading order.
int ldelete(long n, int kflag) {
    if (curbp->b_mode & MODE_VIEW) return rdonly();

    while (n > 0) {
        LINE *dotp = curwp->w_dotp;
        int doto = curwp->w_doto;
        if (dotp == curbp->b_linep) return FALSE;
        long rest = dotp->l_used - doto;
        int chunk = (int)(n < rest ? n : rest);
        // Dot is at the end of the line, so the next thing to delete is the line end.
        if (chunk == 0) {
            lchange(WIN_HARD);
            if (ldelnewline() == FALSE) return FALSE;
            if (kflag && kinsert(0, '\r') == FALSE) return FALSE;
            --n;
            continue;
        }
        lchange(WIN_EDIT);
        undo_delete(dotp, doto, chunk);
        if (kflag)
            for (int i = doto; i < doto + chunk; ++i)
                if (kinsert(0, dotp->l_text[i]) == FALSE) return FALSE;
        std::memmove(dotp->l_text + doto, dotp->l_text + doto + chunk,
                     (size_t)(dotp->l_used - doto - chunk));
        dotp->l_used -= chunk;
        after_delete(dotp, doto, chunk);
        n -= chunk;
    }

    while (n < 0) {
        LINE *dotp = curwp->w_dotp;
        int doto = curwp->w_doto;
        // Nothing lies before the first line. This also stops an empty buffer, whose header is its
        // own predecessor.
        if (doto == 0 && lback(dotp) == curbp->b_linep) return FALSE;
        int chunk = (int)(-n < doto ? -n : doto);
        if (chunk == 0) {
            lchange(WIN_HARD);
            // Back over the line end (the line before exists, see above).
            curwp->w_dotp = lback(dotp);
            curwp->w_doto = llength(curwp->w_dotp);
            curwp->w_flag |= WIN_MOVE;
            if (ldelnewline() == FALSE) return FALSE;
            if (kflag && kinsert(1, '\r') == FALSE) return FALSE;
            ++n;
            continue;
        }
        lchange(WIN_EDIT);
        undo_delete(dotp, doto - chunk, chunk);
        // The bytes go from last to first, each in front of the one before: deleting "abc"
        // backward passes c, b, a, and the slot reads "abc".
        if (kflag)
            for (int i = doto - 1; i >= doto - chunk; --i)
                if (kinsert(1, dotp->l_text[i]) == FALSE) return FALSE;
        std::memmove(dotp->l_text + doto - chunk, dotp->l_text + doto,
                     (size_t)(dotp->l_used - doto));
        dotp->l_used -= chunk;
        // Dot now sits exactly at the start of the gap, where after_delete leaves it.
        curwp->w_doto -= chunk;
        after_delete(dotp, doto - chunk, chunk);
        n += chunk;
    }
    return TRUE;
}

int ldelnewline() {
    if (curbp->b_mode & MODE_VIEW) return rdonly();

    LINE *lp1 = curwp->w_dotp;
    if (lp1 == curbp->b_linep) return FALSE;  // the header has no line end to delete
    LINE *lp2 = lp1->l_fp;
    // The last line has no following text to join. If empty it is removed, otherwise it stays as
    // it is, and both count as success.
    if (lp2 == curbp->b_linep) {
        if (lp1->l_used == 0) {
            undo_drop_lines(curbp, lp1, 1);
            lfree(lp1);
        }
        return TRUE;
    }

    int len1 = lp1->l_used;
    // The second line is appended in place when the spare room allows: with a size of 16 and 10
    // bytes used, 6 more fit, but 7 need a new line. Subtracting keeps the test from overflowing.
    if (lp2->l_used <= lp1->l_size - lp1->l_used) {
        undo_join(lp1);
        std::memcpy(lp1->l_text + len1, lp2->l_text, (size_t)lp2->l_used);
        // Text of the second line now starts at len1, so with len1 10 an offset of 2 becomes 12.
        // Positions on the first line need no change.
        auto fix = [&](LINE *&lp, int &off) {
            if (lp == lp2) {
                lp = lp1;
                off += len1;
            }
        };
        each_window([&](WINDOW *wp) {
            if (wp->w_linep == lp2) wp->w_linep = lp1;
            fix(wp->w_dotp, wp->w_doto);
            for (int i = 0; i < MARK_COUNT; ++i) fix(wp->w_markp[i], wp->w_marko[i]);
        });
        lp1->l_used += lp2->l_used;
        lp1->l_fp = lp2->l_fp;
        lp2->l_fp->l_bp = lp1;
        free_line(lp2);
        return TRUE;
    }

    int total = joined_length(len1, lp2->l_used);
    if (total < 0) {
        mlabort("%%Out of memory");
        return FALSE;
    }
    LINE *lp3 = lalloc(total);
    if (lp3 == nullptr) return FALSE;
    // Told only after the allocation succeeded, while both lines are still linked and unchanged.
    undo_join(lp1);
    std::memcpy(lp3->l_text, lp1->l_text, (size_t)len1);
    std::memcpy(lp3->l_text + len1, lp2->l_text, (size_t)lp2->l_used);
    lp1->l_bp->l_fp = lp3;
    lp3->l_bp = lp1->l_bp;
    lp2->l_fp->l_bp = lp3;
    lp3->l_fp = lp2->l_fp;
    auto fix = [&](LINE *&lp, int &off) {
        if (lp == lp1) {
            lp = lp3;
        } else if (lp == lp2) {
            lp = lp3;
            off += len1;
        }
    };
    // No window may still name either old line when the two are freed below.
    each_window([&](WINDOW *wp) {
        if (wp->w_linep == lp1 || wp->w_linep == lp2) wp->w_linep = lp3;
        fix(wp->w_dotp, wp->w_doto);
        for (int i = 0; i < MARK_COUNT; ++i) fix(wp->w_markp[i], wp->w_marko[i]);
    });
    free_line(lp1);
    free_line(lp2);
    return TRUE;
}

// The result is a shared static buffer that the next call overwrites. A line longer than NSTRING -
// 1 bytes is cut off there.
char *getctext() {
    LINE *lp = curwp->w_dotp;
    int len = lp->l_used < NSTRING - 1 ? lp->l_used : NSTRING - 1;
    std::memcpy(rline, lp->l_text, (size_t)len);
    rline[len] = '\0';
    return rline;
}

// Appends at the end of the buffer's text without telling undo or flagging a change.
int addline(BUFFER *bp, const char *text) {
    int len = (int)std::strlen(text);
    LINE *lp = lalloc(len);
    if (lp == nullptr) return FALSE;
    std::memcpy(lp->l_text, text, (size_t)len);
    link_before(lp, bp->b_linep);
    // Dot leaves the header for the first line added, and later calls then leave it there.
    if (bp->b_dotp == bp->b_linep) bp->b_dotp = lp;
    return TRUE;
}

}  // namespace norvik
