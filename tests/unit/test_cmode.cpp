// Help for C source: indentation on a new line, placing "}" and "#", and
// the flash of the matching fence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command/loop.h"
#include "display/redisplay.h"
#include "edit/cmode.h"
#include "edit/editing.h"
#include "edit/motion.h"
#include "fake_terminal.h"
#include "text/columns.h"
#include "text/line.h"
#include "text_helpers.h"

using namespace norvik;
using norvik_test::fake;

namespace {

std::vector<std::string> lines() { return norvik_test::lines_of(curbp); }

class CMode : public ::testing::Test {
protected:
    void TearDown() override { norvik_test::stop_editor(); }

    // Text with dot where "|" is (the bar itself is not inserted).
    void text(const std::string &with_bar) {
        ASSERT_TRUE(norvik_test::start_editor());
        curbp->b_mode |= MODE_CMODE;
        size_t bar = with_bar.find('|');
        ASSERT_EQ(linstr(with_bar.substr(0, bar).c_str()), TRUE);
        // By number: the rest may replace the dot line by a bigger copy.
        long number = getlinenum(curbp, curwp->w_dotp);
        int off = curwp->w_doto;
        ASSERT_EQ(linstr(with_bar.substr(bar + 1).c_str()), TRUE);
        LINE *lp = lforw(curbp->b_linep);
        while (--number > 0) lp = lforw(lp);
        curwp->w_dotp = lp;
        curwp->w_doto = off;
    }
    std::string dot_line() {
        return std::string(reinterpret_cast<const char *>(curwp->w_dotp->l_text), llength(curwp->w_dotp));
    }
};

}  // namespace

TEST_F(CMode, NewLineCopiesTheIndentation) {
    struct {
        const char *before;
        int softtab;
        std::vector<std::string> after;
        int dot;
    } cases[] = {
        {"    if (x) {|", 0, {"    if (x) {", "    \t"}, 5},
        {"    if (x) {  \t|", 0, {"    if (x) {", "    \t"}, 5},  // blanks before dot go
        {"    foo;   |", 0, {"    foo;", "    "}, 4},
        {"    ab|cd", 0, {"    ab", "cd"}, 0},                   // mid-line: no indentation
        {"  x\r|", 0, {"  x", "", "  "}, 2},                     // empty lines are passed over
        {"\t{|", 4, {"\t{", "\t    "}, 5},                      // soft tab stops
        {"|", 0, {""}, 0},
    };
    for (const auto &c : cases) {
        text(c.before);
        tab(FALSE, c.softtab);
        EXPECT_EQ(cinsert(), TRUE) << c.before;
        EXPECT_EQ(lines(), c.after) << c.before;
        EXPECT_EQ(curwp->w_doto, c.dot) << c.before;
    }
}

TEST_F(CMode, ClosingBraceLinesUpWithItsOpeningLine) {
    struct {
        const char *before;
        int n;
        int c;
        const char *line;  // dot's line afterwards
    } cases[] = {
        {"\tif (x) {\r\t\tfoo;\r\t\t|", 1, '}', "\t}"},
        {"int f()\r{\r  x;\r    |", 1, '}', "}"},
        {"{\r  x;\r    |", 1, '}', "}"},  // the partner is the buffer's first character
        {"{\r  {\r  }\r  |", 1, '}', "}"},  // nesting is counted
        {"   {\r\t|", 1, '}', "   }"},       // reached with spaces
        {"            {\r|", 1, '}', "\t    }"},
        {"  f(a,\r|", 1, ')', "  )"},
        {"  x = [\r    |", 2, ']', "  ]]"},
        {"  {\r    x|", 1, '}', "    x}"},  // text before dot: inserted as typed
        {"  x;\r    |", 1, '}', "    }"},   // no partner: inserted as typed
        {"  {\r    |", 3, '}', "  }}}"},
    };
    for (const auto &c : cases) {
        text(c.before);
        EXPECT_EQ(insbrace(c.n, c.c), TRUE) << c.before;
        EXPECT_EQ(dot_line(), c.line) << c.before;
    }
    text("  |");
    EXPECT_EQ(insbrace(1, '>'), FALSE) << "not a closing fence";
}

TEST_F(CMode, PoundGoesToColumnZeroOnABlankLine) {
    struct {
        const char *before;
        const char *line;
    } cases[] = {
        {"    |", "#"}, {"\t  |", "#"}, {"  x|", "  x#"}, {"|abc", "#abc"}, {"  |x", "#x"},
    };
    for (const auto &c : cases) {
        text(c.before);
        EXPECT_EQ(inspound(), TRUE) << c.before;
        EXPECT_EQ(dot_line(), c.line) << c.before;
    }
}

TEST_F(CMode, TypedClosingFencesGoThroughTheCModeRoutines) {
    ASSERT_TRUE(norvik_test::start_editor());
    curbp->b_mode |= MODE_CMODE;
    ASSERT_EQ(linstr("  if (a) {\r\t"), TRUE);
    fake().keys({"}", "#"});
    norvik_test::run_editor();
    EXPECT_EQ(lines(), (std::vector<std::string>{"  if (a) {", "  }#"}));
}

TEST_F(CMode, FenceFlashVisitsAPartnerShownInTheWindow) {
    ASSERT_TRUE(norvik_test::start_editor());
    ASSERT_EQ(linstr("ab(cd\rx)"), TRUE);
    LINE *lp = curwp->w_dotp;
    int off = curwp->w_doto;
    update(TRUE);
    fake().take_output();
    EXPECT_EQ(fmatch(')'), TRUE);
    EXPECT_EQ(curwp->w_dotp, lp);
    EXPECT_EQ(curwp->w_doto, off);
    EXPECT_NE(fake().take_output().find("\x1b[1;3H"), std::string::npos)
        << "the cursor stood on the \"(\" at row 1, column 3";

    // No partner: the cursor never leaves the typed fence.
    ASSERT_TRUE(norvik_test::start_editor());
    ASSERT_EQ(linstr("ab[cd\rx)"), TRUE);
    update(TRUE);
    fake().take_output();
    EXPECT_EQ(fmatch(')'), TRUE);
    EXPECT_EQ(fake().take_output().find("\x1b[1;3H"), std::string::npos);
}
