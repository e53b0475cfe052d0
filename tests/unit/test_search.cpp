// The plain skip search: case folding, line ends inside patterns, counts,
// both directions, the buffer's ends, the match record, where dot is left,
// and the search prompts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "command/loop.h"
#include "display/message.h"
#include "fake_terminal.h"
#include "text_helpers.h"
#include "search/magic.h"
#include "search/search.h"
#include "search_util.h"
#include "text/records.h"

using namespace norvik;
using norvik_test::fake;
using search_test::dot;
using search_test::fill;
using search_test::set_dot;

namespace {

class Search : public search_test::EditorTest {
protected:
    void set_pattern(const std::string &p) {
        bytecopy_pattern(p);
        setjtable();
        mcclear();
    }
    static void bytecopy_pattern(const std::string &p) {
        std::string s = search_test::with_line_ends(p);
        ASSERT_LT(s.size(), (size_t)NPAT);
        std::memcpy(pat, s.c_str(), s.size() + 1);
    }
};

struct HuntCase {
    const char *text;
    const char *pattern;  // "\n" is a line end
    int modes;
    char dir;             // 'F' hunt-forward, 'B' hunt-backward
    long from;
    int n;
    int status;
    long to;
};

}  // namespace

TEST_F(Search, HuntsFindTheNthOccurrence) {
    const HuntCase cases[] = {
        {"Hello hello", "HELLO", 0, 'F', 0, 1, TRUE, 5},            // capitals find lower case
        {"HELLO", "hello", 0, 'F', 0, 1, TRUE, 5},                  // and the reverse
        {"Hello hello", "hello", MODE_EXACT, 'F', 0, 1, TRUE, 11},  // EXACT: only the exact case
        {"HELLO", "hello", MODE_EXACT, 'F', 0, 1, FALSE, 0},
        {"\xC9t\xE9", "\xE9", 0, 'F', 0, 1, TRUE, 1},               // accented letters fold too
        {"\xC9t\xE9", "\xE9", MODE_EXACT, 'F', 0, 1, TRUE, 3},
        {"words\nword\nz", "word\n", 0, 'F', 0, 1, TRUE, 11},       // only where the word ends a line
        {"ab\ncd", "b\nc", 0, 'F', 0, 1, TRUE, 4},                  // across a line end
        {"ab\ncd", "b\nc", 0, 'B', 6, 1, TRUE, 1},
        {"abc", "a", 0, 'F', 0, 1, TRUE, 1},                        // one character, right at dot
        {"abc", "c", 0, 'B', 3, 1, TRUE, 2},                        // right before dot
        {"xxabc", "abc", 0, 'B', 5, 1, TRUE, 2},                    // ending exactly at dot
        {"abc", "c", 0, 'F', 3, 1, FALSE, 3},                       // at the end of the buffer
        {"abc", "\n", 0, 'F', 4, 1, FALSE, 4},                      // the header line ends the stream
        {"abc", "a", 0, 'B', 0, 1, FALSE, 0},                       // at the start
        {"ab ab", "ab", 0, 'F', 0, 3, FALSE, 5},                    // count beyond: dot at the last found
        {"ab ab ab", "ab", 0, 'B', 8, 2, TRUE, 3},
        {"abab\nab", "ab", 0, 'F', 0, 2, TRUE, 4},                  // adjacent occurrences both count
        {"abab\nab", "ab", 0, 'B', 7, 2, TRUE, 2},
        {"aaaa", "aa", 0, 'F', 0, 2, TRUE, 4},                      // occurrences do not overlap
        {"ab ab", "ab", 0, 'F', 5, -1, TRUE, 3},                    // a negative count goes back
        {"ab ab", "ab", 0, 'B', 0, -2, TRUE, 5},
        {"a\nb", "a\nb", 0, 'F', 0, 1, TRUE, 3},
        {"x\ny\n", "y\n", 0, 'F', 0, 1, TRUE, 4},                   // a line end before the last line
    };
    for (const HuntCase &c : cases) {
        fresh(c.text, c.modes);
        set_pattern(c.pattern);
        set_dot(c.from);
        int status = c.dir == 'F' ? forwhunt(TRUE, c.n) : backhunt(TRUE, c.n);
        SCOPED_TRACE(::testing::Message() << c.text << " / " << c.pattern << " " << c.dir << c.n);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(dot(), c.to);
        if (c.status == FALSE) {
            EXPECT_STREQ(lastmesg, "Not found ");
        }
    }
}

