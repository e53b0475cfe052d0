// Replacing with and without asking: counts, group references, the line
// end at the end of the buffer, the answers, undo and going back.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "command/bind.h"
#include "command/loop.h"
#include "display/message.h"
#include "fake_terminal.h"
#include "search/magic.h"
#include "search/replace.h"
#include "search/search.h"
#include "search_util.h"
#include "text/records.h"

using namespace norvik;
using norvik_test::fake;
using search_test::dot;
using search_test::fill;
using search_test::set_dot;

namespace {

class Replace : public search_test::EditorTest {
protected:
    // Answer the two prompts (a "\n" typed as a carriage return), then
    // the questions, one raw key each.
    static int replace(bool ask, const std::string &pattern, const std::string &with,
                       const std::string &answers = "", int f = FALSE, int n = 1) {
        fake().type(search_test::with_line_ends(pattern) + "\x1b" +
                    search_test::with_line_ends(with) + "\x1b" + answers);
        return run_command(ask ? qreplace : sreplace, f, n);
    }
    // What the message line was sent, cursor moves left out.
    static std::string shown() {
        static const std::regex moves("\x1b\\[[0-9;]*[A-Za-z]");
        return std::regex_replace(fake().take_output(), moves, "");
    }
};

}  // namespace

TEST_F(Replace, ReplaceStringCases) {
    const struct {
        std::string text;
        const char *pattern;
        const char *with;
        int modes;
        int f, n;
        int status;
        std::string result;
        const char *message;
    } cases[] = {
        {"a b a b a", "a", "x", 0, FALSE, 1, TRUE, "x b x b x", "3 substitutions"},
        {"a b a b a", "a", "x", 0, TRUE, 2, TRUE, "x b x b a", "2 substitutions"},
        {"cat cat", "cat", "cats", 0, FALSE, 1, TRUE, "cats cats", "2 substitutions"},
        {"ab\nab", "b\n", "X", 0, FALSE, 1, TRUE, "aXaX", "2 substitutions"},
        {"a-b-c", "-", "", 0, FALSE, 1, TRUE, "abc", "2 substitutions"},
        {"abc", "z", "y", 0, FALSE, 1, TRUE, "abc", "0 substitutions"},
        {"a,b", ",", "\n", 0, FALSE, 1, TRUE, "a\nb", "1 substitutions"},
        {"ab ab", "ab", "&&", MODE_MAGIC, FALSE, 1, TRUE, "abab abab", "2 substitutions"},
        {"ab ab", "ab", "&&", 0, FALSE, 1, TRUE, "&& &&", "2 substitutions"},
        {"john smith", "\\([a-z]+\\) \\([a-z]+\\)", "\\2 \\1", MODE_MAGIC, FALSE, 1, TRUE,
         "smith john", "1 substitutions"},
        {"x y", "[xy]", "<&>", MODE_MAGIC, FALSE, 1, TRUE, "<x> <y>", "2 substitutions"},
        {"x", "x", "\\&\\0\\", MODE_MAGIC, FALSE, 1, TRUE, "&0\\", "1 substitutions"},
        {"ab", "\\(a\\)b", "[\\2]", MODE_MAGIC, FALSE, 1, TRUE, "[]", "1 substitutions"},
        {std::string("a\0b", 3), "a.b", "[&]", MODE_MAGIC, FALSE, 1, TRUE,
         std::string("[a\0b]", 5), "1 substitutions"},
        {"a\nb", "[^x]*", "", MODE_MAGIC, FALSE, 1, TRUE, "", "1 substitutions"},
        {"abc", "x*", "-", MODE_MAGIC, FALSE, 1, FALSE, "-abc", "Empty string replaced, stopping."},
        {"abc", "b", "x", MODE_VIEW, FALSE, 1, FALSE, "abc", "[Key illegal in VIEW mode]"},
        {"abc", "b", "x", 0, TRUE, -1, FALSE, "abc", ""},
    };
    for (const auto &c : cases) {
        fresh(c.text, c.modes);
        lastmesg[0] = '\0';
        EXPECT_EQ(replace(false, c.pattern, c.with, "", c.f, c.n), c.status) << c.pattern;
        EXPECT_EQ(search_test::text(), c.result) << c.pattern << " -> " << c.with;
        EXPECT_STREQ(lastmesg, c.message) << c.pattern;
    }
}

