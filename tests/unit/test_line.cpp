// Line storage and the editing primitives: text, capacity, and above all
// the positions (dot, marks, top line) of every window on every screen.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "command/loop.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/window.h"
#include "edit/editing.h"
#include "fake_terminal.h"
#include "text/buffer.h"
#include "text/kill_ring.h"
#include "text/line.h"
#include "text/line_blocks.h"
#include "text_helpers.h"

using namespace norvik;

namespace {

constexpr int HEADER = -1;  // line index of the header line (end of buffer)

// Positions are compared as a line index from 0 and a byte offset, not as line pointers, because
// an edit may replace a line by a new copy at another address.
struct Pos {
    int line;
    int off;
    bool operator==(const Pos &o) const { return line == o.line && off == o.off; }
};

std::ostream &operator<<(std::ostream &os, const Pos &p) {
    return os << "(" << p.line << "," << p.off << ")";
}

// number is the index into w_markp and w_marko, below MARK_COUNT.
struct Mark {
    int number;
    Pos pos;
};

// What a test sets and checks of one window. Marks not listed are unset.
struct View {
    Pos dot;
    int top;
    std::vector<Mark> marks;
};

// A line given with its capacity; a capacity of -1 means exactly its length.
struct TextLine {
    std::string text;
    int capacity = -1;
};

std::vector<std::string> buffer_lines(BUFFER *bp) { return norvik_test::lines_of(bp); }

// Walks the ring without checking for its end: an index equal to the number of lines arrives at
// the header, and a larger one comes round to the first lines again. In an empty buffer index 0 is
// the header too.
LINE *line_at(BUFFER *bp, int index) {
    if (index == HEADER) return bp->b_linep;
    LINE *lp = lforw(bp->b_linep);
    while (index-- > 0) lp = lforw(lp);
    return lp;
}

// Index of lp in bp's ring, HEADER for the header, -99 when it is not
// there at all (a dangling reference).
int index_of(BUFFER *bp, LINE *lp) {
    // lp is compared but never dereferenced, so a pointer to a line already released can be looked
    // up as well. It yields -99, which equals no expected index.
    if (lp == bp->b_linep) return HEADER;
    int i = 0;
    for (LINE *p = lforw(bp->b_linep); p != bp->b_linep; p = lforw(p), ++i)
        if (p == lp) return i;
    return -99;
}

// Two windows on the buffer "main" on the screen MAIN (w1 current, w2 its
// split partner) and a third on another screen, "TWO".
class LineFixture {
public:
    // The windows belong to the editor; these pointers hold until it is stopped or started again,
    // and start() sets them anew.
    WINDOW *w[3] = {};

    // carved: lines of exactly their length are carved from blocks, the
    // way a file is read.
    bool start(const std::vector<TextLine> &text, bool carved = false) {
        if (!norvik_test::start_editor()) return false;
        if (splitwind(FALSE, 1) != TRUE) return false;
        w[0] = curwp;
        // After the split the list holds two windows, and the current one may be either of them;
        // this picks the other.
        w[1] = wheadp == curwp ? curwp->w_wndp : wheadp;
        SCREEN *two = init_screen("TWO", curbp);
        if (two == nullptr) return false;
        // The new screen's first window shows the same buffer as the two on MAIN, so one edit has
        // three windows to correct.
        w[2] = two->s_first_window;
        for (const TextLine &tl : text) {
            // A line with no spare capacity must be reallocated as soon as it grows, while one
            // with room can be edited in place. The cases choose between the two through this
            // value.
            int cap = tl.capacity < 0 ? (int)tl.text.size() : tl.capacity;
            // A line given with a capacity of its own comes from lalloc() even in the carved run,
            // since a carved line has exactly the size of its text.
            LINE *lp = carved && tl.capacity < 0
                           ? lcarve(reinterpret_cast<const unsigned char *>(tl.text.data()), cap)
                           : lalloc(cap);
            if (lp == nullptr) return false;
            lp->l_used = (int)tl.text.size();
            tl.text.copy(reinterpret_cast<char *>(lp->l_text), tl.text.size());
            // Links the line in just before the header, that is, at the end of the text. The
            // header's l_bp has to change last, because the statement before it still needs it to
            // reach the old last line. Linking by hand keeps the primitives under test out of the
            // setup and leaves the buffer's change flag alone.
            lp->l_fp = curbp->b_linep;
            lp->l_bp = curbp->b_linep->l_bp;
            curbp->b_linep->l_bp->l_fp = lp;
            curbp->b_linep->l_bp = lp;
        }
        return true;
    }

