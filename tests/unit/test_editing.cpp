// The editing commands driven by their keys: line breaks, deleting,
// transposing, quoting, strings, tab conversion, fences, modes and
// colours, the position report and the message-line commands.
//
// Texts are written as load() and shown() of text_helpers.h take them:
// every line followed by "\n", with "|" where dot is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/keycodes.h"
#include "command/bind.h"
#include "command/loop.h"
#include "display/message.h"
#include "display/redisplay.h"
#include "edit/editing.h"
#include "fake_terminal.h"
#include "terminal/term.h"
#include "text/kill_ring.h"
#include "text/line.h"
#include "text_helpers.h"

using namespace norvik;
using norvik_test::fake;

namespace {

using Keys = std::vector<std::string>;

using norvik_test::kill_text;
using norvik_test::shown;

struct Case {
    std::string before;
    Keys keys;
    std::string after;
};

class Editing : public norvik_test::EditorTest {
protected:
    // Run the keys; the script's end leaves the main loop (and the exit
    // request it makes is dropped, so the next call runs again).
    void keys(const Keys &k) {
        loop_state.eexitflag = FALSE;
        fake().keys(k);
        norvik_test::run_editor();
    }
    void run(const std::vector<Case> &cases) {
        for (const Case &c : cases) {
            fresh(c.before);
            keys(c.keys);
            EXPECT_EQ(shown(), c.after) << c.before << " " << ::testing::PrintToString(c.keys);
        }
    }
};

}  // namespace

TEST_F(Editing, LineBreaks) {
    run({
        {"ab|cd\n", {"^M"}, "ab\n|cd\n"},
        {"ab|\n", {"^U", "3", "^M"}, "ab\n\n\n|\n"},
        {"ab\n|", {"^M"}, "ab\n\n|"},  // at the end of the buffer: an empty last line
        {"ab|cd\n", {"^U", "0", "^M"}, "ab|cd\n"},
        {"ab|cd\n", {"^O"}, "ab|\ncd\n"},
        {"ab|cd\n", {"^U", "2", "^O"}, "ab|\n\ncd\n"},
        {"\t   x|\n", {"^J"}, "\t   x\n\t   |\n"},  // column 11: a tab and 3 spaces
        {"          ab|cd\n", {"^J"}, "          ab\n\t  |cd\n"},
        {"x|\n", {"^J"}, "x\n|\n"},
        {"  {|\n", {"^X", "M", "cmode", "^M", "^M"}, "  {\n  \t|\n"},  // C mode indents
    });
}

TEST_F(Editing, DeleteBlankLines) {
    run({
        {"a\n\n|\n\nb\n", {"^X^O"}, "a\n|b\n"},
        {"a|\n\n\nb\n", {"^X^O"}, "a\n|b\n"},
        {"\n\n|\na\n", {"^X^O"}, "\n|a\n"},  // blanks up to the top: one stays
        {"a\n\n\n|", {"^X^O"}, "a\n|"},
        {"a\nb|\n", {"^X^O"}, "a\nb|\n"},
        {"|", {"^X^O"}, "|"},
    });
}

TEST_F(Editing, DeletingCharacters) {
    run({
        {"a|bc\n", {"^D"}, "a|c\n"},
        {"ab|\ncd\n", {"^D"}, "ab|cd\n"},
        {"abc|\n", {"^H"}, "ab|\n"},
        {"abc|\n", {"^?"}, "ab|\n"},
        {"ab\n|cd\n", {"^H"}, "ab|cd\n"},
        {"|abc\n", {"^H"}, "|abc\n"},
        {"a|bcd\n", {"^U", "2", "^D"}, "a|d\n"},
        {"ab|cd\n", {"^U", "-", "2", "^D"}, "|cd\n"},  // negative: backwards
        {"abc|\n", {"^U", "-", "^H"}, "abc|\n"},       // ... forwards, at the line end
        {"a|b\n", {"^U", "5", "^H"}, "|ab\n"},         // too far back: nothing deleted
        {"a|b\n", {"FND"}, "a|\n"},
    });
}