TEST_F(Replace, EmptyAnswerKeepsThePreviousReplacement) {
    fresh("a a");
    ASSERT_EQ(replace(false, "a", "bb"), TRUE);
    set_dot(0);
    ASSERT_EQ(replace(false, "b", ""), TRUE);  // the replacement "bb" again
    EXPECT_EQ(search_test::text(), "bbbb bbbb");
    fake().type("\x07");
    EXPECT_EQ(sreplace(FALSE, 1), ABORT);
    fake().type("\x0b");  // ^K empties the answer and accepts it
    EXPECT_EQ(qreplace(FALSE, 1), FALSE);
    EXPECT_STREQ(pat, "");
}

TEST_F(Replace, QueryAnswers) {
    const struct {
        const char *answers;
        int status;
        const char *result;
        const char *message;
        int beeps;
    } cases[] = {
        {"nny\x07", FALSE, "foo foo bar foo", "Aborted!", 0},
        {"nnyuuyn", TRUE, "foo foo bar foo", "1 substitutions", 1},  // undo, asked again
        {"yyunnn", TRUE, "bar foo foo foo", "1 substitutions", 0},
        {" Yyn", TRUE, "bar bar bar foo", "3 substitutions", 0},
        {"n!", TRUE, "foo bar bar bar", "3 substitutions", 0},
        {"x?y\x07", FALSE, "bar foo foo foo", "Aborted!", 1},       // help, then asked on
        {"u \x07", FALSE, "bar foo foo foo", "Aborted!", 1},       // nothing to undo
    };
    for (const auto &c : cases) {
        fresh("foo foo foo foo");
        fake().beeps = 0;
        EXPECT_EQ(replace(true, "foo", "bar", c.answers), c.status) << c.answers;
        EXPECT_EQ(search_test::text(), c.result) << c.answers;
        EXPECT_STREQ(lastmesg, c.message) << c.answers;
        EXPECT_EQ(fake().beeps, c.beeps) << c.answers;
    }
}

TEST_F(Replace, QuestionShowsTheResolvedReplacement) {
    fresh("one ab");
    fake().take_output();
    replace(true, "ab", "<&\\1>", "y", FALSE, 1);
    std::string s = shown();
    EXPECT_NE(s.find("Replace 'ab' with '<&\\1>'? "), std::string::npos) << s;

    fresh("one ab", MODE_MAGIC);
    fake().take_output();
    replace(true, "a\\(b\\)", "<&\\1>", "y", FALSE, 1);
    s = shown();
    EXPECT_NE(s.find("Replace 'ab' with '<abb>'? "), std::string::npos) << s;
    EXPECT_EQ(search_test::text(), "one <abb>");

    fresh("x\tend\ny", MODE_MAGIC);
    fake().take_output();
    replace(true, "\t[a-z]*\n", "-", "n");
    s = shown();
    EXPECT_NE(s.find("Replace '^Iend<NL>' with '-'? "), std::string::npos) << s;

    fresh(std::string(80, 'w'), MODE_MAGIC);
    fake().take_output();
    replace(true, "w*", "v", "n");
    s = shown();
    EXPECT_NE(s.find("Replace '" + std::string(55, 'w') + "$' with 'v'? "), std::string::npos) << s;
}

TEST_F(Replace, AbortBackReturnsToTheStart) {
    // The substitution on the starting line makes it longer, so the line
    // record is replaced; dot still goes back to where it was.
    fresh("xx foo foo\nfoo");
    set_dot(1);
    const std::string longer(40, 'L');
    EXPECT_EQ(replace(true, "foo", longer, "y."), FALSE);
    EXPECT_STREQ(lastmesg, "Aborted!");
    EXPECT_EQ(search_test::text(), "xx " + longer + " foo\nfoo");
    EXPECT_EQ(dot(), 1);

    // Replacements that break the starting line in two.
    fresh("xx foo foo\nfoo");
    set_dot(2);
    EXPECT_EQ(replace(true, "foo", "a\nb", "yyu."), FALSE);
    EXPECT_EQ(search_test::text(), "xx a\nb foo\nfoo");
    EXPECT_EQ(dot(), 2);
}

TEST_F(Replace, CountAllowsAnUndoneOccurrenceAgain) {
    fresh("foo foo foo");
    // At most two occurrences: the undone one is asked about again.
    EXPECT_EQ(replace(true, "foo", "bar", "yuny", TRUE, 2), TRUE);
    EXPECT_EQ(search_test::text(), "foo bar foo");
    EXPECT_STREQ(lastmesg, "1 substitutions");
}
