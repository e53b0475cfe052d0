// The kill ring: chunk layout, yanking, cycling, and how kill commands
// share or start kill buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/interrupt.h"
#include "command/loop.h"
#include "display/message.h"
#include "edit/editing.h"
#include "edit/kill_commands.h"
#include "edit/motion.h"
#include "fake_terminal.h"
#include "text/columns.h"
#include "text/kill_ring.h"
#include "text/line.h"
#include "text_helpers.h"

using namespace norvik;
using norvik_test::fake;
using norvik_test::slot_text;

namespace {

// Follows d_next to the null that ends the chain; a slot with no chunks counts as 0.
int chunk_count(int i) {
    int n = 0;
    for (const KILL *kp = kill_ring.first_chunk(i); kp != nullptr; kp = kp->d_next) ++n;
    return n;
}

std::string buffer_text() { return norvik_test::text_of(curbp); }

class KillRing : public norvik_test::EditorTest {};

}  // namespace

// A chunk holds 250 bytes, so 600 bytes fill two chunks and leave 100 in the third. used() speaks
// of the last chunk of a slot, skipped() of the unused front of the first.
TEST_F(KillRing, ForwardBytesFillWholeChunks) {
    for (int i = 0; i < 600; ++i) ASSERT_EQ(kinsert(0, 'a' + i % 26), TRUE);
    EXPECT_EQ(chunk_count(kill_ring.current()), 3);
    EXPECT_EQ(kill_ring.skipped(kill_ring.current()), 0);
    EXPECT_EQ(kill_ring.used(kill_ring.current()), 100);
    std::string want;
    for (int i = 0; i < 600; ++i) want += (char)('a' + i % 26);
    EXPECT_EQ(slot_text(kill_ring.current()), want);
}

// Backward bytes fill a chunk from its end: 'c' lands at index 249, 'b' at 248, 'a' at 247.
// skipped() is then the index of the first byte of the text.
TEST_F(KillRing, BackwardBytesGrowTheFrontAndAForwardByteStartsANewChunk) {
    ASSERT_EQ(kinsert(1, 'c'), TRUE);
    ASSERT_EQ(kinsert(1, 'b'), TRUE);
    ASSERT_EQ(kinsert(1, 'a'), TRUE);
    int i = kill_ring.current();
    EXPECT_EQ(chunk_count(i), 1);
    EXPECT_EQ(kill_ring.skipped(i), 247);
    EXPECT_EQ(kill_ring.first_chunk(i)->d_chunk[247], 'a');
    EXPECT_EQ(kill_ring.first_chunk(i)->d_chunk[249], 'c');
    EXPECT_EQ(slot_text(i), "abc");

    // The only chunk is already occupied up to its last byte, so a forward byte has to open a
    // second one, although 247 bytes at the front are free.
    ASSERT_EQ(kinsert(0, 'd'), TRUE);
    EXPECT_EQ(chunk_count(i), 2);
    EXPECT_EQ(kill_ring.used(i), 1);
    // Of these 300 backward bytes 247 fill the free front of the first chunk and the other 53 need
    // a new chunk before it. The text still reads in order across all three.
    for (int k = 0; k < 300; ++k) ASSERT_EQ(kinsert(1, 'z'), TRUE);
    EXPECT_EQ(slot_text(i), std::string(300, 'z') + "abcd");

    ASSERT_EQ(yank(FALSE, 1), TRUE);
    EXPECT_EQ(buffer_text(), std::string(300, 'z') + "abcd");
    EXPECT_EQ(last_size, 304);
    EXPECT_NE(thisflag & CMD_YANK, 0);
}

TEST_F(KillRing, YankTurnsCarriageReturnsIntoLineBreaks) {
    norvik_test::load("Xy");
    forwchar(FALSE, 1);
    for (char c : std::string("ab\rc")) kinsert(0, c);
    // Two copies of "ab\rc" go in at dot, between X and y. last_size is the size of one copy, 4
    // bytes with the line break counted as one, and not the 8 bytes inserted.
    ASSERT_EQ(yank(FALSE, 2), TRUE);
    EXPECT_EQ(buffer_text(), "Xab\ncab\ncy");
    EXPECT_EQ(last_size, 4);
    // A negative count is refused, while zero succeeds and inserts nothing; the text is the same
    // after both.
    EXPECT_EQ(yank(FALSE, -1), FALSE);
    EXPECT_EQ(yank(FALSE, 0), TRUE);
    EXPECT_EQ(buffer_text(), "Xab\ncab\ncy");
}

