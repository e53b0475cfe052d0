#include "terminal/keyseq.h"

#include <cstring>

namespace norvik {

void KeyTree::clear() {
    std::memset(keymap, 0, sizeof keymap);
    nxtkey = 0;
    for (bool &b : keyseq) b = false;
}

bool KeyTree::add(const char *seq, int code) {
    if (seq == nullptr) return false;
    const unsigned char *s = reinterpret_cast<const unsigned char *>(seq);
    int len = (int)std::strlen(seq);
    if (len < 2) return false;

    // Walk down the bytes already in the tree. `at` ends on the last node
    // of the level where the new bytes branch off.
    keyent *at = nullptr;
    bool first = true;
    if (nxtkey > 0) {
        keyent *node = &keymap[0];
        while (len > 0) {
            if (node->ch == *s) {
                ++s;
                --len;
                first = false;
                if (node->nxtlvl == nullptr) {
                    // Either the whole sequence is already there, or it would
                    // run on past a complete one, which the tree cannot hold.
                    return false;
                }
                node = node->nxtlvl;
            } else if (node->samlvl != nullptr) {
                node = node->samlvl;
            } else {
                break;
            }
        }
        if (len == 0) return false;  // a prefix of a known sequence
        at = node;
    }
    if (len > NKEYENT - nxtkey) return false;

    if (first) keyseq[*s] = true;
    keyent *prev = nullptr;
    for (int i = 0; i < len; ++i) {
        keyent *node = &keymap[nxtkey++];
        node->samlvl = nullptr;
        node->nxtlvl = nullptr;
        node->ch = s[i];
        node->code = code;
        if (prev == nullptr) {
            if (at != nullptr) at->samlvl = node;
        } else {
            prev->nxtlvl = node;
        }
        prev = node;
    }
    return true;
}

bool InputQueue::put(int entry) {
    if (inbuft >= NINBUF) return false;
    inbuf[inbuft++] = entry;
    return true;
}

int InputQueue::take() {
    int entry = inbuf[inbufh++];
    if (inbufh >= inbuft) clear();
    return entry;
}

bool InputQueue::remove(int entry) {
    for (int i = inbufh; i < inbuft; ++i) {
        if (inbuf[i] != entry) continue;
        for (int j = i + 1; j < inbuft; ++j) inbuf[j - 1] = inbuf[j];
        --inbuft;
        if (inbufh >= inbuft) clear();
        return true;
    }
    return false;
}

namespace {

void queue_entry(InputQueue &queue, const ByteSource &src, int entry) {
    if (!queue.put(entry) && src.full != nullptr) src.full();
}

}  // namespace

void cook(const KeyTree &tree, InputQueue &queue, const ByteSource &src) {
    int c = src.grabwait();
    queue_entry(queue, src, c);

    if (tree.keyseq[(unsigned char)c] && tree.nxtkey > 0) {
        const keyent *node = &tree.keymap[0];
        while (node != nullptr) {
            if (node->ch != (unsigned char)c) {
                node = node->samlvl;
                continue;
            }
            if (node->nxtlvl == nullptr) {
                queue.clear();
                queue_entry(queue, src, node->code);
                return;
            }
            c = src.grabnowait();
            if (c < 0) break;
            queue_entry(queue, src, c);
            node = node->nxtlvl;
        }
        // No sequence: the bytes go out one by one as ordinary keys. A NUL
        // among them must still reach the key reader as control-space, or it
        // would be taken for the start of an extended key.
        int raw[NINBUF];
        int nraw = 0;
        bool has_nul = false;
        for (int i = queue.inbufh; i < queue.inbuft; ++i) {
            raw[nraw++] = queue.inbuf[i];
            if (queue.inbuf[i] == 0) has_nul = true;
        }
        if (!has_nul) return;
        queue.clear();
        for (int i = 0; i < nraw; ++i) {
            queue_entry(queue, src, raw[i]);
            if (raw[i] == 0) {
                queue_entry(queue, src, 1);
                queue_entry(queue, src, 32);
            }
        }
        return;
    }
    if (c == 0) {
        queue_entry(queue, src, 1);
        queue_entry(queue, src, 32);
    }
}

}  // namespace norvik
