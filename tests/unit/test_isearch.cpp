// Incremental search on scripted keys: growing the pattern, the search
// keys, quoting, ending by another command, taking keys back, the limits,
// and an incremental search inside a keyboard macro.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "base/strings.h"
#include "command/bind.h"
#include "terminal/kbd_macro.h"
#include "command/loop.h"
#include "display/message.h"
#include "fake_terminal.h"
#include "text_helpers.h"
#include "search/isearch.h"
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

class ISearch : public norvik_test::EditorTest {
protected:
    void fresh(const std::string &text, long from = 0, const char *old_pattern = "") {
        start();
        fill(text);
        set_dot(from);
        bytecopy(pat, old_pattern, NPAT - 1);
        setjtable();
        fake().take_output();
        fake().beeps = 0;
    }
    static std::string shown() {
        static const std::regex moves("\x1b\\[[0-9;]*[A-Za-z]");
        return std::regex_replace(fake().take_output(), moves, "");
    }
};

struct ISearchCase {
    const char *text;
    long from;
    const char *old_pattern;
    std::vector<std::string> keys;
    long to;
    const char *pattern;
    int beeps;
};

const char sample[] = "one two three two one";

}  // namespace

TEST_F(ISearch, CursorFollowsThePattern) {
    const ISearchCase cases[] = {
        {sample, 0, "", {"^XS", "t", "w", "^["}, 6, "tw", 0},
        {sample, 0, "", {"^XS", "t", "h", "^["}, 10, "th", 0},
        {sample, 21, "", {"^XR", "t", "w", "^["}, 14, "tw", 0},
        {sample, 14, "", {"^XR", "t", "^["}, 8, "t", 0},            // not the one at the start
        {sample, 0, "two", {"^XS", "^S", "^["}, 7, "two", 0},      // the old pattern again
        {sample, 0, "two", {"^XS", "^S", "^S", "^["}, 17, "two", 0},
        {sample, 0, "two", {"^XS", "^S", "^S", "^R", "^["}, 14, "two", 0},
        {sample, 0, "two", {"^XS", "^S", "^S", "^S", "^["}, 17, "two", 1},  // no third: beep
        {sample, 0, "", {"^XS", "^S", "^["}, 0, "", 0},            // nothing to repeat
        {"x\ty\x01z\nw", 0, "", {"^XS", "^I", "^["}, 2, "\t", 0},  // a tab is a character
        {"x\ty\x01z\nw", 0, "", {"^XS", "^Q", "^A", "^["}, 4, "\x01", 0},
        {"x\ty\x01z\nw", 0, "", {"^XS", "z", "^M", "w", "^["}, 7, "z\rw", 0},
        {"abc\nxyz", 0, "", {"^XS", "b", "^N"}, 6, "b", 0},       // ends, then moves down
        // The longer pattern is looked for from dot: the occurrence one
        // character earlier is not found.
        {"xaaab", 0, "", {"^XS", "a", "a", "b", "^["}, 3, "aab", 1},
        {"xaaab", 0, "", {"^XS", "a", "a", "b", "x", "^["}, 3, "aabx", 2},  // beeps on
    };
    for (const ISearchCase &c : cases) {
        fresh(c.text, c.from, c.old_pattern);
        run(c.keys);
        std::string what = ::testing::PrintToString(c.keys);
        EXPECT_EQ(dot(), c.to) << c.text << " " << what;
        EXPECT_STREQ(pat, c.pattern) << what;
        EXPECT_EQ(fake().beeps, c.beeps) << what;
    }
}

TEST_F(ISearch, TerminatorErasesAbortReturns) {
    fresh(sample, 0, "old");
    fake().keys({"t", "w", "^["});
    EXPECT_EQ(fisearch(FALSE, 1), TRUE);
    EXPECT_EQ(dot(), 6);
    EXPECT_STREQ(lastmesg, "ISearch: [old]<META>: tw");
    EXPECT_EQ(norvik_test::screen_row(23).find_first_not_of(' '), std::string::npos);

    fresh(sample, 2, "old");
    fake().keys({"t", "^G"});
    EXPECT_EQ(fisearch(FALSE, 1), FALSE);
    EXPECT_EQ(dot(), 2);
    EXPECT_STREQ(pat, "t");
    EXPECT_STREQ(lastmesg, "[search failed]");
    // The tables describe the pattern again: a hunt finds it.
    EXPECT_EQ(forwhunt(FALSE, 1), TRUE);
    EXPECT_EQ(dot(), 5);
}

