// Word motion, case and deletion; filling and killing paragraphs;
// counting words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/message.h"
#include "edit/motion.h"
#include "edit/word.h"
#include "fake_terminal.h"
#include "macro/vars.h"
#include "text/kill_ring.h"
#include "text/line.h"
#include "text/records.h"
#include "text_helpers.h"

using namespace norvik;
using norvik_test::fake;
using norvik_test::kill_text;
using norvik_test::set_mark;
using norvik_test::set_variable;
using norvik_test::shown;

namespace {

// Goes through text_of, which puts no line end after the last line, so the expected strings below
// stop short of the final "\n": a buffer loaded as "a b\n" compares equal to "a b".
std::string buffer_text() { return norvik_test::text_of(curbp); }

class WordCommands : public norvik_test::EditorTest {};

}  // namespace

// The functions are called directly with a count, and shown() checks text and dot in one
// comparison. A FALSE status does not mean that dot stayed: forwword from the last word fails but
// leaves dot at the end of the buffer, and backword from "beta_2" fails although it has reached
// the start of "alpha", which is also the start of the buffer.
TEST_F(WordCommands, MotionByWords) {
    struct {
        const char *from;
        int (*fn)(int, int);
        // A negative count runs the opposite way, so backword with -1 acts as forwword with 1.
        // Zero succeeds and leaves dot alone.
        int n;
        int status;
        const char *to;
    } cases[] = {
        {"al|pha beta_2 gamma\n  delta\n", forwword, 1, TRUE, "alpha |beta_2 gamma\n  delta\n"},
        {"al|pha beta_2 gamma\n  delta\n", forwword, 2, TRUE, "alpha beta_2 |gamma\n  delta\n"},
        // Over the line end and the indent.
        {"alpha beta_2 g|amma\n  delta\n", forwword, 1, TRUE, "alpha beta_2 gamma\n  |delta\n"},
        // No word after the last.
        {"alpha beta_2 gamma\n  d|elta\n", forwword, 1, FALSE, "alpha beta_2 gamma\n  delta\n|"},
        // The start of the buffer stops it.
        {"al|pha beta_2 gamma\n  delta\n", forwword, -1, FALSE, "|alpha beta_2 gamma\n  delta\n"},
        {"al|pha beta_2 gamma\n  delta\n", forwword, 0, TRUE, "al|pha beta_2 gamma\n  delta\n"},
        {"al|pha beta_2 gamma\n  delta\n", endword, 1, TRUE, "alpha| beta_2 gamma\n  delta\n"},
        {"alpha| beta_2 gamma\n  delta\n", endword, 2, TRUE, "alpha beta_2 gamma|\n  delta\n"},
        {"alpha be|ta_2 gamma\n  delta\n", backword, 1, TRUE, "alpha |beta_2 gamma\n  delta\n"},
        {"alpha |beta_2 gamma\n  delta\n", backword, 1, FALSE, "|alpha beta_2 gamma\n  delta\n"},
        {"alpha beta_2 gamma\n  |delta\n", backword, 1, TRUE, "alpha beta_2 |gamma\n  delta\n"},
        {"alpha be|ta_2 gamma\n  delta\n", backword, 0, TRUE, "alpha be|ta_2 gamma\n  delta\n"},
        {"alpha be|ta_2 gamma\n  delta\n", backword, -1, TRUE, "alpha beta_2 |gamma\n  delta\n"},
    };
    for (const auto &c : cases) {
        fresh(c.from);
        EXPECT_EQ(c.fn(FALSE, c.n), c.status) << c.from << " " << c.n;
        EXPECT_EQ(shown(), c.to) << c.from << " " << c.n;
    }

    // The keys, function keys included.
    struct {
        // A count is typed as separate keys: "^U", "3", "M-F" from inside "alpha" passes the
        // starts of "beta_2" and "gamma" and stops at "delta".
        std::vector<std::string> keys;
        const char *to;
    } keyed[] = {
        {{"M-F"}, "alpha |beta_2 gamma\n  delta\n"},
        {{"FN^F"}, "alpha |beta_2 gamma\n  delta\n"},
        {{"M-B"}, "|alpha beta_2 gamma\n  delta\n"},
        {{"FN^B"}, "|alpha beta_2 gamma\n  delta\n"},
        {{"^U", "3", "M-F"}, "alpha beta_2 gamma\n  |delta\n"},
    };
    for (const auto &c : keyed) {
        fresh("al|pha beta_2 gamma\n  delta\n");
        run(c.keys);
        EXPECT_EQ(shown(), c.to) << ::testing::PrintToString(c.keys);
    }

    // With the word list holding only the small letters, a capital or a
    // digit ends a word.
    fresh("|abC1d e\n");
    // From "a" the motion leaves "ab", then skips "C" and "1" because neither is in the list, and
    // stops before "d".
    setwlist("abcdefghijklmnopqrstuvwxyz");  // what "$wchars" is set through
    EXPECT_EQ(forwword(FALSE, 1), TRUE);
    EXPECT_EQ(shown(), "abC1|d e\n");
}

