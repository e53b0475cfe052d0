#include "text_helpers.h"

#include "text/buffer.h"
#include "text/kill_ring.h"

namespace norvik_test {

using namespace norvik;

std::vector<std::string> lines_of(const BUFFER *bp) {
    std::vector<std::string> out;
    for (LINE *lp = lforw(bp->b_linep); lp != bp->b_linep; lp = lforw(lp))
        out.emplace_back(reinterpret_cast<const char *>(lp->l_text), llength(lp));
    return out;
}

std::vector<std::string> lines_of(const char *bname) {
    BUFFER *bp = bfind(bname, FALSE, 0);
    return bp == nullptr ? std::vector<std::string>() : lines_of(bp);
}

std::string text_of(const BUFFER *bp) {
    std::string s;
    for (LINE *lp = lforw(bp->b_linep); lp != bp->b_linep; lp = lforw(lp)) {
        if (lp != lforw(bp->b_linep)) s += '\n';
        s.append(reinterpret_cast<const char *>(lp->l_text), llength(lp));
    }
    return s;
}

std::string kill_text() {
    std::string s;
    int i = kill_index;
    for (KILL *kp = kbufh[i]; kp != nullptr; kp = kp->d_next) {
        int from = kp == kbufh[i] ? kskip[i] : 0;
        int to = kp == kbufp[i] ? kused[i] : KBLOCK;
        s.append(reinterpret_cast<const char *>(kp->d_chunk) + from, to - from);
    }
    for (char &c : s)
        if (c == '\r') c = '\n';
    return s;
}

}  // namespace norvik_test
