// The word test and wrapping the word before dot at the fill column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command/loop.h"
#include "edit/motion.h"
#include "edit/word.h"
#include "fake_terminal.h"
#include "macro/vars.h"
#include "text/line.h"
#include "text_helpers.h"

using namespace norvik;
using norvik_test::fake;

namespace {

std::vector<std::string> lines() { return norvik_test::lines_of(curbp); }

class Words : public norvik_test::EditorTest {};

}  // namespace

TEST_F(Words, WordCharactersByDefaultAndByList) {
    ASSERT_EQ(linstr("aZ9_\xE9-. \xFF"), TRUE);
    const bool by_default[] = {true, true, true, true, true, false, false, false, false, false};
    gotobol(FALSE, 1);
    for (bool want : by_default) {
        EXPECT_EQ(inword() == TRUE, want) << "offset " << curwp->w_doto;
        ++curwp->w_doto;
    }
    // A list of the lower-case letters only: digits and capitals end words.
    setwlist("abcdefghijklmnopqrstuvwxyz-");  // what "$wchars" is set through
    const bool by_list[] = {true, false, false, false, false, true, false, false, false, false};
    gotobol(FALSE, 1);
    for (bool want : by_list) {
        EXPECT_EQ(inword() == TRUE, want) << "offset " << curwp->w_doto;
        ++curwp->w_doto;
    }
    word_reset();
    gotobol(FALSE, 1);
    EXPECT_EQ(inword(), TRUE);
    curwp->w_doto = 5;
    EXPECT_EQ(inword(), FALSE);
}

TEST_F(Words, TypingASpacePastTheFillColumnWrapsTheWord) {
    struct {
        const char *typed;
        std::vector<std::string> after;
        int dot;
    } cases[] = {
        {"aaaa bbbb cccc ", {"aaaa bbbb", "cccc "}, 5},
        {"aaaa  bbbbbbb ", {"aaaa ", "bbbbbbb "}, 8},  // only one blank goes
        {"abcdefghijkl ", {"abcdefghijkl", " "}, 1},    // one word from the start stays
        {"aaaa bbbb", {"aaaa bbbb"}, 9},
    };
    for (const auto &c : cases) {
        start();
        norvik_test::add_modes(MODE_WRAP);
        norvik_test::set_variable("$fillcol", "10");
        fake().keys({c.typed});
        norvik_test::run_editor();
        EXPECT_EQ(lines(), c.after) << c.typed;
        EXPECT_EQ(curwp->w_doto, c.dot) << c.typed;
    }
}

TEST_F(Words, WrapWordDirectly) {
    struct {
        const char *text;
        int dot;
        int status;
        std::vector<std::string> after;
        int after_dot;
    } cases[] = {
        {"one two", 7, TRUE, {"one", "two"}, 3},
        {"one\ttwo", 7, TRUE, {"one", "two"}, 3},
        {"x", 1, TRUE, {"x", ""}, 0},            // a one-letter line ends after it
        {" abc", 4, TRUE, {" abc", ""}, 0},       // back at offset 0: the line ends here
        {"ab\rcd", 2, TRUE, {"ab", "cd", ""}, 0},  // never walks into the line above
    };
    for (const auto &c : cases) {
        start();
        ASSERT_EQ(linstr(c.text), TRUE);
        curwp->w_doto = c.dot;
        curwp->w_fcol = 5;
        curwp->w_flag = 0;
        EXPECT_EQ(wrapword(FALSE, 1), c.status) << c.text;
        EXPECT_EQ(lines(), c.after) << c.text;
        EXPECT_EQ(curwp->w_doto, c.after_dot) << c.text;
    }
    // A window scrolled sideways comes back to its first column.
    start();
    ASSERT_EQ(linstr("one two"), TRUE);
    curwp->w_fcol = 5;
    curwp->w_flag = 0;
    EXPECT_EQ(wrapword(FALSE, 1), TRUE);
    EXPECT_EQ(curwp->w_fcol, 0);
    EXPECT_EQ(curwp->w_flag & (WIN_HARD | WIN_MOVE | WIN_MODE), WIN_HARD | WIN_MOVE | WIN_MODE);

    start();
    EXPECT_EQ(wrapword(FALSE, 1), FALSE) << "nothing before dot";
    ASSERT_EQ(linstr("ab"), TRUE);
    norvik_test::add_modes(MODE_VIEW);
    EXPECT_EQ(wrapword(FALSE, 1), FALSE);
    EXPECT_EQ(lines(), std::vector<std::string>{"ab"});
}
