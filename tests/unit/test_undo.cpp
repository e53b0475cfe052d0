// Undo and redo: random command sequences taken back and done again, what
// one step holds, the refusals, the changed flag and the memory cap.
//
// Texts are written as norvik_test::load and shown take them: every line
// followed by "\n", "|" where dot is.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "command/loop.h"
#include "display/message.h"
#include "fake_terminal.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/undo.h"
#include "text_helpers.h"
#include "undo_sequence.h"

using namespace norvik;
using norvik_test::fake;
using norvik_test::lines_of;

namespace {

using undo_test::Keys;
using norvik_test::load;
using norvik_test::shown;

bool changed() { return (curbp->b_flag & BUF_CHANGED) != 0; }

class Undo : public norvik_test::EditorTest {
protected:
    void keys(const Keys &k) { undo_test::type_keys(k); }
    // A file of this test holding text, removed when the test ends.
    std::string file(const std::string &name, const std::string &text) {
        std::string path = ::testing::TempDir() + "undo-" + std::to_string(getpid()) + "-" + name;
        std::ofstream(path) << text;
        files.push_back(path);
        return path;
    }
    std::vector<std::string> files;
    ~Undo() override {
        for (const std::string &f : files) std::remove(f.c_str());
    }
};

// Random editing: after each session, undoing everything gives back the
// text, dot and the changed flag it started with; redoing everything
// gives the text it ended with (fuzz/fuzz_undo.cpp runs the same longer).
TEST_F(Undo, RandomSessionsGoBackAndForward) {
    std::mt19937 rng(20261225);
    auto pick = [&](int n) { return (int)(rng() % (unsigned)n); };
    for (int i = 0; i < 2500; ++i) {
        undo_test::Session s = undo_test::make_session(pick);
        ASSERT_EQ(undo_test::run_session(s), "") << "session " << i << ": " << ::testing::PrintToString(s.script);
    }
}

// What a single undo takes back.
TEST_F(Undo, OneStepCases) {
    const std::string empty = file("empty", "");
    const struct {
        const char *before;
        Keys keys;  // the undo key comes after them
        const char *after;
    } cases[] = {
        {"|\n", {"abc"}, "|\n"},                                  // typing is one step
        {"|\n", {"abcdefghijklmnopqrstuvwxyz0123456789"}, "abcdefghijklmnopqrstuvwxyz012345|\n"},
        {"|\n", {"ab", "^F", "cd"}, "ab\n|"},                   // motion breaks the run
        {"|\n", {"ab", "^M", "cd"}, "ab\n|\n"},                   // so does a line end
        {"|x\n", {"^U", "5", "y"}, "|x\n"},                      // a count is one command
        {"a|b\n", {"^U", "3", "^M"}, "a|b\n"},
        {"ab|c\nd\n", {"^K", "^K"}, "ab|\nd\n"},                 // two kills, two steps
        {"|ab\ncd\n", {"^K", "^Y", "^Y"}, "ab|\ncd\n"},
        {"a a a\n|", {"M-<", "M-R", "a", "^[", "bb", "^[", "M->"}, "|a a a\n"},  // replace-all
        {"|a a a\n", {"M-^R", "a", "^[", "x", "^[", "y", "n", "U", "y", "!"}, "|a a a\n"},
        {"|one two three four\n", {"^X", "F", "M-Q"}, "|one two three four\n"},
        {"|ab cd\n", {"M-U", "M-U"}, "AB| cd\n"},
        {"a|b\n", {"^T", "^T"}, "b|a\n"},
        {"|ab\ncd\n", {"M- ", "M->", "^X^U"}, "ab\ncd\n|"},        // dot as the command found it
        {"|\n", {"^X(", "ab", "^M", "c", "^X)", "^XE"}, "ab\nc|\n"},  // a macro run as a whole
        {"|\n", {"^X(", "ab", "^X)", "^U", "3", "^XE"}, "ab|\n"},
        // The second line's "a" is the text the step kept last; the "b"
        // deleted after it must not lose it.
        {"|ab\nab\nab\nab\n", {"^X(", "^D", "^N", "^A", "^D", "^D", "^N", "^A", "^X)", "^XE"},
         "b\n\n|ab\nab\n"},
        {"|\n", {"^X", "^I", empty, "^M", "q"}, "|\n"},     // typing after an empty insert
    };
    for (const auto &c : cases) {
        load(c.before);
        Keys k = c.keys;
        k.push_back("^_");
        keys(k);
        EXPECT_EQ(shown(), c.after) << c.before << " " << ::testing::PrintToString(c.keys);
    }
}

// A file inserted and a filter's output are each one step, undone and
// redone whole.
TEST_F(Undo, InsertedFileAndFilterOutput) {
    using Lines = std::vector<std::string>;
    load("a\n|b\n");
    keys({"^X^I", file("two-lines", "one\ntwo\n"), "^M"});
    EXPECT_EQ(lines_of(curbp), (Lines{"a", "one", "two", "b"}));
    keys({"^_"});
    EXPECT_EQ(shown(), "a\n|b\n");
    keys({"M-_"});
    EXPECT_EQ(lines_of(curbp), (Lines{"a", "one", "two", "b"}));

    load("ab|\ncd\n");
    keys({"^X#", "tr a-z A-Z", "^M"});
    EXPECT_EQ(lines_of(curbp), (Lines{"AB", "CD"}));
    keys({"^_"});
    EXPECT_EQ(lines_of(curbp), (Lines{"ab", "cd"}));
    EXPECT_FALSE(changed());
    keys({"M-_"});
    EXPECT_EQ(lines_of(curbp), (Lines{"AB", "CD"}));
}

// A macro procedure run from a key is one command, one step.
TEST_F(Undo, ProcedureRunIsOneStep) {
    BUFFER *bp = bfind("[p]", TRUE, BUF_INVISIBLE);
    ASSERT_NE(bp, nullptr);
    for (const char *line : {"insert-string \"ab\"", "newline", "insert-string \"cd\""})
        ASSERT_EQ(addline(bp, line), TRUE);
    load("|x\n");
    keys({"M-^E", "p", "^M"});
    EXPECT_EQ(shown(), "ab\ncd|x\n");
    keys({"^_"});
    EXPECT_EQ(shown(), "|x\n");
}

// Commands between undo_group_begin and undo_group_end are one step.
TEST_F(Undo, GroupIsOneStep) {
    load("|\n");
    keys({"a", "^M"});
    undo_group_begin();
    keys({"bc", "^M", "^B", "d"});
    undo_group_end();
    keys({"^_"});
    EXPECT_EQ(shown(), "a\n|\n");
}

TEST_F(Undo, CountsAndDirections) {
    load("|\n");
    keys({"a", "^F", "b", "^F", "c"});  // three steps
    keys({"^U", "2", "^_"});
    EXPECT_EQ(shown(), "a\n|");
    keys({"^U", "-", "1", "^_"});  // a negative count redoes
    EXPECT_EQ(shown(), "a\nb|\n");
    keys({"^U", "-", "5", "M-_"});  // and undoes, as far as there is history
    EXPECT_EQ(shown(), "|\n");
    EXPECT_FALSE(changed());
    keys({"^XU"});
    EXPECT_STREQ(lastmesg, "[Nothing to undo]");
    keys({"^U", "9", "M-_"});
    EXPECT_EQ(lines_of(curbp), (std::vector<std::string>{"a", "b", "c"}));
    keys({"M-_"});
    EXPECT_STREQ(lastmesg, "[Nothing to redo]");

    // A new change drops what was undone.
    keys({"^_", "z", "M-_"});
    EXPECT_STREQ(lastmesg, "[Nothing to redo]");
    EXPECT_EQ(lines_of(curbp), (std::vector<std::string>{"a", "b", "z"}));
}

TEST_F(Undo, RefusalsReturnFalse) {
    const struct {
        Keys before;
        int modes;
        bool redo;
        const char *message;
    } cases[] = {
        {{}, 0, false, "[Nothing to undo]"},
        {{"x"}, 0, true, "[Nothing to redo]"},
        {{"x"}, MODE_VIEW, false, "[Key illegal in VIEW mode]"},
        {{"x", "^_"}, MODE_VIEW, true, "[Key illegal in VIEW mode]"},
    };
    for (const auto &c : cases) {
        load("ab|\n");
        keys(c.before);
        std::string text = shown();
        norvik_test::add_modes(c.modes);
        lastmesg[0] = '\0';
        EXPECT_EQ(undo_steps(1, c.redo), FALSE) << c.message;
        EXPECT_STREQ(lastmesg, c.message);
        EXPECT_EQ(shown(), text);
        norvik_test::delete_modes(c.modes);
    }
}

TEST_F(Undo, NarrowedBufferRefusesStepsOutsideIt) {
    load("|one\ntwo\nthree\nfour\n");
    keys({"X", "M->", "Y"});  // a change in the first line and one after the last
    keys({"M-<", "^N", "M- ", "^N", "^N", "^X<"});  // narrowed to two and three
    EXPECT_EQ(shown(), "|two\nthree\n");
    keys({"^_"});
    EXPECT_STREQ(lastmesg, "[Change lies outside the narrowed text]");
    EXPECT_EQ(shown(), "|two\nthree\n");
    // A change made inside goes back, narrowed or not.
    keys({"^E", "!"});
    keys({"^_"});
    EXPECT_EQ(shown(), "two|\nthree\n");
    keys({"M-_", "^X>", "^U", "9", "^_"});
    EXPECT_EQ(lines_of(curbp), (std::vector<std::string>{"one", "two", "three", "four"}));
    EXPECT_FALSE(changed());
}

TEST_F(Undo, ChangedFlagFollowsTheSavedText) {
    load("|\n");
    keys({"a", "M-~", "^F", "b"});  // "a" counts as saved
    EXPECT_TRUE(changed());
    keys({"^_"});
    EXPECT_FALSE(changed());
    keys({"^_"});
    EXPECT_TRUE(changed());  // before the save
    keys({"M-_"});
    EXPECT_FALSE(changed());
    keys({"M-_"});
    EXPECT_TRUE(changed());
}

// Lines that go and come back: every window's top line, dot and marks
// still point at lines of the buffer.
TEST_F(Undo, OtherWindowsAndMarksStayValid) {
    load("one\n|two\nthree\n");
    keys({"^X2", "^N", "M- ", "^XO"});  // the other window's dot and mark on "three"
    keys({"^K", "^K", "^K", "^K", "^U", "9", "^_", "^U", "9", "M-_", "^U", "9", "^_"});
    EXPECT_EQ(shown(), "one\n|two\nthree\n");
    auto in_ring = [](LINE *target) {
        if (target == curbp->b_linep) return true;
        for (LINE *lp = lforw(curbp->b_linep); lp != curbp->b_linep; lp = lforw(lp))
            if (lp == target) return true;
        return false;
    };
    int windows = 0;
    for (WINDOW *wp = wheadp; wp != nullptr; wp = wp->w_wndp, ++windows) {
        EXPECT_TRUE(in_ring(wp->w_linep));
        EXPECT_TRUE(in_ring(wp->w_dotp));
        EXPECT_TRUE(wp->w_markp[0] == nullptr || in_ring(wp->w_markp[0]));
    }
    EXPECT_EQ(windows, 2);
}

TEST_F(Undo, ReadingStartsTheHistoryAfresh) {
    load("|\n");
    keys({"ab"});
    keys({"^X^R", file("empty", ""), "^M", "y"});
    ASSERT_EQ(lines_of(curbp).size(), 0u);
    keys({"^_"});
    EXPECT_STREQ(lastmesg, "[Nothing to undo]");
}

// A step bigger than the cap is not kept; older steps give way first.
// A replace-all taking out the same word each time keeps a few bytes a
// replacement, and undoes whole.
TEST_F(Undo, ReplaceAllHistoryIsCompact) {
    std::string text = "|";
    for (int i = 0; i < 2000; ++i) text += "alpha beta alpha\n";
    load(text);
    keys({"M-R", "alpha", "^[", "ALPHA", "^["});
    EXPECT_STREQ(lastmesg, "4000 substitutions");
    EXPECT_LT(undo_history_bytes(curbp), 4000 * 12);
    keys({"^_"});
    EXPECT_EQ(shown(), text);
}

TEST_F(Undo, HistoryStaysUnderItsCap) {
    long saved_cap = undo_cap;
    undo_cap = 4096;
    std::string text = "|";
    // Lines unlike their neighbours: a text the history has just kept is
    // not kept again.
    for (int i = 0; i < 200; ++i) text += std::string(100, (char)('a' + i % 26)) + "\n";
    load(text);
    for (int i = 0; i < 40; ++i) keys({"^K", "^K"});  // 80 steps, a line's text in each other one
    EXPECT_LE(undo_history_bytes(curbp), undo_cap);
    keys({"^U", "9", "9", "9", "^_"});
    size_t left = lines_of(curbp).size();
    EXPECT_LT(left, 200u);  // the oldest kills went
    EXPECT_GT(left, 160u);
    keys({"^U", "9", "9", "^K"});  // one step over the cap
    EXPECT_EQ(undo_history_bytes(curbp), 0);
    keys({"^_"});
    EXPECT_STREQ(lastmesg, "[Nothing to undo]");
    // Recording goes on afterwards, with the lines counted afresh (the
    // lines that went unrecorded moved them all).
    std::vector<std::string> before = lines_of(curbp);
    keys({"z", "M->", "^P", "z"});
    EXPECT_EQ(lines_of(curbp)[0][0], 'z');
    keys({"^_", "^_"});
    EXPECT_EQ(lines_of(curbp), before);
    undo_cap = saved_cap;
}

}  // namespace