// Dot ends right after the last word changed, not at the start of the next one. A word that starts
// with a digit counts too: in the "M-C" case "9x" is the fourth word, and its "x" stays small
// because the digit holds the first place. Bytes above 127 have case as well, 0xE9 turning into
// 0xC9, and a negative count changes neither text nor dot.
TEST_F(WordCommands, CaseOfWords) {
    struct {
        const char *from;
        std::vector<std::string> keys;
        const char *to;
    } cases[] = {
        {"|hello WORLD mIxEd 9x\n", {"M-U"}, "HELLO| WORLD mIxEd 9x\n"},
        {"|hello WORLD mIxEd 9x\n", {"^U", "3", "M-L"}, "hello world mixed| 9x\n"},
        {"|hello WORLD mIxEd 9x\n", {"^U", "4", "M-C"}, "Hello World Mixed 9x|\n"},
        {"ab| \n cd\n", {"M-U"}, "ab \n CD|\n"},  // the next word, over the line end
        {"|\xe9t\xe9 x\n", {"M-U"}, "\xc9T\xc9| x\n"},
        {"|abc\n", {"^U", "-", "M-U"}, "|abc\n"},
    };
    for (const auto &c : cases) {
        fresh(c.from);
        // The status of run is not looked at, so the row with a negative count rests on the
        // unchanged text and dot alone.
        run(c.keys);
        EXPECT_EQ(shown(), c.to) << ::testing::PrintToString(c.keys);
    }
}

// Without a count "M-D" deletes up to the start of the next word, so "al|pha beta" loses "pha "
// with its blank. A count of 0 stops at the end of the word instead: from "one|" it takes the line
// end, the indent and "two", and leaves the blanks before "three". Deleting a line end joins the
// two lines.
TEST_F(WordCommands, DeletingWordsIntoTheKillRing) {
    struct {
        const char *from;
        std::vector<std::string> keys;
        const char *after;
        // Deletions in a row share one kill, kept in text order: "M-^H" twice after "one two
        // three" takes "three" and then puts "two " in front of it.
        const char *kill;
    } cases[] = {
        {"one|\n  two  \n\nthree\n", {"M-D"}, "onethree", "\n  two  \n\n"},
        {"one|\n  two  three\n", {"^U", "0", "M-D"}, "one  three", "\n  two"},
        {"al|pha beta\n", {"M-D"}, "albeta", "pha "},
        {"|a b c\n", {"^U", "2", "M-D"}, "c", "a b "},
        {"one two three|\n", {"M-^H", "M-^H"}, "one ", "two three"},
        {"ab  |cd\n", {"M-^H"}, "cd", "ab  "},  // blanks before the word stay
        {"x ab\n|cd\n", {"M-^H"}, "x cd", "ab\n"},
        {"  |x\n", {"M-^H"}, "x", "  "},  // only blanks back to the start
        {"abc|\n", {"M-D"}, "abc", ""},   // nothing after: nothing deleted
        {"|abc\n", {"M-^H"}, "abc", ""},
    };
    for (const auto &c : cases) {
        fresh(c.from);
        run(c.keys);
        EXPECT_EQ(buffer_text(), c.after) << c.from << " " << ::testing::PrintToString(c.keys);
        EXPECT_EQ(kill_text(), c.kill) << c.from << " " << ::testing::PrintToString(c.keys);
    }
    // Zero means something to delfword, as the "^U", "0" row shows, but delbword refuses it.
    // Neither refused call may touch the text.
    fresh("|a b\n");
    EXPECT_EQ(delfword(FALSE, -1), FALSE);
    EXPECT_EQ(delbword(FALSE, 0), FALSE);
    EXPECT_EQ(buffer_text(), "a b");
}