    // Call this once the whole text is linked, since indexes are turned into line pointers here.
    // All marks are cleared first, so a mark left over from earlier cannot pass for one the case
    // has set.
    void place(int i, const View &v) {
        WINDOW *wp = w[i];
        wp->w_dotp = line_at(curbp, v.dot.line);
        wp->w_doto = v.dot.off;
        wp->w_linep = line_at(curbp, v.top);
        for (int m = 0; m < MARK_COUNT; ++m) {
            wp->w_markp[m] = nullptr;
            wp->w_marko[m] = 0;
        }
        for (const Mark &mk : v.marks) {
            wp->w_markp[mk.number] = line_at(curbp, mk.pos.line);
            wp->w_marko[mk.number] = mk.pos.off;
        }
    }

    // Goes through all the marks, not just the listed ones: a mark the view does not name must
    // still be null. Positions are read as indexes, so a reference to a line no longer in the
    // buffer shows up as line -99.
    void check(int i, const View &v, const std::string &what) {
        WINDOW *wp = w[i];
        std::string where = what + ", window " + std::to_string(i + 1);
        EXPECT_EQ((Pos{index_of(curbp, wp->w_dotp), wp->w_doto}), v.dot) << where << " dot";
        EXPECT_EQ(index_of(curbp, wp->w_linep), v.top) << where << " top line";
        for (int m = 0; m < MARK_COUNT; ++m) {
            const Mark *want = nullptr;
            for (const Mark &mk : v.marks)
                if (mk.number == m) want = &mk;
            if (want == nullptr) {
                EXPECT_EQ(wp->w_markp[m], nullptr) << where << " mark " << m << " set";
            } else {
                EXPECT_EQ((Pos{index_of(curbp, wp->w_markp[m]), wp->w_marko[m]}), want->pos)
                    << where << " mark " << m;
            }
        }
    }
};

// The three views are in the order of LineFixture::w. op acts at the dot of the first window,
// which is current; the other two show what the edit does to bystanders.
struct PrimitiveCase {
    const char *name;
    std::vector<TextLine> before_text;
    View before[3];
    std::function<int()> op;
    int status;
    std::vector<std::string> after_text;
    View after[3];
};

// The lines have no spare capacity, so an insertion into one of them has to move it to a new line.
const std::vector<TextLine> T3 = {{"abcdef"}, {"ghij"}, {"klm"}};

// In the first case two bytes go in at offset 2: a mark at 4 moves to 6, but another window's
// position exactly at 2 stays. A line break differs, as a position exactly at the break goes to
// the start of the second part. Deletion pulls positions inside the stretch to its start: with 4
// bytes gone at offset 2, 5 becomes 2, while 7 becomes 3 and 8 becomes 4.
const PrimitiveCase primitive_cases[] = {
    {"insert in the middle, reallocating",
     T3,
     {{{0, 2}, 0, {}}, {{0, 2}, 0, {{0, {0, 4}}, {1, {0, 2}}}}, {{0, 3}, 1, {{3, {0, 1}}}}},
     [] { return linsert(2, 'X'); },
     TRUE,
     {"abXXcdef", "ghij", "klm"},
     {{{0, 4}, 0, {}}, {{0, 2}, 0, {{0, {0, 6}}, {1, {0, 2}}}}, {{0, 5}, 1, {{3, {0, 1}}}}}},
    {"insert in place into spare capacity",
     {{"abcdef", 16}, {"ghij"}},
     {{{0, 6}, 0, {}}, {{0, 6}, 0, {{2, {0, 5}}}}, {{1, 0}, 0, {{0, {0, 6}}}}},
     [] { return linsert(1, 'Z'); },
     TRUE,
     {"abcdefZ", "ghij"},
     {{{0, 7}, 0, {}}, {{0, 6}, 0, {{2, {0, 5}}}}, {{1, 0}, 0, {{0, {0, 6}}}}}},
    {"insert at the end of the buffer adds a last line",
     T3,
     {{{HEADER, 0}, 0, {}}, {{HEADER, 0}, HEADER, {{2, {HEADER, 0}}}}, {{2, 3}, 2, {}}},
     [] { return linsert(1, 'Z'); },
     TRUE,
     {"abcdef", "ghij", "klm", "Z"},
     {{{3, 1}, 0, {}}, {{HEADER, 0}, HEADER, {{2, {HEADER, 0}}}}, {{2, 3}, 2, {}}}},
    {"insert on the header past offset 0 is refused",
     T3,
     {{{HEADER, 1}, 0, {}}, {{0, 0}, 0, {}}, {{0, 0}, 0, {}}},
     [] { return linsert(1, 'Z'); },
     FALSE,
     {"abcdef", "ghij", "klm"},
     {{{HEADER, 1}, 0, {}}, {{0, 0}, 0, {}}, {{0, 0}, 0, {}}}},
    {"line break moves what lies after it to the second part",
     T3,
     {{{0, 3}, 0, {}}, {{0, 1}, 0, {{1, {0, 5}}, {4, {0, 3}}}}, {{0, 3}, 0, {{0, {1, 2}}}}},
     [] { return lnewline(); },
     TRUE,
     {"abc", "def", "ghij", "klm"},
     {{{1, 0}, 0, {}}, {{0, 1}, 0, {{1, {1, 2}}, {4, {1, 0}}}}, {{1, 0}, 0, {{0, {2, 2}}}}}},
    {"line break at the end of the buffer adds an empty last line",
     T3,
     {{{HEADER, 0}, HEADER, {}}, {{2, 1}, 2, {}}, {{HEADER, 0}, 0, {}}},
     [] { return lnewline(); },
     TRUE,
     {"abcdef", "ghij", "klm", ""},
     {{{HEADER, 0}, 3, {}}, {{2, 1}, 2, {}}, {{HEADER, 0}, 0, {}}}},
    {"forward delete inside a line",
     T3,
     {{{1, 1}, 0, {}}, {{1, 2}, 0, {{0, {1, 4}}, {1, {1, 0}}}}, {{1, 3}, 1, {{5, {1, 1}}}}},
     [] { return ldelete(2, FALSE); },
     TRUE,
     {"abcdef", "gj", "klm"},
     {{{1, 1}, 0, {}}, {{1, 1}, 0, {{0, {1, 2}}, {1, {1, 0}}}}, {{1, 1}, 1, {{5, {1, 1}}}}}},
    {"a dot inside the deleted stretch ends at its start",
     {{"abcdefgh"}},
     {{{0, 2}, 0, {}}, {{0, 8}, 0, {}}, {{0, 5}, 0, {{1, {0, 4}}, {2, {0, 7}}, {3, {0, 1}}}}},
     [] { return ldelete(4, FALSE); },
     TRUE,
     {"abgh"},
     {{{0, 2}, 0, {}}, {{0, 4}, 0, {}}, {{0, 2}, 0, {{1, {0, 2}}, {2, {0, 3}}, {3, {0, 1}}}}}},
    {"forward delete across a line end joins in place",
     {{"ab", 8}, {"cd"}, {"ef"}},
     {{{0, 2}, 0, {}}, {{1, 1}, 1, {{0, {1, 2}}}}, {{2, 0}, 1, {{7, {0, 1}}}}},
     [] { return ldelete(1, FALSE); },
     TRUE,
     {"abcd", "ef"},
     {{{0, 2}, 0, {}}, {{0, 3}, 0, {{0, {0, 4}}}}, {{1, 0}, 0, {{7, {0, 1}}}}}},
    {"forward delete across a line end joins into a new line",
     {{"ab"}, {"cd"}, {"ef"}},
     {{{0, 2}, 1, {}}, {{1, 1}, 1, {{0, {1, 2}}}}, {{2, 0}, 0, {{7, {0, 1}}}}},
     [] { return ldelete(1, FALSE); },
     TRUE,
     {"abcd", "ef"},
     {{{0, 2}, 0, {}}, {{0, 3}, 0, {{0, {0, 4}}}}, {{1, 0}, 0, {{7, {0, 1}}}}}},
    {"backward delete across a line end",
     T3,
     {{{1, 1}, 0, {}}, {{1, 3}, 0, {{2, {0, 6}}}}, {{0, 5}, 1, {{6, {1, 0}}}}},
     [] { return ldelete(-3, FALSE); },
     TRUE,
     {"abcdehij", "klm"},
     {{{0, 5}, 0, {}}, {{0, 7}, 0, {{2, {0, 5}}}}, {{0, 5}, 0, {{6, {0, 5}}}}}},
    {"deleting at the end of an empty last line removes it",
     {{"abc"}, {""}},
     {{{1, 0}, 0, {}}, {{1, 0}, 1, {{0, {1, 0}}}}, {{0, 2}, 1, {}}},
     [] { return ldelete(1, FALSE); },
     TRUE,
     {"abc"},
     {{{HEADER, 0}, 0, {}}, {{HEADER, 0}, HEADER, {{0, {HEADER, 0}}}}, {{0, 2}, HEADER, {}}}},
    {"deleting at the end of a non-empty last line deletes nothing",
     {{"abc"}},
     {{{0, 3}, 0, {}}, {{0, 3}, 0, {{0, {0, 2}}}}, {{0, 1}, 0, {}}},
     [] { return ldelete(2, FALSE); },
     TRUE,
     {"abc"},
     {{{0, 3}, 0, {}}, {{0, 3}, 0, {{0, {0, 2}}}}, {{0, 1}, 0, {}}}},
    {"forward delete running into the end keeps what it deleted",
     {{"ab"}},
     {{{0, 0}, 0, {}}, {{0, 1}, 0, {{3, {0, 2}}}}, {{0, 2}, 0, {}}},
     [] { return ldelete(5, FALSE); },
     FALSE,
     {},
     {{{HEADER, 0}, HEADER, {}}, {{HEADER, 0}, HEADER, {{3, {HEADER, 0}}}}, {{HEADER, 0}, HEADER, {}}}},
    {"backward delete at the start of the buffer fails",
     T3,
     {{{0, 0}, 0, {}}, {{0, 1}, 0, {}}, {{0, 0}, 0, {}}},
     [] { return ldelete(-1, FALSE); },
     FALSE,
     {"abcdef", "ghij", "klm"},
     {{{0, 0}, 0, {}}, {{0, 1}, 0, {}}, {{0, 0}, 0, {}}}},
    {"overwriting a string with a line break in it",
     T3,
     {{{0, 1}, 0, {}}, {{0, 4}, 0, {}}, {{0, 1}, 0, {{0, {0, 6}}}}},
     [] { return lover("x\ry"); },
     TRUE,
     {"ax", "ydef", "ghij", "klm"},
     {{{1, 1}, 0, {}}, {{1, 2}, 0, {}}, {{0, 1}, 0, {{0, {1, 4}}}}}},
    {"replacing the dot line",
     T3,
     {{{1, 2}, 0, {}}, {{1, 3}, 0, {{0, {2, 1}}}}, {{0, 1}, 1, {}}},
     [] { return putctext("XY"); },
     TRUE,
     {"abcdef", "XY", "klm"},
     {{{1, 0}, 0, {}}, {{1, 0}, 0, {{0, {2, 1}}}}, {{0, 1}, 1, {}}}},
};

class Lines : public norvik_test::EditorTest {
protected:
    LineFixture fx;
};

}  // namespace

