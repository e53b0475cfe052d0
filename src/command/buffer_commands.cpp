// Switching, listing and deleting buffers, and the commands that do it:
// the parts of buffer handling that run hooks, read files and ask.
#include "command/buffer_commands.h"

#include <cstdlib>
#include <cstring>

#include "base/message.h"
#include "base/strings.h"
#include "command/bind.h"
#include "command/loop.h"
#include "display/modeline.h"
#include "display/redisplay.h"
#include "display/window.h"
#include "files/file.h"
#include "prompt/prompt.h"
#include "text/buffer.h"
#include "text/columns.h"
#include "text/line.h"
#include "text/records.h"
#include "text/line_blocks.h"
#include "text/undo.h"

namespace norvik {

namespace {

void free_chain(LINE *lp) {
    while (lp != nullptr) {
        LINE *next = lp->l_fp;
        lrelease(lp);
        lp = next;
    }
}

// Characters in the ring, each line end counting one.
long buffer_size(BUFFER *bp) {
    long size = 0;
    for (LINE *lp = lforw(bp->b_linep); lp != bp->b_linep; lp = lforw(lp)) size += llength(lp) + 1;
    return size;
}

void mode_columns(char *dst, int modes) {
    for (int i = 0; i < NUMMODES; ++i) dst[i] = (modes & (1 << i)) ? modecode[i] : '.';
}

// The name the buffer prompts offer.
const char *default_name() {
    BUFFER *bp = getdefb();
    return bp != nullptr ? bp->b_bname : "main";
}

}  // namespace

int zotbuf(BUFFER *bp) {
    if (bp->b_nwnd > 0) {
        mlwrite("Buffer is being displayed");
        return FALSE;
    }
    if (bp->b_exec > 0) {
        mlwrite("%%Can not kill an executing buffer");
        return FALSE;
    }
    int status = bclear(bp);
    if (status != TRUE) return status;
    // The lines a narrowing hid belong to the buffer too.
    free_chain(bp->b_topline);
    free_chain(bp->b_botline);
    lrelease(bp->b_linep);
    undo_free(bp);

    if (bheadp == bp) {
        bheadp = bp->b_bufp;
    } else {
        BUFFER *prev = bheadp;
        while (prev != nullptr && prev->b_bufp != bp) prev = prev->b_bufp;
        if (prev != nullptr) prev->b_bufp = bp->b_bufp;
    }
    // Keys and hooks bound to the buffer must not keep its address.
    unbind_buffer(bp);
    std::free(bp);
    return TRUE;
}

int swbuffer(BUFFER *bp) {
    execkey(&exbhook, FALSE, 1);

    if (--curbp->b_nwnd == 0) save_position(curbp, curwp);

    curbp = bp;
    if (bp->b_active != TRUE) {
        readin(bp->b_fname, (bp->b_mode & MODE_VIEW) ? FALSE : TRUE);
        bp->b_dotp = lforw(bp->b_linep);
        bp->b_doto = 0;
        bp->b_active = TRUE;
    }

    curwp->w_bufp = bp;
    curwp->w_linep = bp->b_linep;
    curwp->w_flag |= WIN_FORCE | WIN_HARD | WIN_MODE;

    if (++bp->b_nwnd == 1) {
        load_position(curwp, bp);
    } else {
        // The first other window of each screen; the last screen that
        // has one wins.
        for (SCREEN *sp = first_screen; sp != nullptr; sp = sp->s_next_screen) {
            for (WINDOW *wp = sp->s_first_window; wp != nullptr; wp = wp->w_wndp) {
                if (wp == curwp || wp->w_bufp != bp) continue;
                copy_position(curwp, wp);
                break;
            }
        }
    }

    execkey(&bufhook, FALSE, 1);
    return TRUE;
}

void flong_asc(char *buf, int width, long num) {
    // Magnitude digit by digit, so no value can overflow a negation.
    unsigned long mag = num < 0 ? 0UL - (unsigned long)num : (unsigned long)num;
    buf[width] = '\0';
    int i = width - 1;
    do {
        buf[i--] = (char)('0' + mag % 10);
        mag /= 10;
    } while (mag != 0 && i >= 0);
    if (num < 0 && i >= 0) buf[i--] = '-';
    while (i >= 0) buf[i--] = ' ';
}

int makelist(int iflag) {
    blistp->b_flag &= ~BUF_CHANGED;
    int status = bclear(blistp);
    if (status != TRUE) return status;
    blistp->b_fname[0] = '\0';

    if (addline(blistp, "ACTN   Modes       Size Buffer          File") == FALSE ||
        addline(blistp, "---- ---------  ------- --------------- ----") == FALSE)
        return FALSE;

    char line[NSTRING];
    std::memset(line, ' ', 5);
    mode_columns(line + 5, gmode);
    bytecopy(line + 15, "         Global Modes", NSTRING - 16);
    if (addline(blistp, line) == FALSE) return FALSE;

    // Room for the fixed fields, a full buffer name and a full file name,
    // so nothing is ever cut.
    char text[24 + 20 + NBUFN + 1 + 16 + NFILEN];
    for (BUFFER *bp = bheadp; bp != nullptr; bp = bp->b_bufp) {
        if ((bp->b_flag & BUF_INVISIBLE) && iflag != TRUE) continue;
        char *p = text;
        *p++ = bp->b_active == TRUE ? '@' : ' ';
        *p++ = (bp->b_flag & BUF_CHANGED) ? '*' : ' ';
        *p++ = (bp->b_flag & BUF_TRUNCATED) ? '#' : ' ';
        *p++ = (bp->b_flag & BUF_NARROWED) ? '<' : ' ';
        *p++ = ' ';
        mode_columns(p, bp->b_mode);
        p += NUMMODES;
        *p++ = ' ';
        // The size column is 7 wide; a larger size widens it for its own
        // line rather than losing digits.
        long size = buffer_size(bp);
        int width = 7;
        for (long v = size / 10000000; v != 0; v /= 10) ++width;
        flong_asc(p, width, size);
        p += width;
        *p++ = ' ';
        int nlen = (int)std::strlen(bp->b_bname);
        std::memcpy(p, bp->b_bname, (size_t)nlen);
        p += nlen;
        *p++ = ' ';
        if (bp->b_fname[0] != '\0') {
            // The file names line up in display columns: in UTF-8 mode a
            // name's bytes may take fewer.
            int extra = 0;
            if (utf8_mode) {
                int cols = 0;
                for (int i = 0; i < nlen;) cols = step_column((const unsigned char *)bp->b_bname, nlen, &i, cols, 8);
                extra = nlen - cols;
            }
            while (p - text < 40 + extra) *p++ = ' ';
            int flen = (int)std::strlen(bp->b_fname);
            std::memcpy(p, bp->b_fname, (size_t)flen);
            p += flen;
        }
        *p = '\0';
        if (addline(blistp, text) == FALSE) return FALSE;
    }
    return TRUE;
}

int usebuffer(int f, int) {
    BUFFER *bp = getcbuf("Use buffer", default_name(), TRUE);
    if (bp == nullptr) return ABORT;
    if (f != FALSE) bp->b_flag |= BUF_INVISIBLE;
    return swbuffer(bp);
}

int nextbuffer(int f, int n) {
    if (f == FALSE) n = 1;
    if (n <= 0) return FALSE;
    while (n-- > 0) {
        BUFFER *bp = getdefb();
        if (bp == nullptr) return FALSE;
        int status = swbuffer(bp);
        if (status != TRUE) return status;
    }
    return TRUE;
}

int killbuffer(int, int) {
    BUFFER *bp = getcbuf("Kill buffer", default_name(), FALSE);
    if (bp == nullptr) return ABORT;
    // The buffer and screen lists are kept by address for good; deleting
    // one would leave the next listing writing into freed memory.
    if (bp == blistp || bp == slistp) {
        mlwrite("%%Can not kill an internal buffer");
        return FALSE;
    }
    return zotbuf(bp);
}

int popbuffer(int f, int) {
    BUFFER *bp = getcbuf("Pop buffer", default_name(), TRUE);
    if (bp == nullptr) return ABORT;
    if (f != FALSE) bp->b_flag |= BUF_INVISIBLE;
    // The pop-up ends its text with a rule line; in a buffer of the user's
    // that line would stay behind as text, so it is taken out again.
    LINE *last = lback(bp->b_linep);
    int status = pop(bp);
    if (lback(bp->b_linep) != last) lfree(lback(bp->b_linep));
    return status;
}

int namebuffer(int, int) {
    char name[NBUFN];
    for (;;) {
        if (mlreply("Change buffer name to: ", name, NBUFN) != TRUE || name[0] == '\0') return FALSE;
        bool taken = false;
        for (BUFFER *bp = bheadp; bp != nullptr; bp = bp->b_bufp)
            if (bp != curbp && std::strcmp(bp->b_bname, name) == 0) taken = true;
        if (!taken) break;
    }
    std::memcpy(curbp->b_bname, name, sizeof name);
    upmode();
    mlerase();
    return TRUE;
}

int listbuffers(int f, int) {
    int status = makelist(f);
    if (status != TRUE) return status;
    return wpopup(blistp);
}

int unmark(int, int) {
    curbp->b_flag &= ~BUF_CHANGED;
    upmode();
    return TRUE;
}

}  // namespace norvik
