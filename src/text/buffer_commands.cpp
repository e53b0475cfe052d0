// The commands that choose, show, rename and delete buffers.
#include <cstring>

#include "base/message.h"
#include "display/modeline.h"
#include "display/redisplay.h"
#include "display/window.h"
#include "prompt/prompt.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/records.h"

namespace norvik {

namespace {

// The name the buffer prompts offer.
const char *default_name() {
    BUFFER *bp = getdefb();
    return bp != nullptr ? bp->b_bname : "main";
}

}  // namespace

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