TEST_F(Lines, PrimitivesKeepEveryWindowOnEveryScreenValid) {
    // The same on lines carved from blocks (as read from a file): those
    // that grow move out, and their blocks go when the editor stops.
    for (bool carved : {false, true}) {
        // The table runs once with lalloc() lines and once with carved ones, against the same
        // expectations, because where a line is stored must not change what an edit does.
        for (const PrimitiveCase &c : primitive_cases) {
            std::string name = std::string(c.name) + (carved ? " (carved lines)" : "");
            int blocks = line_blocks();  // other tests' lines may hold some
            ASSERT_TRUE(fx.start(c.before_text, carved)) << name;
            // The views are set after start() because the editor is started afresh for each case,
            // with new windows and lines.
            for (int i = 0; i < 3; ++i) fx.place(i, c.before[i]);
            EXPECT_EQ(c.op(), c.status) << name;
            EXPECT_EQ(buffer_lines(curbp), c.after_text) << name;
            for (int i = 0; i < 3; ++i) fx.check(i, c.after[i], name);
            norvik_test::stop_editor();
            // Compared with the count taken before the start, so a line that was moved out but not
            // released would show here as a block left behind.
            EXPECT_EQ(line_blocks(), blocks) << name;
        }
    }
}

TEST(LineBlocks, ABlockGoesWhenItsLastLineIsReleasedInAnyOrder) {
    // Enough lines of assorted lengths (empty and too long for a block
    // among them) to fill several blocks; released odd ones first, then
    // the rest from the end.
    int base = line_blocks();  // what lines alive elsewhere hold
    std::vector<LINE *> lines;
    std::string text(20000, 'x');
    for (int i = 0; i < 150000; ++i) {
        int len = i % 1000 == 999 ? 20000 : i % 97;
        LINE *lp = lcarve(reinterpret_cast<const unsigned char *>(text.data()), len);
        ASSERT_NE(lp, nullptr);
        ASSERT_EQ(llength(lp), len);
        // A carved line has no spare room: its capacity is its length, even when that is 0.
        ASSERT_EQ(lp->l_size, len);
        lines.push_back(lp);
    }
    int most = line_blocks();
    EXPECT_GT(most - base, 3);
    // The long lines all have odd indexes (999, 1999 and so on), so they go in this pass as well.
    for (size_t i = 1; i < lines.size(); i += 2) lrelease(lines[i]);
    // The even lines left over keep every block in use. The count not falling also shows that the
    // long lines just released were not counted as blocks.
    EXPECT_EQ(line_blocks(), most);
    // A line carved now still gets a place, in a block still live or a new one.
    LINE *late = lcarve(reinterpret_cast<const unsigned char *>("late"), 4);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(late->l_text), 4), "late");
    // The test comes before the decrement, so the unsigned index runs down to 0 and the loop ends
    // without using a wrapped value.
    for (size_t i = lines.size(); i-- > 0;)
        if (i % 2 == 0) lrelease(lines[i]);
    // Only the late line is left, and it can hold at most one block.
    EXPECT_LE(line_blocks(), base + 1);
    lrelease(late);
    EXPECT_EQ(line_blocks(), base);
}

