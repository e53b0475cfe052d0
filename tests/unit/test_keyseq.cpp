// The key-sequence tree and the cooking of terminal bytes into keys, fed
// from a scripted byte source in which TIMEOUT stands for half a second
// without input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/keycodes.h"
#include "terminal/keyseq.h"

using namespace norvik;

namespace {

constexpr int TIMEOUT = -1;
constexpr int FNP = KEY_FN | 'P';
constexpr int FNN = KEY_FN | 'N';
constexpr int FN1 = KEY_FN | '1';
constexpr int FNHOME = KEY_FN | '<';

std::vector<int> script;
size_t script_pos;
int full_calls;

int fake_wait() {
    // Waiting lets any pause go by.
    while (script_pos < script.size() && script[script_pos] == TIMEOUT) ++script_pos;
    return script_pos < script.size() ? script[script_pos++] : 'Z';
}

int fake_nowait() {
    if (script_pos >= script.size()) return TIMEOUT;  // nothing more typed
    return script[script_pos++];
}

void fake_full() { ++full_calls; }

const ByteSource source = {fake_wait, fake_nowait, fake_full};

// Every entry the queue delivers while the script lasts.
std::vector<int> cook_all(const KeyTree &tree, std::vector<int> bytes) {
    script = std::move(bytes);
    script_pos = 0;
    full_calls = 0;
    InputQueue q;
    q.clear();
    std::vector<int> out;
    for (;;) {
        while (script_pos < script.size() && script[script_pos] == TIMEOUT) ++script_pos;
        if (script_pos >= script.size()) break;
        cook(tree, q, source);
        while (!q.empty()) out.push_back(q.take());
    }
    return out;
}

std::vector<int> bytes_of(const std::string &s) {
    std::vector<int> v;
    for (unsigned char c : s) v.push_back(c);
    return v;
}

std::vector<int> cat(std::vector<int> a, const std::vector<int> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class KeySeqTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree.clear();
        ASSERT_TRUE(tree.add("\033OA", FNP));
        ASSERT_TRUE(tree.add("\033OB", FNN));
        ASSERT_TRUE(tree.add("\033[11~", FN1));
        ASSERT_TRUE(tree.add("\033[1~", FNHOME));
        ASSERT_TRUE(tree.add("\001\002", KEY_FN | 'x'));
    }
    KeyTree tree;
};

struct CookCase {
    const char *what;
    std::vector<int> in;
    std::vector<int> out;
};

TEST_F(KeySeqTest, BytesCookIntoKeys) {
    const CookCase cases[] = {
        {"whole sequence is one key", bytes_of("\033OA"), {FNP}},
        {"branch at the last byte", bytes_of("\033OB"), {FNN}},
        {"longer of two sharing a prefix", bytes_of("\033[11~"), {FN1}},
        {"shorter of two sharing a prefix", bytes_of("\033[1~"), {FNHOME}},
        {"sequence not starting with ESC", {1, 2}, {KEY_FN | 'x'}},
        {"keys around a sequence", bytes_of("a\033OBb"), {'a', FNN, 'b'}},
        {"two sequences back to back", bytes_of("\033OA\033OA"), {FNP, FNP}},
        {"lone ESC after the time-out", {27, TIMEOUT}, {27}},
        {"ESC then a byte that continues nothing", bytes_of("\033x"), {27, 'x'}},
        {"sequence broken by a pause", {27, 'O', TIMEOUT, 'A'}, {27, 'O', 'A'}},
        {"unknown tail of a known prefix", bytes_of("\033[1X"), {27, '[', '1', 'X'}},
        {"truncated sequence", {27, '[', '1', '1', TIMEOUT}, {27, '[', '1', '1'}},
        {"byte starting no sequence", bytes_of("O"), {'O'}},
        {"NUL is control-space", {0}, {0, 1, 32}},
        {"NUL after a broken prefix", {27, 0}, {27, 0, 1, 32}},
        {"byte 255 inside a match is kept", {27, 255}, {27, 255}},
        {"latin-1 text passes", {0xE9, 0xFF}, {0xE9, 0xFF}},
    };
    for (const CookCase &c : cases) EXPECT_EQ(cook_all(tree, c.in), c.out) << c.what;
}

TEST_F(KeySeqTest, FirstEntryOfAStringWins) {
    // A duplicate, a prefix of a known sequence, a sequence running past a
    // complete one and a one-byte sequence all leave the tree as it was.
    EXPECT_FALSE(tree.add("\033OA", FNN));
    EXPECT_FALSE(tree.add("\033[1", FNN));
    EXPECT_FALSE(tree.add("\033OAx", FNN));
    EXPECT_FALSE(tree.add("q", FNN));
    EXPECT_FALSE(tree.add(nullptr, FNN));
    EXPECT_FALSE(tree.keyseq[(unsigned char)'q']);
    EXPECT_EQ(cook_all(tree, bytes_of("\033OA")), std::vector<int>{FNP});
    EXPECT_EQ(cook_all(tree, bytes_of("\033OAx")), (std::vector<int>{FNP, 'x'}));
    EXPECT_EQ(cook_all(tree, bytes_of("\033[1")), (std::vector<int>{27, '[', '1'}));
}

TEST(KeySeqPool, FullTreeIgnoresWhatDoesNotFit) {
    KeyTree tree;
    tree.clear();
    // 99 three-byte sequences on distinct first bytes take 297 nodes.
    for (int i = 0; i < 99; ++i) {
        char seq[4] = {(char)(0x80 + i), 'a', 'b', 0};
        ASSERT_TRUE(tree.add(seq, KEY_FN | i));
    }
    EXPECT_FALSE(tree.add("\033wxyz", FNP));  // needs 5
    EXPECT_TRUE(tree.add("\033xy", FNN));     // exactly the last 3
    EXPECT_EQ(tree.nxtkey, NKEYENT);
    EXPECT_FALSE(tree.add("\033xz", FNP));  // one more node is one too many
    EXPECT_EQ(cook_all(tree, bytes_of("\033xy")), std::vector<int>{FNN});
    EXPECT_EQ(cook_all(tree, bytes_of("\033xz")), (std::vector<int>{27, 'x', 'z'}));
    EXPECT_EQ(cook_all(tree, {0x80 + 98, 'a', 'b'}), std::vector<int>{KEY_FN | 98});
}

TEST(KeySeqQueue, OverflowDropsAndSignalsThenRefills) {
    KeyTree tree;
    tree.clear();
    std::string longseq = "\033" + std::string(75, 'q');
    ASSERT_TRUE(tree.add(longseq.c_str(), FNP));
    // 70 bytes of it, then a pause: only the first 64 can wait in the queue.
    std::vector<int> in = bytes_of(longseq.substr(0, 70));
    in.push_back(TIMEOUT);
    std::vector<int> out = cook_all(tree, in);
    EXPECT_EQ(out.size(), (size_t)NINBUF);
    EXPECT_EQ(full_calls, 70 - NINBUF);
    // After the queue was drained it holds a full load again.
    EXPECT_EQ(cook_all(tree, cat(bytes_of(longseq), bytes_of("ab"))), (std::vector<int>{FNP, 'a', 'b'}));
    InputQueue q;
    q.clear();
    for (int i = 0; i < NINBUF; ++i) ASSERT_TRUE(q.put(i));
    EXPECT_FALSE(q.put(99));
    for (int i = 0; i < NINBUF; ++i) EXPECT_EQ(q.take(), i);
    EXPECT_TRUE(q.empty());
    for (int i = 0; i < NINBUF; ++i) EXPECT_TRUE(q.put(i));
}

}  // namespace
