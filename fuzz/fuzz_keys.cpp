// Key names and key sequences from arbitrary bytes: the name parser, the
// printed form, and the sequence tree with the cooking of terminal input.
//
// The first byte chooses the part; the rest is its input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "command/keys.h"
#include "terminal/keyseq.h"
#include "text/chars.h"

namespace {

const uint8_t *in_data;
size_t in_size, in_pos;

int next_byte() { return in_pos < in_size ? in_data[in_pos++] : -1; }
int grab_wait() {
    int c = next_byte();
    return c < 0 ? 'q' : c;  // the fuzz input ends: a plain key
}
int grab_nowait() { return next_byte(); }
void full() {}

void check_names(const uint8_t *data, size_t size) {
    char name[64];
    size_t n = size < sizeof name - 1 ? size : sizeof name - 1;
    std::memcpy(name, data, n);
    name[n] = '\0';
    int code = norvik::stock(name);
    char printed[norvik::NKEYSTR];
    norvik::cmdstr(code, printed);
    if (std::strlen(printed) >= norvik::NKEYSTR) std::abort();
    // The printed form of a parsed code parses back to the same code,
    // except for control-@ and control-space: "^@" always reads as the
    // latter, and only the bare control-space prints as "^@".
    char again[norvik::NKEYSTR];
    std::memcpy(again, printed, sizeof again);
    int low = code & 0xFF;
    bool at_or_space = (code & norvik::KEY_CTRL) && (low == '@' || low == ' ');
    if (!at_or_space && norvik::stock(again) != code) std::abort();
}

void check_sequences(const uint8_t *data, size_t size) {
    static norvik::KeyTree tree;
    tree.clear();
    // Sequences: runs of bytes separated by 0xFF, then the input to cook.
    size_t i = 0;
    int code = 0x800;
    while (i < size && data[i] != 0xFE) {
        char seq[32];
        int len = 0;
        while (i < size && data[i] != 0xFF && data[i] != 0xFE && len < 31) seq[len++] = (char)data[i++];
        seq[len] = '\0';
        tree.add(seq, code++);
        if (i < size && data[i] == 0xFF) ++i;
    }
    in_data = data;
    in_size = size;
    in_pos = i;
    norvik::ByteSource src = {grab_wait, grab_nowait, full};
    norvik::InputQueue queue;
    queue.clear();
    for (int round = 0; round < 64 && in_pos < in_size; ++round) {
        norvik::cook(tree, queue, src);
        if (queue.empty()) std::abort();  // cooking always leaves something
        while (!queue.empty()) queue.take();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool ready = [] {
        norvik::initchars();
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;
    if (data[0] & 1)
        check_names(data + 1, size - 1);
    else
        check_sequences(data + 1, size - 1);
    return 0;
}