TEST(LineBlocks, BlocksPreparedAheadHoldEveryLineApart) {
    // Carving announced ahead, as a large file is read: the later blocks
    // come ready from the helper thread. Every line keeps its own text
    // (a block handed out twice, or one still being written to, would
    // mix them), and all the blocks go with the lines.
    int base = line_blocks();
    std::vector<LINE *> lines;
    const int count = 400000;  // about 16 MiB of lines
    long long left = 0;
    // Adds up the lengths used below, 13 to 53 bytes a line, so that the amount announced is
    // exactly what will be carved.
    for (int i = 0; i < count; ++i) left += 13 + i % 41;
    char text[64];
    for (int i = 0; i < count; ++i) {
        int len = 13 + i % 41;
        // Twelve digits and 40 letters make 52 characters. The longest lines, of 53 bytes,
        // therefore include the terminating NUL, and the check below compares that byte too.
        std::snprintf(text, sizeof text, "%012d%s", i, std::string(40, 'a' + i % 26).c_str());
        // Announced again every 100 lines with the bytes still to come, so the figure shrinks as
        // the carving goes on.
        if (i % 100 == 0) lcarve_ahead(left);
        LINE *lp = lcarve(reinterpret_cast<const unsigned char *>(text), len);
        ASSERT_NE(lp, nullptr);
        lines.push_back(lp);
        left -= len;
    }
    EXPECT_GT(line_blocks() - base, 4);
    // The texts are built a second time and compared after all the carving is done. Checking each
    // line as it was carved would miss one overwritten by a later line.
    for (int i = 0; i < count; ++i) {
        std::snprintf(text, sizeof text, "%012d%s", i, std::string(40, 'a' + i % 26).c_str());
        ASSERT_EQ(std::string(reinterpret_cast<char *>(lines[(size_t)i]->l_text), (size_t)llength(lines[(size_t)i])),
                  std::string(text, (size_t)(13 + i % 41)))
            << "line " << i;
    }
    // The lines are not in any buffer, so the test has to release them itself.
    for (LINE *lp : lines) lrelease(lp);
    EXPECT_EQ(line_blocks(), base);
}

