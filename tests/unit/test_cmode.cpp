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
#include "macro/exec.h"
#include "text/columns.h"
#include "text/line.h"
#include "text_helpers.h"

using namespace norvik;
using norvik_test::fake;

namespace {

std::vector<std::string> lines() { return norvik_test::lines_of(curbp); }

class CMode : public norvik_test::EditorTest {
protected:
    // A fresh editor in C mode on marked (as load() takes it).
    void text(const std::string &marked) {
        fresh(marked);
        ASSERT_EQ(docmd("add-mode cmode"), TRUE);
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
        {"    if (x) {|\n", 0, {"    if (x) {", "    \t"}, 5},
        {"    if (x) {  \t|\n", 0, {"    if (x) {", "    \t"}, 5},  // blanks before dot go
        {"    foo;   |\n", 0, {"    foo;", "    "}, 4},
        {"    ab|cd\n", 0, {"    ab", "cd"}, 0},                   // mid-line: no indentation
        {"  x\n|\n", 0, {"  x", "", "  "}, 2},                     // empty lines are passed over
        {"\t{|\n", 4, {"\t{", "\t    "}, 5},                      // soft tab stops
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
        {"\tif (x) {\n\t\tfoo;\n\t\t|\n", 1, '}', "\t}"},
        {"int f()\n{\n  x;\n    |\n", 1, '}', "}"},
        {"{\n  x;\n    |\n", 1, '}', "}"},  // the partner is the buffer's first character
        {"{\n  {\n  }\n  |\n", 1, '}', "}"},  // nesting is counted
        {"   {\n\t|\n", 1, '}', "   }"},       // reached with spaces
        {"            {\n|\n", 1, '}', "\t    }"},
        {"  f(a,\n|\n", 1, ')', "  )"},
        {"  x = [\n    |\n", 2, ']', "  ]]"},
        {"  {\n    x|\n", 1, '}', "    x}"},  // text before dot: inserted as typed
        {"  x;\n    |\n", 1, '}', "    }"},   // no partner: inserted as typed
        {"  {\n    |\n", 3, '}', "  }}}"},
    };
    for (const auto &c : cases) {
        text(c.before);
        EXPECT_EQ(insbrace(c.n, c.c), TRUE) << c.before;
        EXPECT_EQ(dot_line(), c.line) << c.before;
    }
    text("  |\n");
    EXPECT_EQ(insbrace(1, '>'), FALSE) << "not a closing fence";
}

TEST_F(CMode, PoundGoesToColumnZeroOnABlankLine) {
    struct {
        const char *before;
        const char *line;
    } cases[] = {
        {"    |\n", "#"}, {"\t  |\n", "#"}, {"  x|\n", "  x#"}, {"|abc\n", "#abc"}, {"  |x\n", "#x"},
    };
    for (const auto &c : cases) {
        text(c.before);
        EXPECT_EQ(inspound(), TRUE) << c.before;
        EXPECT_EQ(dot_line(), c.line) << c.before;
    }
}

TEST_F(CMode, TypedClosingFencesGoThroughTheCModeRoutines) {
    text("  if (a) {\n\t|\n");
    fake().keys({"}", "#"});
    norvik_test::run_editor();
    EXPECT_EQ(lines(), (std::vector<std::string>{"  if (a) {", "  }#"}));
}

TEST_F(CMode, FenceFlashVisitsAPartnerShownInTheWindow) {
    norvik_test::load("ab(cd\nx)|\n");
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
    fresh("ab[cd\nx)|\n");
    update(TRUE);
    fake().take_output();
    EXPECT_EQ(fmatch(')'), TRUE);
    EXPECT_EQ(fake().take_output().find("\x1b[1;3H"), std::string::npos);
}