TEST_F(Editing, DeletionsWithAnArgumentGoToTheKillBuffer) {
    struct {
        std::string before;
        Keys keys;
        std::string killed;
    } cases[] = {
        {"a|bcd\n", {"^D"}, ""},
        {"a|bcd\n", {"^U", "2", "^D"}, "bc"},
        {"abc|\n", {"^U", "2", "^H"}, "bc"},
        {"ab|cd\n", {"^U", "1", "^D", "^U", "1", "^D"}, "cd"},   // consecutive kills collect
        {"x|yz\nw\n", {"^K", "^U", "1", "^D"}, "yz\n"},          // after a line kill too
        {"ab|cde\n", {"^U", "1", "^D", "^F", "^U", "1", "^D"}, "e"},  // a motion between: new kill
    };
    for (const auto &c : cases) {
        fresh(c.before);
        keys(c.keys);
        EXPECT_EQ(kill_text(), c.killed) << c.before << " " << ::testing::PrintToString(c.keys);
    }
}

TEST_F(Editing, TransposeAndQuote) {
    run({
        {"ab|cd\n", {"^T"}, "ac|bd\n"},
        {"abc|\n", {"^T"}, "acb|\n"},
        {"|ab\n", {"^T"}, "|ab\n"},
        {"a|\n", {"^T"}, "a|\n"},
        {"|\n", {"^Q", "^A"}, "\x01|\n"},
        {"|\n", {"^^", "^M"}, "\r|\n"},  // a quoted return is a byte, not a line break
        {"|\n", {"^U", "3", "^Q", "x"}, "xxx|\n"},
        {"|\n", {"^Q", "FNP"}, "FNP|\n"},  // a function key by its name
        {"|\n", {"^U", "-", "^Q", "x"}, "|\n"},  // the quoted key is used up all the same
        {"|\n", {"^U", "0", "^Q", "x"}, "|\n"},
    });
}

TEST_F(Editing, QuoteKeyMovesWithItsBinding) {
    fresh("|\n");
    keys({"M-K", "quote-character", "^M", "^A"});
    EXPECT_EQ(quotec, KEY_CTRL | 'A');
    keys({"^A", "^B", "^Q"});
    EXPECT_EQ(shown(), "\x02|\n");
    EXPECT_STREQ(lastmesg, "[Key not bound]");
    // The prompts quote with the same key: here the terminator itself.
    keys({"M-X", "insert-string", "^M", "a", "^A", "^[", "b", "^["});
    EXPECT_EQ(shown(), "\x02" "a\x1b" "b|\n");
}

TEST_F(Editing, InsertAndOverwriteStrings) {
    run({
        {"ab|cd\n", {"M-X", "insert-string", "^M", "xy", "^["}, "abxy|cd\n"},
        {"ab|cd\n", {"M-X", "insert-string", "^M", "x", "^M", "y", "^["}, "abx\ny|cd\n"},
        {"ab|cd\n", {"^U", "2", "M-X", "insert-string", "^M", "xy", "^["}, "abxyxy|cd\n"},
        {"ab|cd\n", {"^U", "-", "2", "M-X", "insert-string", "^M", "x", "^["}, "abxx|cd\n"},
        {"ab|cdef\n", {"M-X", "overwrite-string", "^M", "XY", "^["}, "abXY|ef\n"},
        {"ab|cd\n", {"M-X", "overwrite-string", "^M", "XYZ", "^["}, "abXYZ|\n"},
    });
}

TEST_F(Editing, TabConversion) {
    run({
        {"|a\tb\n", {"^U", "1", "^X^D"}, "a       b\n|"},
        {"|\tx\n ab\tc\n", {"^U", "2", "^X^D"}, "        x\n ab     c\n|"},
        {"\tx\n\ty|\n", {"^U", "-", "2", "^X^D"}, "|        x\n        y\n"},
        {"|        a\n", {"^U", "1", "^X^E"}, "\ta\n|"},
        {"|a       b\n", {"^U", "1", "^X^E"}, "a\tb\n|"},
        {"|abcdefg h\n", {"^U", "1", "^X^E"}, "abcdefg h\n|"},  // one space before the stop stays
        {"|ab   \n", {"^U", "1", "^X^E"}, "ab   \n|"},           // blanks at the end stay
        {"|  \tx\n", {"^U", "1", "^X^E"}, "\tx\n|"},
        {"|x\ty\n", {"^U", "1", "^X^E"}, "x\ty\n|"},
        {"|ab  \t\ncd \n", {"^U", "2", "^X^T"}, "ab\ncd\n|"},
        {"ab  |  \n", {"^U", "1", "^X^T"}, "ab  \n|"},  // nothing before dot goes
        // Without an argument, the region's lines: mark at line 1, dot on
        // line 3 at its start, so line 3 is not touched.
        {"|a \nb \nc \n", {"M- ", "^N", "^N", "^X^T"}, "a\nb\n|c \n"},
        {"|\ta\n\tb\nc\n", {"M- ", "^N", "^N", "^X^D"}, "        a\n        b\n|c\n"},
    });
}