// A line takes words while its width stays within the fill column. At 20, "The quick brown fox" is
// 19 wide and " jumps" would make it 25, so "jumps" starts the next line. A word wider than the
// column stays whole on a line of its own, and an empty line ends the paragraph, leaving the text
// after it as it was.
TEST_F(WordCommands, FillingAParagraph) {
    struct {
        const char *from;
        const char *fill;
        const char *to;  // dot on the same character as before
    } cases[] = {
        {"The quick brown fox jumps over the |lazy dog again and again\n", "20",
         "The quick brown fox\njumps over the |lazy\ndog again and again\n"},
        {"aa \nb|b\n", "20", "aa  b|b\n"},       // blanks at line ends add up
        {"a\tb |c\n", "9", "a\tb\n|c\n"},         // a tab counts to 8, not 4
        {"abcdefghijklmnop |qr\n", "5", "abcdefghijklmnop\n|qr\n"},
        {"|aa bb\ncc\n\ndd ee\nff\n", "20", "|aa bb cc\n\ndd ee\nff\n"},
        {"aa\nbb|\n", "20", "aa bb|\n"},          // no empty line added at the end
        {"  aa bb c|c\n", "6", "  aa\nbb c|c\n"},  // leading blanks count
    };
    for (const auto &c : cases) {
        fresh(c.from);
        set_variable("$fillcol", c.fill);
        // Set to 4 so that the tab row can tell the two widths apart. With stops every 8, "a\tb"
        // is 9 wide and " c" passes column 9; with stops every 4 it would be 5 wide and "c" would
        // still fit.
        set_variable("$hardtab", "4");
        run({"M-Q"});
        EXPECT_EQ(shown(), c.to) << c.from;
    }

    // NUL and carriage-return bytes are text like any other.
    fresh(std::string("a\0b\rc\n|d\n", 9));
    set_variable("$fillcol", "72");
    EXPECT_EQ(fillpara(FALSE, 1), TRUE);
    // The length is given because a plain literal would end at the NUL byte.
    EXPECT_EQ(buffer_text(), std::string("a\0b\rc d", 7));

    // Marks inside the paragraph end at the start of its new text.
    fresh("x\n\nab c|d\nef\n");
    // The mark starts on the third line at offset 4, so the offset of 0 checked below can only
    // come from the fill.
    set_mark("x\n\nab c|d\nef\n");
    set_variable("$fillcol", "5");
    EXPECT_EQ(fillpara(FALSE, 1), TRUE);
    EXPECT_EQ(buffer_text(), "x\n\nab cd\nef");
    // Three steps from the header line reach the third line, "ab cd", where the refilled paragraph
    // begins after "x" and the empty line.
    EXPECT_EQ(curwp->w_markp[0], lforw(lforw(lforw(curbp->b_linep))));
    EXPECT_EQ(curwp->w_marko[0], 0);

    fresh("|ab\n");
    set_variable("$fillcol", "0");
    EXPECT_EQ(fillpara(FALSE, 1), FALSE);
    EXPECT_STREQ(lastmesg, "No fill column set");
    norvik_test::add_modes(MODE_VIEW);
    // A valid column again, so that this refusal can only come from view mode.
    set_variable("$fillcol", "72");
    EXPECT_EQ(fillpara(FALSE, 1), FALSE);
}

// Dot stands in the middle of "p2a", yet the paragraph goes from its first character, together
// with the empty line after it. The empty line before it stays.
TEST_F(WordCommands, KillingParagraphs) {
    const char *text = "p1a\np1b\n\np2|a p2b\np2c\n\np3\n";
    fresh(text);
    run({"M-^W"});
    EXPECT_EQ(buffer_text(), "p1a\np1b\n\np3");
    EXPECT_EQ(kill_text(), "p2a p2b\np2c\n\n");

    // The yank directly after the kill restores the whole text, which shows that dot was left
    // where the paragraph had been.
    fresh(text);
    run({"M-^W", "^Y"});
    EXPECT_EQ(buffer_text(), "p1a\np1b\n\np2a p2b\np2c\n\np3");

    // Repeated, the paragraphs collect in one kill.
    const char *at_start = "|p1a\np1b\n\np2a p2b\np2c\n\np3\n";
    fresh(at_start);
    run({"M-^W", "M-^W"});
    EXPECT_EQ(buffer_text(), "p3");
    EXPECT_EQ(kill_text(), "p1a\np1b\n\np2a p2b\np2c\n\n");

    // The refused call must leave the text whole, since the next call expects to remove all of it.
    // A count larger than the number of paragraphs still succeeds.
    fresh(at_start);
    EXPECT_EQ(killpara(TRUE, -1), FALSE);
    EXPECT_EQ(killpara(TRUE, 1000000), TRUE);  // ends with the text
    EXPECT_EQ(buffer_text(), "");
}

// The region runs from dot to the mark, and a line end in it counts as a character: "ab_cd\n"
// gives 6. The underscore separates words here, unlike in the motions above, so there are 2 words
// and the average is 6 / 2 = 3.00.
TEST_F(WordCommands, CountingWords) {
    fresh("|ab_cd\n\n");
    set_mark("ab_cd\n|\n");
    run({"M-^C"});
    EXPECT_STREQ(lastmesg, "Words 2 Chars 6 Lines 2 Avg chars/word 3.00");

    fresh("|one two three\n");
    set_mark("one two three|\n");
    EXPECT_EQ(wordcount(FALSE, 1), TRUE);
    EXPECT_STREQ(lastmesg, "Words 3 Chars 13 Lines 1 Avg chars/word 4.33");

    // Mark and dot at the same place make an empty region: the average is shown as 0.00 instead of
    // dividing by zero words, and the line count is still 1.
    set_mark("|one two three\n");
    EXPECT_EQ(wordcount(FALSE, 1), TRUE);
    EXPECT_STREQ(lastmesg, "Words 0 Chars 0 Lines 1 Avg chars/word 0.00");

    norvik_test::clear_mark();
    EXPECT_EQ(wordcount(FALSE, 1), FALSE);
    EXPECT_STREQ(lastmesg, "No mark set in this window");
}
