// Display columns of dot and of offsets, moving dot to a column, and
// line numbers.
#include <gtest/gtest.h>

#include "command/loop.h"
#include "edit/motion.h"
#include "fake_terminal.h"
#include "text_helpers.h"
#include "text/columns.h"
#include "text/line.h"

using namespace norvik;

namespace {

// Checks how byte offsets in a line map to display columns and back, and how lines are numbered.
// The column tests load a single line, place dot by writing w_doto or through setccol(), and
// compare the results with columns worked out by hand. Tabs stop at every 8 columns unless a test
// sets $hardtab.
class Columns : public norvik_test::EditorTest {
protected:
    // A fresh editor on one line of text.
    void line(const char *text) { fresh(std::string(text) + "\n"); }
};

}  // namespace

TEST_F(Columns, ColumnOfDotAndOfAnOffset) {
    struct {
        const char *text;
        int off;
        int col, blank_col;
    } cases[] = {
        {"a\tb", 0, 0, 0},     {"a\tb", 1, 1, 0},       {"a\tb", 2, 8, 0},
        {"a\tb", 3, 9, 0},     {"\x01\x7F" "a", 2, 4, 0}, {"\xE9\xFF", 2, 2, 0},
        {"  \t x", 5, 10, 9},  {"  \t x", 3, 8, 8},     {"        \tz", 9, 16, 16},
    };
    for (const auto &c : cases) {
        line(c.text);
        curwp->w_doto = c.off;
        EXPECT_EQ(getccol(FALSE), c.col) << c.text << " at " << c.off;
        // With TRUE the count ends at the first character that is neither space nor tab: in "  \t
        // x" the x stands at column 9, so dot behind it gives 9, not 10.
        EXPECT_EQ(getccol(TRUE), c.blank_col) << c.text << " at " << c.off;
        EXPECT_EQ(findcol(curwp->w_dotp, c.off), c.col);
    }
    line("a\tb");
    norvik_test::set_variable("$hardtab", "4");
    curwp->w_doto = 3;
    EXPECT_EQ(getccol(FALSE), 5);
    EXPECT_EQ(findcol(curwp->w_dotp, 99), 5) << "an offset past the end counts the whole line";
}

TEST_F(Columns, DotToAColumn) {
    struct {
        int pos;
        int off;
        int status;
    } cases[] = {
        {0, 0, TRUE}, {1, 1, TRUE}, {5, 2, TRUE},  // past the tab that spans column 5
        {8, 2, TRUE}, {9, 3, TRUE}, {10, 4, TRUE}, {11, 4, FALSE},
    };
    for (const auto &c : cases) {
        line("a\tbc");
        // A column past the end fails yet still moves dot: "a\tbc" is 10 columns wide, so 11 gives
        // FALSE with dot at offset 4.
        EXPECT_EQ(setccol(c.pos), c.status) << c.pos;
        EXPECT_EQ(curwp->w_doto, c.off) << c.pos;
    }
}

TEST_F(Columns, LineNumbersCountFromTheFirstLine) {
    norvik_test::load("one\ntwo\nthree|\n");
    LINE *first = lforw(curbp->b_linep);
    EXPECT_EQ(getlinenum(curbp, first), 1);
    EXPECT_EQ(getlinenum(curbp, lforw(lforw(first))), 3);
    // The header line counts as one past the last line, hence 4 here and 1 in an empty buffer.
    EXPECT_EQ(getlinenum(curbp, curbp->b_linep), 4);
    fresh("");
    EXPECT_EQ(getlinenum(curbp, curbp->b_linep), 1);
}