TEST_F(Editing, TabConversionWithoutMarkChangesNothingButCountsAsAChange) {
    fresh("a \t|\n");
    keys({"^X^T"});
    EXPECT_EQ(shown(), "a \t|\n");
    EXPECT_STREQ(lastmesg, "No mark set in this window");
    EXPECT_TRUE(curbp->b_flag & BUF_CHANGED);
}

TEST_F(Editing, ViewModeRefusesTextChanges) {
    for (const char *key : {"^M", "^J", "^O", "^X^O", "^D", "^H", "^T", "^K", "^Q", "^X^D", "^X^E", "^X^T"}) {
        fresh("ab|cd\n\n\n");
        norvik_test::add_modes(MODE_VIEW);
        // "^Q" must refuse before it reads its key: the x would be typed.
        keys({key, "x"});
        EXPECT_EQ(shown(), "ab|cd\n\n\n") << key;
        EXPECT_STREQ(lastmesg, "[Key illegal in VIEW mode]") << key;
    }
}

TEST_F(Editing, MatchingFence) {
    run({
        {"|(a(b)c)\n", {"M-^F"}, "(a(b)c|)\n"},
        {"(a(b)c|)\n", {"M-^F"}, "|(a(b)c)\n"},
        {"{\n[x]\n|}\n", {"M-^F"}, "|{\n[x]\n}\n"},
        {"a|[\n]\n", {"M-^F"}, "a[\n|]\n"},
        {"|(ab\n", {"M-^F"}, "|(ab\n"},   // no partner
        {"a|b\n", {"M-^F"}, "a|b\n"},     // not a fence
        {"x(|]\n", {"M-^F"}, "x(|]\n"},  // another kind of fence is no partner
    });
}

TEST_F(Editing, MatchingFenceBeepsWhenItFails) {
    for (const char *text : {"|(ab\n", "a|b\n", "ab|\n"}) {
        fresh(text);
        keys({"M-^F"});
        EXPECT_EQ(fake().beeps, 1) << text;
    }
}

TEST_F(Editing, ModesAndColours) {
    fresh("|\n");
    keys({"^X", "M", "over", "^M", "^X", "M", "rep", "^M"});
    EXPECT_EQ(curbp->b_mode & (MODE_OVER | MODE_REP), MODE_REP);
    keys({"^X", "M", "OVER", "^M"});
    EXPECT_EQ(curbp->b_mode & (MODE_OVER | MODE_REP), MODE_OVER);
    keys({"^X^M", "over", "^M"});
    EXPECT_EQ(curbp->b_mode & MODE_OVER, 0);

    // A capital first letter sets the foreground, otherwise the background.
    keys({"^X", "M", "Red", "^M", "^X^M", "cyan", "^M"});
    EXPECT_EQ(curwp->w_fcolor, 1);
    EXPECT_EQ(curwp->w_bcolor, 6);

    keys({"M-M", "Magic", "^M", "M-M", "lgreen", "^M"});
    EXPECT_TRUE(gmode & MODE_MAGIC);
    EXPECT_EQ(gbcolor, 10);
    EXPECT_EQ(curbp->b_mode & MODE_MAGIC, 0);  // the buffer keeps its own
    keys({"M-^M", "magic", "^M"});
    EXPECT_EQ(gmode & MODE_MAGIC, 0);

    keys({"^X", "M", "bogus", "^M"});
    EXPECT_STREQ(lastmesg, "No such mode!");
}