// A huge repeat count stops at the abort key with whole copies in place,
// the keys typed after it still queued.
TEST_F(KillRing, AbortKeyStopsAHugeRepeatCount) {
    const struct {
        const char *name;
        int (*cmd)(int, int);
        const char *unit;  // what one repetition adds
    } cases[] = {
        {"yank", yank, "ab\n"},
        {"newline", newline, "\n"},
        {"open-line", openline, "\n"},
        {"newline-and-indent", indent, "\n"},
    };
    // Byte 0x07 is the ^G that aborts; the 'z' behind it must stay queued. The ring is loaded for
    // every command, though yank alone takes its text from it.
    for (const auto &c : cases) {
        start();
        for (char ch : std::string("ab\r")) kinsert(0, ch);
        fake().arrived = {0x07, 'z'};
        EXPECT_EQ(c.cmd(TRUE, 1000000000), ABORT) << c.name;
        EXPECT_STREQ(lastmesg, "[Aborted]") << c.name;
        EXPECT_EQ(fake().arrived, std::vector<int>{'z'}) << c.name;
        std::string t = buffer_text();
        size_t unit = std::strlen(c.unit);
        // More than one unit must be present, so the command did start repeating before it noticed
        // the key. The remainder test then shows that no copy was cut short.
        ASSERT_GT(t.size(), unit) << c.name;
        EXPECT_EQ(t.size() % unit, 0u) << c.name;
        EXPECT_EQ(t.substr(0, unit), c.unit) << c.name;
        // Clears the abort before the next command in the table runs, so that each case meets its
        // own ^G.
        interrupt_clear();
    }
}

// The first row kills "one", the line break and "two" into one slot; in the second row ^F comes
// between the kills and makes the next one start a new slot. A count of 0 kills back to the start
// of the line, and a bare minus takes the line before as well.
TEST_F(KillRing, KillsFollowingEachOtherShareOneSlot) {
    struct {
        std::vector<std::string> keys;
        std::vector<std::string> slots;  // from the oldest to the current
    } cases[] = {
        {{"^K", "^K", "^K"}, {"one\ntwo"}},
        {{"^K", "^F", "^K"}, {"one", "two"}},
        {{"^E", "^K", "^K"}, {"\ntwo"}},
        {{"^U", "2", "^K", "^K"}, {"one\ntwo\nthree"}},
        {{"^N", "^E", "^U", "0", "^K"}, {"two"}},
        {{"^N", "^N", "^E", "^U", "-", "^K"}, {"two\nthree"}},
    };
    for (const auto &c : cases) {
        start();
        norvik_test::load("one\ntwo\nthree");
        int first = kill_ring.current();
        run(c.keys);
        std::vector<std::string> got;
        // Starting one past the slot that was current before the keys and going round the ring
        // lists the slots in the order they were filled. The starting slot itself is looked at
        // last.
        for (int k = 1; k <= NRING; ++k) {
            int i = (first + k) % NRING;
            if (kill_ring.holds_text(i)) got.push_back(slot_text(i));
        }
        // The ring keeps a line break as a carriage return, while the expected texts are written
        // with newlines.
        for (std::string &s : got)
            for (char &ch : s)
                if (ch == '\r') ch = '\n';
        EXPECT_EQ(got, c.slots) << ::testing::PrintToString(c.keys);
    }
}

// The count is checked against the lines available before anything is removed: asking for 3 of 2
// lines fails with both still in place, not after killing what there was.
TEST_F(KillRing, KillingMoreLinesThanThereAreDeletesNothing) {
    norvik_test::load("one\ntwo");
    EXPECT_EQ(killtext(TRUE, 3), FALSE);
    EXPECT_EQ(killtext(TRUE, -1), FALSE);
    EXPECT_EQ(buffer_text(), "one\ntwo");
    gotoeob(FALSE, 1);
    EXPECT_EQ(killtext(TRUE, 1), FALSE);
    EXPECT_EQ(buffer_text(), "one\ntwo");
}

TEST_F(KillRing, YankPopReplacesOnlyTheLastCopy) {
    // Kill "one" backward, move, kill "two": two slots, "two" current.
    const std::vector<std::string> kills = {"^U", "3", "^F", "^U", "0", "^K", "^F", "^K"};
    // After the kills the buffer is a single space with dot behind it. Three yanks give "
    // twotwotwo", and M-Y takes away just the last three bytes before putting in "one". In the
    // third row ^A comes between, so M-Y deletes nothing and inserts "two" at the start.
    struct {
        std::vector<std::string> keys;
        const char *text;
    } cases[] = {
        {{"^U", "3", "^Y", "M-Y"}, " twotwoone"},
        {{"^U", "3", "^Y", "M-Y", "M-Y"}, " twotwotwo"},  // the ring wraps round
        {{"^Y", "^A", "M-Y"}, "two two"},                 // not after a yank: a plain yank
        {{"^Y", "^U", "1", "M-Y"}, " one"},               // an argument cycles by its count
    };
    for (const auto &c : cases) {
        start();
        norvik_test::load("one two");
        std::vector<std::string> keys = kills;
        keys.insert(keys.end(), c.keys.begin(), c.keys.end());
        run(keys);
        EXPECT_EQ(buffer_text(), c.text) << ::testing::PrintToString(c.keys);
    }
}

