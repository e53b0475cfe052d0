// Recognising the byte sequences that function and cursor keys send.
//
// A KeyTree holds the known sequences as a tree of nodes from a fixed pool;
// an InputQueue holds the entries waiting to be delivered to the key
// reader. cook() reads the bytes of one key through a ByteSource and leaves
// either one key code or the raw bytes in the queue. The byte source is a
// pair of function pointers so tests can feed bytes and time-outs.
#pragma once

namespace norvik {

constexpr int NKEYENT = 300;  // nodes in the sequence tree
constexpr int NINBUF = 64;    // entries in the input queue

struct keyent {
    keyent *samlvl;    // next alternative at the same position
    keyent *nxtlvl;    // first node for the next byte; null in a leaf
    unsigned char ch;  // the byte this node matches
    int code;          // key code delivered when this node is a leaf
};

struct KeyTree {
    keyent keymap[NKEYENT];
    int nxtkey;         // nodes handed out; keymap[0] is the root once used
    bool keyseq[256];   // the byte begins at least one sequence

    void clear();
    // Enter a sequence with its code. Sequences shorter than two bytes,
    // sequences already known (or prefixes of known ones), sequences that
    // would continue past a complete one, and sequences that do not fit
    // in the unused nodes are ignored; returns true when it was entered.
    bool add(const char *seq, int code);
};

struct InputQueue {
    int inbuf[NINBUF];
    int inbufh;  // next entry to deliver
    int inbuft;  // next free slot

    void clear() { inbufh = inbuft = 0; }
    bool empty() const { return inbufh == inbuft; }
    // False when the queue is full; the entry is then dropped.
    bool put(int entry);
    // The head entry; the queue must not be empty. Taking the last entry
    // resets both ends, so filling starts again at the front.
    int take();
    // Take the first entry equal to `entry` out of the queue, the others
    // keeping their order; false when there is none.
    bool remove(int entry);
};

// Where cook() gets its bytes.
struct ByteSource {
    int (*grabwait)();    // one byte, waiting as long as it takes
    int (*grabnowait)();  // one byte, or -1 when none came within the time-out
    void (*full)();       // called when an entry is dropped from a full queue
};

// Read one key's worth of bytes into an empty queue: the key code when the
// bytes spell a known sequence, else the bytes themselves. A NUL byte
// becomes the three-entry form 0, 1, 32 (control-space) for the key reader.
void cook(const KeyTree &tree, InputQueue &queue, const ByteSource &src);

}  // namespace norvik
