/*
 * Turns the span between dot and mark 0 into a start line, an offset and a size, and runs the
 * region commands on that. Sizes count bytes plus one for a line end, so loops here step to the
 * next line whenever the offset reaches the line's length. Kill, copy, case and narrow ask
 * getregion directly; indenting goes through region_lines, which also moves dot to the region's
 * start. Narrowing unlinks the lines outside the region from the buffer's ring and parks them in
 * b_topline and b_botline, and widening splices those chains back in.
 */
#include "edit/region.h"

#include <climits>
#include <cstring>

#include "base/command_flags.h"
#include "base/message.h"
#include "base/strings.h"
#include "edit/motion.h"
#include "text/chars.h"
#include "text/columns.h"
#include "text/kill_ring.h"
#include "text/line.h"
#include "text/undo.h"

namespace norvik {

namespace {

// Narrowing and widening must reach the windows of undisplayed screens:
// they may show the buffer too.
template <typename Fn>
void each_window(Fn fn) {
    for (SCREEN *sp = first_screen; sp != nullptr; sp = sp->s_next_screen)
        for (WINDOW *wp = sp->s_first_window; wp != nullptr; wp = wp->w_wndp) fn(wp);
}

// Walks the characters of a region, a line end reading as 13.
struct RegionWalk {
    LINE *lp;
    int off;
    bool at_line_end() const { return off == llength(lp); }
    // There is no stop at the buffer's end: the caller must take no more than r_size steps.
    int next() {
        if (at_line_end()) {
            lp = lforw(lp);
            off = 0;
            return '\r';
        }
        return lgetc(lp, off++);
    }
};

// Like reglines, but tells a missing mark apart from an empty region.
int region_lines(int *count) {
    REGION r;
    if (getregion(&r) != TRUE) return FALSE;
    // Measured from the start of the first line, so whole lines can be subtracted. With offset 2
    // and size 4 in a 5-byte line the sum is 6, which that line and its end use up: one line, and
    // the next, touched only at its start, is not counted.
    long size = r.r_size + r.r_offset;
    int n = 0;
    for (LINE *lp = r.r_linep; size > 0 && lp != curbp->b_linep; lp = lforw(lp)) {
        size -= (long)llength(lp) + 1;
        if (n < INT_MAX) ++n;
    }
    curwp->w_dotp = r.r_linep;
    curwp->w_doto = r.r_offset;
    *count = n;
    return TRUE;
}

// Call this only once the region is known to exist, so a failed command leaves the kill state
// alone. next_kill is skipped when lastflag shows that a kill came just before.
void kill_prepare() {
    if ((lastflag & CMD_KILL) == 0) next_kill();
    thisflag |= CMD_KILL;
}

int change_case(int to) {
    REGION r;
    int status = getregion(&r);
    if (status != TRUE) return status;
    lchange(WIN_HARD);
    LINE *lp = r.r_linep;
    int off = r.r_offset;
    // The step is a whole character's bytes, so size may drop below zero if the region ends inside
    // one; the test must stay "> 0".
    for (long size = r.r_size; size > 0;) {
        if (off == llength(lp)) {
            lp = lforw(lp);
            off = 0;
            --size;
        } else {
            bool changed;
            int len = change_case_at(lp, off, to, &changed);
            off += len;
            size -= len;
        }
    }
    return TRUE;
}

// The tab count of indent-region and undent-region.
int tabs_per_line(int f, int n) { return f ? n : 1; }

}  // namespace

// On success r_linep and r_offset name whichever of dot and mark comes first; dot itself is not
// moved.
int getregion(REGION *rp) {
    LINE *markp = curwp->w_markp[0];
    if (markp == nullptr) {
        mlwrite("No mark set in this window");
        return FALSE;
    }
    LINE *dotp = curwp->w_dotp;
    int doto = curwp->w_doto;
    int marko = curwp->w_marko[0];
    if (dotp == markp) {
        rp->r_linep = dotp;
        rp->r_offset = doto < marko ? doto : marko;
        rp->r_size = doto < marko ? marko - doto : doto - marko;
        return TRUE;
    }

    // Outward in both directions at once, so the cost follows the
    // distance between dot and mark, not the size of the buffer.
    LINE *hdr = curbp->b_linep;
    LINE *flp = dotp, *blp = dotp;
    // Forward, the count starts with the rest of dot's line and its end; backward, with the bytes
    // before dot. Dot at 2 in a 5-byte line and the mark at 3 in the next give 4 + 3 = 7.
    long fsize = (long)llength(dotp) - doto + 1;
    long bsize = doto;
    while (flp != hdr || lback(blp) != hdr) {
        if (flp != hdr) {
            flp = lforw(flp);
            // Tested before the length is added, because only marko bytes of the mark's line
            // belong to the region. This also finds a mark on the header line.
            if (flp == markp) {
                rp->r_linep = dotp;
                rp->r_offset = doto;
                rp->r_size = fsize + marko;
                return TRUE;
            }
            fsize += (long)llength(flp) + 1;
        }
        if (lback(blp) != hdr) {
            blp = lback(blp);
            bsize += (long)llength(blp) + 1;
            if (blp == markp) {
                // Here the whole mark line has been added, so the part before the mark comes off
                // again: dot at 2 and the mark at 3 in a 5-byte line above give 2 + 6 - 3 = 5.
                rp->r_linep = blp;
                rp->r_offset = marko;
                rp->r_size = bsize - marko;
                return TRUE;
            }
        }
    }
    mlwrite("Bug: lost mark");
    return FALSE;
}

int reglines() {
    int n = 0;
    return region_lines(&n) == TRUE ? n : 0;
}

char *regtostr(char *buf, const REGION *rp) {
    LINE *lp = rp->r_linep;
    int off = rp->r_offset;
    char *p = buf;
    for (long size = rp->r_size; size > 0;) {
        if (off == llength(lp)) {
            *p++ = '\r';
            lp = lforw(lp);
            off = 0;
            --size;
            continue;
        }
        // Copies up to the line's end or the region's, whichever is nearer. For lines "ab" and
        // "cd", offset 1 and size 3 yield b, 13, c.
        long run = llength(lp) - off;
        if (run > size) run = size;
        std::memcpy(p, lp->l_text + off, (size_t)run);
        p += run;
        off += (int)run;
        size -= run;
    }
    *p = '\0';
    return buf;
}

char *getreg(char *buf) {
    REGION r;
    if (getregion(&r) != TRUE) {
        bytecopy(buf, "ERROR", NSTRING - 1);
        return buf;
    }
    // Only what the variable can hold is copied, however big the region.
    if (r.r_size > NSTRING - 1) r.r_size = NSTRING - 1;
    return regtostr(buf, &r);
}

int killregion(int, int) {
    REGION r;
    int status = getregion(&r);
    if (status != TRUE) return status;
    kill_prepare();
    // ldelete with a positive count works forward from dot, so dot must first be at the region's
    // start.
    curwp->w_dotp = r.r_linep;
    curwp->w_doto = r.r_offset;
    return ldelete(r.r_size, TRUE);
}

int copyregion(int, int) {
    REGION r;
    int status = getregion(&r);
    if (status != TRUE) return status;
    kill_prepare();
    RegionWalk w{r.r_linep, r.r_offset};
    for (long size = r.r_size; size > 0; --size) {
        status = kinsert(FALSE, w.next());
        if (status != TRUE) return status;
    }
    mlwrite("[region copied]");
    return TRUE;
}

int lowerregion(int, int) { return change_case('L'); }

int upperregion(int, int) { return change_case('U'); }

int indent_region(int f, int n) {
    int count = tabs_per_line(f, n);
    int k;
    // Without a mark the command still returns TRUE, getregion having shown the message.
    if (region_lines(&k) != TRUE) return TRUE;
    for (; k > 0; --k) {
        curwp->w_doto = 0;
        LINE *lp = curwp->w_dotp;
        // In C mode, lines with '#' in the first column keep their place.
        bool directive = (curbp->b_mode & MODE_CMODE) && llength(lp) > 0 && lgetc(lp, 0) == '#';
        // A count below one inserts nothing, but the lines are still walked.
        if (!directive && count > 0) {
            int status = linsert(count, '\t');
            if (status != TRUE) return status;
        }
        forwline(TRUE, 1);
    }
    curwp->w_doto = 0;
    // Clears the line-motion flag the forwline steps leave, so the next command does not take over
    // their goal column.
    thisflag &= ~CMD_LINE;
    lchange(WIN_EDIT);
    return TRUE;
}

int undent_region(int f, int n) {
    int count = tabs_per_line(f, n);
    int k;
    if (region_lines(&k) != TRUE) return TRUE;
    for (; k > 0; --k) {
        curwp->w_doto = 0;
        // A huge count ends with the leading tabs, not after count tries.
        for (int i = 0; i < count; ++i) {
            LINE *lp = curwp->w_dotp;
            if (llength(lp) == 0 || lgetc(lp, 0) != '\t') break;
            int status = ldelete(1, FALSE);
            if (status != TRUE) return status;
        }
        forwline(TRUE, 1);
    }
    curwp->w_doto = 0;
    thisflag &= ~CMD_LINE;
    lchange(WIN_EDIT);
    return TRUE;
}

// Works on whole lines: the first line is kept from its start, while a last line covered only in
// part is hidden with the text below.
int narrow(int, int) {
    BUFFER *bp = curbp;
    if (bp->b_flag & BUF_NARROWED) {
        mlwrite("%%This buffer is already narrowed");
        return FALSE;
    }
    REGION r;
    int status = getregion(&r);
    if (status != TRUE) return status;

    LINE *hdr = bp->b_linep;
    LINE *first = r.r_linep;
    // Dot moves before the size check, so a refused narrowing also leaves it at the start of the
    // region's first line.
    curwp->w_dotp = first;
    curwp->w_doto = 0;
    long size = r.r_size + r.r_offset;
    // The region must take in the first line's end: in a 5-byte line from offset 2, size 3 sums to
    // 5 and is refused, size 4 passes.
    if (size <= llength(first)) {
        mlwrite("%%Must narrow at least 1 full line");
        return FALSE;
    }

    // The line the region ends in, unless it ends at a line's start, is
    // the first line below the narrowed text.
    LINE *end = first;
    while (end != hdr && size > llength(end)) {
        size -= (long)llength(end) + 1;
        end = lforw(end);
    }

    if (first != lforw(hdr)) {
        bp->b_topline = lforw(hdr);
        // Ends the hidden upper chain with a null, which widen looks for. It must come before
        // first->l_bp is overwritten, the only way to that line from here.
        lback(first)->l_fp = nullptr;
        hdr->l_fp = first;
        first->l_bp = hdr;
    }
    if (end != hdr) {
        bp->b_botline = end;
        lback(end)->l_fp = hdr;
        // The old last line ends the lower chain; it is reached through hdr->l_bp, so that link is
        // changed last.
        lback(hdr)->l_fp = nullptr;
        hdr->l_bp = lback(end);
    }

    // Tops, dots and marks might point into hidden lines, so they are all reset; marks that were
    // unset become set too.
    each_window([&](WINDOW *wp) {
        if (wp->w_bufp != bp) return;
        wp->w_linep = first;
        wp->w_dotp = first;
        wp->w_doto = 0;
        for (int i = 0; i < MARK_COUNT; ++i) {
            wp->w_markp[i] = first;
            wp->w_marko[i] = 0;
        }
        wp->w_flag |= WIN_HARD | WIN_MODE;
    });
    bp->b_flag |= BUF_NARROWED;
    undo_narrowed(bp);
    mlwrite("[Buffer is narrowed]");
    return TRUE;
}

int widen(int, int) {
    BUFFER *bp = curbp;
    if ((bp->b_flag & BUF_NARROWED) == 0) {
        mlwrite("%%This buffer is not narrowed");
        return FALSE;
    }
    LINE *hdr = bp->b_linep;

    // Whatever became of the narrowed text (even nothing), the hidden
    // chains go back around what is in the ring now.
    if (bp->b_topline != nullptr) {
        LINE *last = bp->b_topline;
        while (last->l_fp != nullptr) last = last->l_fp;
        // With nothing left in the ring this is the header itself, and the links below still close
        // correctly.
        LINE *firstn = lforw(hdr);
        last->l_fp = firstn;
        firstn->l_bp = last;
        hdr->l_fp = bp->b_topline;
        bp->b_topline->l_bp = hdr;
        bp->b_topline = nullptr;
    }
    if (bp->b_botline != nullptr) {
        LINE *bot = bp->b_botline;
        // A position on the header meant the end of the narrowed text. Once the lower lines are
        // back, that place is the start of the first of them.
        if (curwp->w_dotp == hdr) {
            curwp->w_dotp = bot;
            curwp->w_doto = 0;
        }
        for (int i = 0; i < MARK_COUNT; ++i)
            if (curwp->w_markp[i] == hdr) {
                curwp->w_markp[i] = bot;
                curwp->w_marko[i] = 0;
            }
        LINE *last = bot;
        while (last->l_fp != nullptr) last = last->l_fp;
        last->l_fp = hdr;
        // Read after the upper chain is back, so if the narrowed text is empty the lower lines
        // join directly onto the upper ones, and before hdr->l_bp changes.
        LINE *lastn = lback(hdr);
        lastn->l_fp = bot;
        bot->l_bp = lastn;
        hdr->l_bp = last;
        bp->b_botline = nullptr;
    }

    each_window([&](WINDOW *wp) {
        if (wp->w_bufp == bp) wp->w_flag |= WIN_HARD | WIN_MODE;
    });
    bp->b_flag &= ~BUF_NARROWED;
    undo_narrowed(bp);
    mlwrite("[Buffer is widened]");
    return TRUE;
}

}  // namespace norvik