TEST_F(Lines, CapacityGrowsInStepsOfSixteen) {
    ASSERT_TRUE(fx.start({}));
    // Dot is at the end of an empty buffer, so this insertion creates the line; its pointer can be
    // taken only afterwards.
    ASSERT_EQ(linsert(1, 'a'), TRUE);
    LINE *lp = curwp->w_dotp;
    EXPECT_EQ(lp->l_size, 16);
    EXPECT_EQ(lp->l_used, 1);
    for (int i = 0; i < 15; ++i) ASSERT_EQ(linsert(1, 'b'), TRUE);
    EXPECT_EQ(curwp->w_dotp, lp) << "the 16th byte fits without a copy";
    // The 17th byte does not fit into 16, and the new capacity is the next multiple, 32.
    ASSERT_EQ(linsert(1, 'c'), TRUE);
    EXPECT_EQ(curwp->w_dotp->l_size, 32);
    EXPECT_EQ(curwp->w_dotp->l_used, 17);
    // A multiple of 16 is not rounded further.
    lp = curwp->w_dotp;
    // Away from the end of the line, so the insertion has to shift the tail. With 17 bytes in use,
    // 15 more make exactly 32 and still fit; the next 16 bring it to 48.
    curwp->w_doto = 3;
    ASSERT_EQ(linsert(15, 'd'), TRUE);
    EXPECT_EQ(curwp->w_dotp, lp) << "middle insertion into spare room stays in place";
    ASSERT_EQ(linsert(16, 'e'), TRUE);
    EXPECT_EQ(curwp->w_dotp->l_size, 48);
    // Breaking a line gives the first part exactly its length; the rest
    // keeps the old capacity.
    curwp->w_doto = 5;
    ASSERT_EQ(lnewline(), TRUE);
    // Dot has moved on to the second part, so the first part is the line before it: 5 bytes with
    // no room to spare. The other 43 bytes stay in a line of capacity 48.
    EXPECT_EQ(lback(curwp->w_dotp)->l_size, 5);
    EXPECT_EQ(curwp->w_dotp->l_size, 48);
}