TEST_F(Editing, ModePromptsAndAbort) {
    struct {
        Keys keys;
        std::string prompt;
    } cases[] = {
        {{"^X", "M"}, "Mode to add: "},
        {{"^X^M"}, "Mode to delete: "},
        {{"M-M"}, "Global mode to add: "},
        {{"M-^M"}, "Global mode to delete: "},
    };
    for (const auto &c : cases) {
        fresh("|\n");
        Keys k = c.keys;
        k.push_back("vie");
        keys(k);  // the script's end aborts the prompt
        std::string out = fake().take_output();
        size_t at = out.find(c.prompt);
        ASSERT_NE(at, std::string::npos) << c.prompt;
        EXPECT_NE(out.find("vie", at), std::string::npos) << c.prompt;
        EXPECT_EQ(curbp->b_mode & MODE_VIEW, 0);
        EXPECT_EQ(gmode & MODE_VIEW, 0);
    }
}

TEST_F(Editing, PositionReport) {
    struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"|aaaaaaaaaa\nbbbbbbbbbb\n", "Line 1/3 Col 0/10 Char 0/22 (0%) char = 0x61"},
        {"aaaaaaaaaa|\nbbbbbbbbbb\n", "Line 1/3 Col 10/10 Char 10/22 (45%) char = 0xD"},
        {"aaaaaaaaaa\nbbbbb|bbbbb\n", "Line 2/3 Col 5/10 Char 16/22 (72%) char = 0x62"},
        {"ab\n|", "Line 2/2 Col 0/0 Char 3/3 (100%) char = 0xD"},
        {"\t|\xe9\x01\n", "Line 1/2 Col 8/11 Char 1/4 (25%) char = 0xE9"},
        {"|", "Line 1/1 Col 0/0 Char 0/0 (0%) char = 0xD"},
    };
    for (const auto &c : cases) {
        fresh(c.text);
        keys({"^X="});
        EXPECT_STREQ(lastmesg, c.shown.c_str()) << c.text;
    }
}

TEST_F(Editing, FillColumn) {
    fresh("|\n");
    keys({"^X", "F"});
    EXPECT_EQ(fillcol, 1);
    EXPECT_STREQ(lastmesg, "[Fill column is 1]");
    keys({"^U", "3", "0", "^X", "F"});
    EXPECT_EQ(fillcol, 30);
}

TEST_F(Editing, NewlinePastTheFillColumnWrapsInWrapMode) {
    fresh("aaaa bbbb cccc|\n");
    keys({"^U", "1", "0", "^X", "F", "^X", "M", "wrap", "^M", "^M"});
    EXPECT_EQ(shown(), "aaaa bbbb\ncccc\n|\n");
    fresh("aaaa bbbb cccc|\n");  // the same without WRAP: only the break
    keys({"^U", "1", "0", "^X", "F", "^M"});
    EXPECT_EQ(shown(), "aaaa bbbb cccc\n|\n");
}

TEST_F(Editing, SoftTabs) {
    fresh("abcdef|\n");
    keys({"^U", "4", "^I", "^I"});
    EXPECT_EQ(shown(), "abcdef  |\n");
    keys({"^U", "0", "^I", "^I"});
    EXPECT_EQ(shown(), "abcdef  \t|\n");
}

TEST_F(Editing, MessageLineCommands) {
    fresh("|\n");
    keys({"M-X", "write-message", "^M", "50% done %d", "^M"});
    EXPECT_STREQ(lastmesg, "50% done %d");
    keys({"M-X", "clear-message-line", "^M"});
    EXPECT_STREQ(lastmesg, "");
    EXPECT_EQ(norvik_test::screen_row(23), std::string(80, ' '));
    keys({"M-X", "print", "^M", "again", "^M"});
    EXPECT_STREQ(lastmesg, "again");
}

TEST_F(Editing, ColourNames) {
    EXPECT_EQ(lookup_color("BLACK"), 0);
    EXPECT_EQ(lookup_color("GRAY"), 8);
    EXPECT_EQ(lookup_color("WHITE"), 15);
    EXPECT_EQ(lookup_color("white"), -1);
    EXPECT_EQ(lookup_color("WHIT"), -1);
}