TEST_F(KillRing, WithYankflagDotStaysAtTheStartOfTheYankedText) {
    struct {
        std::vector<std::string> keys;
        const char *text;
    } cases[] = {
        {{"^F", "^F", "^Y"}, "abnew\nXcd"},
        {{"^F", "^F", "^Y", "M-Y"}, "aboldXcd"},  // removes the text after dot
    };
    // The slot with "old" is filled first and "new\r" becomes current. M-Y must remove the four
    // bytes after dot, line break included, which joins the lines again before "old" goes in.
    for (const auto &c : cases) {
        start();
        norvik_test::load("abXcd");
        for (char ch : std::string("old")) kinsert(0, ch);
        next_kill();
        for (char ch : std::string("new\r")) kinsert(0, ch);
        norvik_test::set_variable("$yankflag", "TRUE");
        run(c.keys);
        EXPECT_EQ(buffer_text(), c.text);
        // Both rows end at offset 2 of the first line, where the yank began, even when the yanked
        // text contains a line break.
        EXPECT_EQ(curwp->w_dotp, lforw(curbp->b_linep));
        EXPECT_EQ(curwp->w_doto, 2);
    }
}

TEST_F(KillRing, CycleRingSkipsEmptySlots) {
    kinsert(0, 'a');
    int a = kill_ring.current();
    EXPECT_EQ(cycle_ring(TRUE, 5), TRUE);
    EXPECT_EQ(kill_ring.current(), a) << "only one slot holds text";
    // Leaves two empty slots between the one holding 'a' and the one that gets 'b'.
    for (int i = 0; i < 3; ++i) next_kill();
    kinsert(0, 'b');
    int b = kill_ring.current();
    EXPECT_EQ(cycle_ring(FALSE, 1), TRUE);
    EXPECT_EQ(kill_ring.current(), b) << "no argument, no motion";
    EXPECT_EQ(cycle_ring(TRUE, 0), TRUE);
    EXPECT_EQ(kill_ring.current(), b);
    EXPECT_EQ(cycle_ring(TRUE, 1), TRUE);
    EXPECT_EQ(kill_ring.current(), a);
    // Steps count filled slots alone: from a, three steps go b, a, b.
    EXPECT_EQ(cycle_ring(TRUE, 3), TRUE);
    EXPECT_EQ(kill_ring.current(), b);
}

TEST_F(KillRing, DeleteKillRingEmptiesEverySlot) {
    for (int i = 0; i < 20; ++i) {
        next_kill();
        kinsert(0, 'x');
    }
    // Emptying the ring must leave the current slot number alone. The ^Y that follows runs on an
    // empty ring and must insert nothing.
    int where = kill_ring.current();
    run({"M-^Y", "^Y"});
    EXPECT_EQ(kill_ring.current(), where);
    for (int i = 0; i < NRING; ++i) {
        EXPECT_FALSE(kill_ring.holds_text(i));
        // An empty slot reports its last chunk as full, so the next forward byte opens a new chunk
        // instead of writing into one that does not exist.
        EXPECT_EQ(kill_ring.used(i), KBLOCK);
        EXPECT_EQ(kill_ring.skipped(i), 0);
    }
    EXPECT_EQ(buffer_text(), "");
    // Yanking from an empty slot is a success with a size of 0, not a failure.
    EXPECT_EQ(yank(FALSE, 1), TRUE);
    EXPECT_EQ(last_size, 0);
}

TEST_F(KillRing, YankIsRefusedInViewMode) {
    // Filling the ring does not touch the buffer, so there is text to yank and the refusal can
    // come from the mode alone.
    kinsert(0, 'x');
    norvik_test::add_modes(MODE_VIEW);
    EXPECT_EQ(yank(FALSE, 1), FALSE);
    EXPECT_STREQ(lastmesg, "[Key illegal in VIEW mode]");
    EXPECT_EQ(buffer_text(), "");
}

TEST_F(KillRing, ReplacingTheLineKillsItsOldText) {
    struct {
        int line;
        const char *value;
        const char *text;
        long dot_line;  // dot ends at the start of this line
    } cases[] = {
        {1, "TWO", "one\nTWO\nthree", 2},
        {2, "THREE", "one\ntwo\nTHREE", 3},  // the last line gains no empty line after it
        {2, "", "one\ntwo\n", 3},
        {0, "a\rb", "a\nb\ntwo\nthree", 2},
    };
    for (const auto &c : cases) {
        start();
        norvik_test::load("one\ntwo\nthree");
        forwline(FALSE, c.line);
        int before = kill_ring.current();
        ASSERT_EQ(putctext(c.value), TRUE);
        EXPECT_EQ(buffer_text(), c.text) << c.value;
        EXPECT_EQ(getlinenum(curbp, curwp->w_dotp), c.dot_line) << c.value;
        EXPECT_EQ(curwp->w_doto, 0);
        // The old text goes into a slot of its own, one further round the ring, and is not added
        // to an earlier kill.
        EXPECT_EQ(kill_ring.current(), (before + 1) % NRING);
    }
}