TEST_F(Search, MatchRecordHoldsTheTextInBufferOrder) {
    fresh("one Two\nthree");
    set_pattern("two\nth");
    ASSERT_EQ(forwhunt(FALSE, 1), TRUE);
    EXPECT_STREQ(patmatch, "Two\rth");
    EXPECT_EQ(matchlen, 6);
    EXPECT_EQ(search_test::pos_of(matchline, matchoff), 4);

    ASSERT_EQ(backhunt(FALSE, 1), TRUE);
    EXPECT_EQ(dot(), 4);
    EXPECT_EQ(search_test::pos_of(matchline, matchoff), 4);
    EXPECT_STREQ(patmatch, "Two\rth");
}

TEST_F(Search, LongPatternSkipsAcrossManyLines) {
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "a line of text with no target in it\n";
    text += "the needle is here\n";
    fresh(text);
    set_pattern("needle");
    ASSERT_EQ(forwhunt(FALSE, 1), TRUE);
    EXPECT_EQ(dot(), (long)text.size() - 9);
    set_dot((long)text.size());
    ASSERT_EQ(backhunt(FALSE, 1), TRUE);
    EXPECT_EQ(dot(), (long)text.size() - 15);
}

TEST_F(Search, HuntWithoutPattern) {
    fresh("abc");
    EXPECT_EQ(forwhunt(FALSE, 1), FALSE);
    EXPECT_STREQ(lastmesg, "No pattern set");
    EXPECT_EQ(backhunt(FALSE, 1), FALSE);
    EXPECT_STREQ(lastmesg, "No pattern set");
}

TEST_F(Search, SearchPointDecidesWhereRepeatedHuntsStop) {
    struct {
        int type;
        const char *key;
        long from;
        long after_one, after_two;
    } cases[] = {
        {0, "A-S", 0, 5, 9},
        {1, "A-S", 0, 2, 6},
        {2, "A-S", 0, 5, 9},
        {0, "A-R", 13, 10, 6},
        {1, "A-R", 13, 10, 6},
        {2, "A-R", 13, 13, 9},
    };
    for (const auto &c : cases) {
        for (int hunts = 1; hunts <= 2; ++hunts) {
            fresh("x one one one");
            set_pattern("one");
            norvik_test::set_variable("$searchpnt", std::to_string(c.type));
            set_dot(c.from);
            std::vector<std::string> keys(hunts, c.key);
            run(keys);
            EXPECT_EQ(dot(), hunts == 1 ? c.after_one : c.after_two)
                << "$searchpnt " << c.type << " " << c.key << " x" << hunts;
        }
    }
}

TEST_F(Search, PromptReadsAndRepeatsThePattern) {
    fresh("one two one two");
    run({"^S", "two", "^["});  // through the key binding
    EXPECT_EQ(dot(), 7);
    EXPECT_STREQ(pat, "two");
    EXPECT_STREQ(tap, "owt");

    // The terminator alone repeats the search; the old pattern is shown.
    fake().keys({"^["});
    EXPECT_EQ(forwsearch(FALSE, 1), TRUE);
    EXPECT_EQ(dot(), 15);
    EXPECT_STREQ(lastmesg, "Search [two]<META>: ");

    fake().keys({"o", "n", "e", "^["});
    EXPECT_EQ(backsearch(FALSE, 1), TRUE);
    EXPECT_EQ(dot(), 8);
    EXPECT_STREQ(lastmesg, "Reverse search [two]<META>: one");
    fake().keys({"^["});
    EXPECT_EQ(backsearch(FALSE, -1), TRUE);  // a negative count searches forward
    EXPECT_EQ(dot(), 11);
    EXPECT_STREQ(lastmesg, "Search [one]<META>: ");
    EXPECT_EQ(forwhunt(FALSE, 1), FALSE);
    EXPECT_STREQ(lastmesg, "Not found ");
}

TEST_F(Search, PromptStatuses) {
    fresh("abc");
    fake().keys({"^["});
    EXPECT_EQ(forwsearch(FALSE, 1), FALSE);  // no pattern, nothing typed: no message
    EXPECT_STREQ(lastmesg, "Search <META>: ");
    fake().keys({"b", "^G"});
    EXPECT_EQ(forwsearch(FALSE, 1), ABORT);
    EXPECT_STREQ(pat, "");
    fake().keys({"c", "^M", "^["});  // a carriage return is a line end
    EXPECT_EQ(forwsearch(FALSE, 1), TRUE);
    EXPECT_STREQ(pat, "c\r");
    EXPECT_EQ(dot(), 4);
}

TEST_F(Search, StartupOptionHuntsOnce) {
    fresh("find me, find me");
    EXPECT_EQ(search_startup("ME"), TRUE);
    EXPECT_EQ(dot(), 7);
    EXPECT_STREQ(tap, "EM");

    std::string longer(200, 'x');
    EXPECT_EQ(search_startup(longer.c_str()), FALSE);
    EXPECT_EQ(std::string(pat), std::string(NPAT - 1, 'x'));
}