TEST_F(Lines, AMegabyteLineSurvivesInsertionJoiningAndDeletion) {
    ASSERT_TRUE(fx.start({}));
    const int mb = 1 << 20;
    ASSERT_EQ(linsert(mb, 'a'), TRUE);
    ASSERT_EQ(lnewline(), TRUE);
    ASSERT_EQ(linsert(mb, 'b'), TRUE);
    std::vector<std::string> lines = buffer_lines(curbp);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(mb, 'a'));
    EXPECT_EQ(lines[1], std::string(mb, 'b'));

    // One byte into the middle of the first line; another window's mark
    // far along that line moves with its text.
    LINE *first = lforw(curbp->b_linep);
    // The mark sits on the last byte of the line, behind the place of the insertion, so it has to
    // move from mb - 1 to mb.
    fx.w[2]->w_markp[0] = first;
    fx.w[2]->w_marko[0] = mb - 1;
    curwp->w_dotp = first;
    curwp->w_doto = mb / 2;
    ASSERT_EQ(linsert(1, 'X'), TRUE);
    EXPECT_EQ(fx.w[2]->w_marko[0], mb);
    // The line is read through dot and not through first: it was full after the line break, so the
    // insertion had to put the text into a new line.
    EXPECT_EQ(curwp->w_dotp->l_used, mb + 1);

    // Join the two lines: 2 MB and a byte in one line.
    curwp->w_doto = mb + 1;
    // Dot stands at the end of the first line, so the one character deleted is the line end. The
    // mark at mb lies in the first part and keeps its offset.
    ASSERT_EQ(ldelete(1, FALSE), TRUE);
    lines = buffer_lines(curbp);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].size(), (size_t)(2 * mb + 1));
    EXPECT_EQ(lines[0], std::string(mb / 2, 'a') + "X" + std::string(mb / 2, 'a') + std::string(mb, 'b'));
    EXPECT_EQ(fx.w[2]->w_marko[0], mb);

    // Kill the first megabyte and a byte backward from the join; the ring
    // holds all of it in text order.
    next_kill();
    // Deletes from dot at mb + 1 back to offset 0. The mark at mb lies within that stretch and
    // ends at its start, 0.
    ASSERT_EQ(ldelete(-(mb + 1), TRUE), TRUE);
    EXPECT_EQ(buffer_lines(curbp), std::vector<std::string>{std::string(mb, 'b')});
    EXPECT_EQ(curwp->w_doto, 0);
    EXPECT_EQ(fx.w[2]->w_marko[0], 0);
    EXPECT_EQ(norvik_test::slot_text(kill_ring.current()), std::string(mb / 2, 'a') + "X" + std::string(mb / 2, 'a'));

    // Takes the bytes but not the line end, so an empty line remains rather than an empty buffer.
    ASSERT_EQ(ldelete(mb, FALSE), TRUE);
    EXPECT_EQ(buffer_lines(curbp), std::vector<std::string>{""});
}