TEST_F(ISearch, NewPatternReplacesACompiledOne) {
    fresh("x.z abc xyz", 0, "x.z");
    curbp->b_mode |= MODE_MAGIC;
    ASSERT_EQ(forwhunt(FALSE, 1), TRUE);  // compiled: "." is any character
    EXPECT_EQ(dot(), 3);
    set_dot(0);
    run({"^XS", "x", "y", "^["});
    EXPECT_EQ(dot(), 10);
    set_dot(0);
    EXPECT_STREQ(pat, "xy");
    EXPECT_EQ(forwhunt(FALSE, 1), TRUE);  // "xy", not "x.z"
    EXPECT_EQ(dot(), 10);
    EXPECT_STREQ(patmatch, "xy");
}

TEST_F(ISearch, Limits) {
    fresh(sample, 0, "old");
    fake().keys({std::string(NPAT, 'q')});
    EXPECT_EQ(fisearch(FALSE, 1), FALSE);
    EXPECT_NE(shown().find("? Search string too long"), std::string::npos);
    EXPECT_STREQ(pat, "old");
    EXPECT_STREQ(tap, "dlo");

    // 255 keys are recorded; the next one ends the search as the
    // terminator would.
    fresh(sample, 0, "zz");
    fake().keys(std::vector<std::string>(255, "^S"));
    EXPECT_EQ(fisearch(FALSE, 1), TRUE);
    EXPECT_NE(shown().find("? command too long"), std::string::npos);
    EXPECT_FALSE(loop_state.eexitflag);  // no key was read beyond them

    // Also when the key that finds no room is one being quoted.
    fresh(sample, 0, "zz");
    std::vector<std::string> keys(254, "^S");
    keys.push_back("^Q");
    fake().keys(keys);
    EXPECT_EQ(fisearch(FALSE, 1), TRUE);
    EXPECT_STREQ(pat, "zz");
}

TEST_F(ISearch, TakingKeysBack) {
    // ^H takes keys back because it runs delete-previous-character.
    ASSERT_NE(fncmatch("delete-previous-character"), nullptr);
    const ISearchCase cases[] = {
        // Back to the last successful occurrence, and no more beeping.
        {sample, 0, "", {"^XS", "t", "w", "x", "^H", "o", "^["}, 7, "two", 1},
        {sample, 0, "", {"^XS", "t", "w", "x", "y", "^H", "^H", "o", "^["}, 7, "two", 3},
        {sample, 5, "", {"^XS", "^H"}, 5, "", 0},                 // nothing to take back
        {sample, 0, "two", {"^XS", "^S", "^S", "^H", "^["}, 7, "two", 0},
        {sample, 0, "", {"^XS", "^Q", "^H", "^H", "w", "^["}, 6, "w", 1},  // a quoted ^H
        // A quoted quote key is a character: taking back the key after it
        // keeps both.
        {"xa\x11 a\x11", 0, "", {"^XS", "a", "^Q", "^Q", "b", "^H", "^S", "^["}, 6, "a\x11", 1},
    };
    for (const ISearchCase &c : cases) {
        fresh(c.text, c.from, c.old_pattern);
        run(c.keys);
        std::string what = ::testing::PrintToString(c.keys);
        EXPECT_EQ(dot(), c.to) << what;
        EXPECT_STREQ(pat, c.pattern) << what;
        EXPECT_EQ(fake().beeps, c.beeps) << what;
    }
}

TEST_F(ISearch, KeyEndingTheSearchRunsOnceInAKeyboardMacro) {
    fresh("tw x\nyy\ntw x\nyy\ntw x\nyy");
    run({"^X(", "^XS", "t", "w", "^N", "^X)"});
    EXPECT_EQ(dot(), 7);
    loop_state.eexitflag = FALSE;
    run({"^XE"});
    EXPECT_EQ(dot(), 15);
    loop_state.eexitflag = FALSE;
    run({"^U", "^XE"});  // four times: the last line, then the end of the buffer
    EXPECT_EQ(dot(), 24);
}