TEST_F(Lines, OverwriteSparesTabsExceptAtTheirLastColumn) {
    // In "a\tb" the tab begins at column 1 and reaches to column 7, so x goes in before it. After
    // seven digits the tab covers column 7 alone and is replaced. At the end of a line there is
    // nothing to overwrite and the character is added.
    struct {
        const char *text;
        int dot;
        const char *after;
    } cases[] = {
        {"abc", 1, "axc"},
        {"a\tb", 1, "ax\tb"},
        {"1234567\tb", 7, "1234567xb"},
        {"abc", 3, "abcx"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(fx.start({{c.text}}));
        curwp->w_dotp = lforw(curbp->b_linep);
        curwp->w_doto = c.dot;
        EXPECT_EQ(lowrite('x'), TRUE);
        EXPECT_EQ(buffer_lines(curbp), std::vector<std::string>{c.after}) << c.text;
    }
}

TEST_F(Lines, ViewModeRefusesEveryChange) {
    // The string primitives report their own failure over the refusal.
    const struct {
        std::function<int()> op;
        const char *message;
    } cases[] = {
        {[] { return linsert(1, 'x'); }, "[Key illegal in VIEW mode]"},
        {[] { return lnewline(); }, "[Key illegal in VIEW mode]"},
        {[] { return ldelete(1, FALSE); }, "[Key illegal in VIEW mode]"},
        {[] { return ldelete(-1, FALSE); }, "[Key illegal in VIEW mode]"},
        {[] { return ldelnewline(); }, "[Key illegal in VIEW mode]"},
        {[] { return lowrite('x'); }, "[Key illegal in VIEW mode]"},
        {[] { return linstr("x"); }, "%Can not insert string"},
        {[] { return lover("x"); }, "%Out of memory while overwriting"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(fx.start(T3));
        // Set after start(), which builds the text by linking lines directly.
        norvik_test::add_modes(MODE_VIEW);
        curwp->w_dotp = lforw(curbp->b_linep);
        // The end of "abcdef": here every operation in the table would have something to change, a
        // join for ldelete(1) and the loss of the f for ldelete(-1).
        curwp->w_doto = 6;
        int beeps = norvik_test::fake().beeps;
        EXPECT_EQ(c.op(), FALSE) << c.message;
        EXPECT_STREQ(lastmesg, c.message);
        // One beep for each refusal, also where a second message replaces the first.
        EXPECT_EQ(norvik_test::fake().beeps, beeps + 1) << c.message;
        EXPECT_EQ(buffer_lines(curbp), (std::vector<std::string>{"abcdef", "ghij", "klm"}));
        EXPECT_EQ(curbp->b_flag & BUF_CHANGED, 0);
    }
}

TEST_F(Lines, ChangeFlagsDependOnTheWindowsShowingTheBuffer) {
    // Uses the plain start, because LineFixture would put three windows on the buffer, and the
    // first half needs exactly one.
    ASSERT_TRUE(norvik_test::start_editor());
    ASSERT_EQ(linsert(1, 'a'), TRUE);
    curwp->w_flag = 0;
    lchange(WIN_EDIT);
    EXPECT_EQ(curwp->w_flag, WIN_EDIT) << "one window, already changed";
    // With BUF_CHANGED cleared the next change is a first change again. That one sets the flag and
    // adds WIN_MODE to the requested WIN_EDIT.
    curbp->b_flag &= ~BUF_CHANGED;
    curwp->w_flag = 0;
    lchange(WIN_EDIT);
    EXPECT_EQ(curwp->w_flag, WIN_EDIT | WIN_MODE);
    EXPECT_NE(curbp->b_flag & BUF_CHANGED, 0);

    // With a second window (here on another screen) both redraw fully.
    SCREEN *two = init_screen("TWO", curbp);
    ASSERT_NE(two, nullptr);
    curwp->w_flag = two->s_first_window->w_flag = 0;
    lchange(WIN_EDIT);
    // WIN_HARD takes the place of the WIN_EDIT passed in, in both windows and not just in the one
    // being edited.
    EXPECT_EQ(curwp->w_flag, WIN_HARD);
    EXPECT_EQ(two->s_first_window->w_flag, WIN_HARD);
}

TEST_F(Lines, MessagesOfTheFailurePaths) {
    ASSERT_TRUE(fx.start(T3));
    // The header has no text, so offset 0 is the one valid position on it. Offset 1 is an
    // impossible dot, used here to make linsert() fail.
    curwp->w_dotp = curbp->b_linep;
    curwp->w_doto = 1;
    EXPECT_EQ(linsert(1, 'x'), FALSE);
    EXPECT_STREQ(lastmesg, "bug: linsert");
    EXPECT_EQ(linstr("x"), FALSE);
    EXPECT_STREQ(lastmesg, "%Can not insert string");
    EXPECT_EQ(lover("x"), FALSE);
    EXPECT_STREQ(lastmesg, "%Out of memory while overwriting");
    // Back to a valid dot, so the results that follow depend on the arguments alone: a null string
    // or a count of 0 succeeds without effect, a negative count fails, and no line is added.
    curwp->w_doto = 0;
    EXPECT_EQ(linstr(nullptr), TRUE);
    EXPECT_EQ(lover(nullptr), TRUE);
    EXPECT_EQ(linsert(0, 'x'), TRUE);
    EXPECT_EQ(linsert(-1, 'x'), FALSE);
    EXPECT_EQ(buffer_lines(curbp), (std::vector<std::string>{"abcdef", "ghij", "klm"}));
}

TEST_F(Lines, InsertSpaceLeavesDotBeforeTheSpaces) {
    ASSERT_TRUE(fx.start({{"ab"}}));
    curwp->w_dotp = lforw(curbp->b_linep);
    curwp->w_doto = 1;
    EXPECT_EQ(insspace(TRUE, 3), TRUE);
    EXPECT_EQ(buffer_lines(curbp), std::vector<std::string>{"a   b"});
    // linsert() would have left dot behind the inserted bytes, at 4.
    EXPECT_EQ(curwp->w_doto, 1);
    EXPECT_EQ(insspace(TRUE, -1), FALSE);
}

TEST_F(Lines, LineTextIsCutTo127Bytes) {
    ASSERT_TRUE(fx.start({{std::string(200, 'q')}, {"short"}}));
    curwp->w_dotp = lforw(curbp->b_linep);
    EXPECT_EQ(std::string(getctext()), std::string(127, 'q'));
    // Reading a short line straight after the long one shows that nothing of the earlier text is
    // left at its end.
    curwp->w_dotp = lforw(curwp->w_dotp);
    EXPECT_STREQ(getctext(), "short");
}

TEST_F(Lines, AddlineFillsAListBufferWithoutMarkingIt) {
    ASSERT_TRUE(norvik_test::start_editor());
    BUFFER *bp = bfind("[list]", TRUE, BUF_INVISIBLE);
    ASSERT_NE(bp, nullptr);
    // The commands refuse to change a buffer in this mode; addline() must fill it all the same.
    bp->b_mode |= MODE_VIEW;
    EXPECT_EQ(addline(bp, "one"), TRUE);
    EXPECT_EQ(addline(bp, ""), TRUE);
    EXPECT_EQ(addline(bp, "three"), TRUE);
    EXPECT_EQ(buffer_lines(bp), (std::vector<std::string>{"one", "", "three"}));
    // Dot is on the first line although further lines were added after it.
    EXPECT_EQ(bp->b_dotp, lforw(bp->b_linep)) << "a list is shown from its first line";
    EXPECT_EQ(bp->b_flag & BUF_CHANGED, 0);
}

TEST_F(Lines, FreeingALineMovesTheSavedPositionsOfUndisplayedBuffers) {
    ASSERT_TRUE(norvik_test::start_editor());
    BUFFER *bp = bfind("aside", TRUE, 0);
    ASSERT_NE(bp, nullptr);
    for (const char *t : {"a", "b", "c"}) ASSERT_EQ(addline(bp, t), TRUE);
    LINE *b = lforw(lforw(bp->b_linep));
    LINE *c = lforw(b);
    // No window shows this buffer, so its dot and marks are the ones stored in the BUFFER itself.
    // They are set by hand, with offsets of 1 so that a reset to 0 can be seen.
    bp->b_dotp = b;
    bp->b_doto = 1;
    bp->b_markp[2] = b;
    bp->b_marko[2] = 1;
    bp->b_markp[3] = c;
    bp->b_marko[3] = 1;
    // What pointed at b moves to the start of the next line, so offset 1 becomes 0. The mark
    // already on c keeps its offset of 1.
    lfree(b);
    EXPECT_EQ(buffer_lines(bp), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(bp->b_dotp, c);
    EXPECT_EQ(bp->b_doto, 0);
    EXPECT_EQ(bp->b_markp[2], c);
    EXPECT_EQ(bp->b_marko[2], 0);
    EXPECT_EQ(bp->b_markp[3], c);
    EXPECT_EQ(bp->b_marko[3], 1);
}

TEST_F(Lines, EditingFromTheSecondScreenMovesTheWindowsOfTheFirst) {
    ASSERT_TRUE(fx.start(T3));
    SCREEN *two = first_screen->s_next_screen;
    // Makes the third window current, so the edits below start from screen TWO while the windows
    // of MAIN are not on the selected screen.
    ASSERT_EQ(select_screen(two, FALSE), TRUE);
    ASSERT_EQ(curwp, fx.w[2]);
    fx.place(0, {{1, 2}, 1, {{0, {1, 3}}}});
    fx.place(1, {{1, 4}, 2, {{8, {1, 1}}}});
    fx.place(2, {{1, 2}, 0, {}});
    ASSERT_EQ(linsert(1, '-'), TRUE);
    ASSERT_EQ(lnewline(), TRUE);
    EXPECT_EQ(buffer_lines(curbp), (std::vector<std::string>{"abcdef", "gh-", "ij", "klm"}));
    fx.check(0, {{1, 2}, 1, {{0, {2, 1}}}}, "from screen TWO");
    fx.check(1, {{2, 2}, 3, {{8, {1, 1}}}}, "from screen TWO");
    fx.check(2, {{2, 0}, 0, {}}, "from screen TWO");
}
