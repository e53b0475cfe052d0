// Undo and redo: random command sequences taken back and done again, what
// one step holds, the refusals, the changed flag and the memory cap.
//
// Texts are written as in the editing tests: every line followed by "\n",
// "|" where dot is, a "|" after the last "\n" being the end of the buffer.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "command/loop.h"
#include "display/message.h"
#include "fake_terminal.h"
#include "prompt/prompt.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/undo.h"
#include "text_helpers.h"
#include "undo_sequence.h"

using namespace norvik;
using norvik_test::fake;
using norvik_test::lines_of;

namespace {

using Keys = std::vector<std::string>;

std::string buffer_with_dot() {
    std::string s;
    for (LINE *lp = lforw(curbp->b_linep); lp != curbp->b_linep; lp = lforw(lp)) {
        std::string text(reinterpret_cast<const char *>(lp->l_text), llength(lp));
        if (lp == curwp->w_dotp) text.insert((size_t)curwp->w_doto, "|");
        s += text + "\n";
    }
    if (curwp->w_dotp == curbp->b_linep) s += "|";
    return s;
}

struct Dot {
    int line;
    int off;
};

bool changed() { return (curbp->b_flag & BUF_CHANGED) != 0; }

class Undo : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(norvik_test::start_editor()); }
    void TearDown() override { norvik_test::stop_editor(); }

    // The buffer holds exactly these lines, as if just read: unchanged,
    // no history, dot at the given place.
    void load_lines(const std::vector<std::string> &lines, Dot dot) {
        curbp->b_flag &= ~BUF_CHANGED;
        ASSERT_EQ(bclear(curbp), TRUE);
        for (const std::string &l : lines) ASSERT_EQ(addline(curbp, l.c_str()), TRUE);
        LINE *lp = lforw(curbp->b_linep);
        for (int i = 0; i < dot.line; ++i) lp = lforw(lp);
        curwp->w_dotp = lp;
        curwp->w_doto = dot.off;
        curwp->w_linep = lforw(curbp->b_linep);
        for (int i = 0; i < MARK_COUNT; ++i) curwp->w_markp[i] = nullptr;
        curwp->w_flag |= WIN_HARD;
    }
    // Text as described at the top.
    void load(const std::string &text) {
        size_t bar = text.find('|');
        ASSERT_NE(bar, std::string::npos) << text;
        std::string plain = text.substr(0, bar) + text.substr(bar + 1);
        std::vector<std::string> lines;
        for (size_t from = 0; from < plain.size();) {
            size_t to = plain.find('\n', from);
            lines.push_back(plain.substr(from, to - from));
            from = to + 1;
        }
        Dot dot{0, 0};
        for (size_t i = 0; i < bar; ++i)
            if (text[i] == '\n') ++dot.line;
        size_t nl = bar == 0 ? std::string::npos : text.rfind('\n', bar - 1);
        dot.off = (int)(nl == std::string::npos ? bar : bar - nl - 1);
        load_lines(lines, dot);
    }
    // Run the keys through the main loop; the script's end leaves it.
    void keys(const Keys &k) {
        eexitflag = FALSE;
        prefix = 0;  // a script may end in a prefix key
        fake().keys(k);
        norvik_test::run_editor();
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
        {"ab|\n", {"^X", "#", "tr a-z A-Z", "^M"}, "ab|\n"},      // a filter
        {"|\n", {"^X", "^I", "/dev/null", "^M", "q"}, "|\n"},     // typing after an empty insert
    };
    for (const auto &c : cases) {
        load(c.before);
        Keys k = c.keys;
        k.push_back("^_");
        keys(k);
        EXPECT_EQ(buffer_with_dot(), c.after) << c.before << " " << ::testing::PrintToString(c.keys);
    }
}

TEST_F(Undo, CountsAndDirections) {
    load("|\n");
    keys({"a", "^F", "b", "^F", "c"});  // three steps
    keys({"^U", "2", "^_"});
    EXPECT_EQ(buffer_with_dot(), "a\n|");
    keys({"^U", "-", "1", "^_"});  // a negative count redoes
    EXPECT_EQ(buffer_with_dot(), "a\nb|\n");
    keys({"^U", "-", "5", "M-_"});  // and undoes, as far as there is history
    EXPECT_EQ(buffer_with_dot(), "|\n");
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
        std::string text = buffer_with_dot();
        curbp->b_mode |= c.modes;
        lastmesg[0] = '\0';
        EXPECT_EQ(undo_steps(1, c.redo), FALSE) << c.message;
        EXPECT_STREQ(lastmesg, c.message);
        EXPECT_EQ(buffer_with_dot(), text);
        curbp->b_mode &= ~c.modes;
    }
}

TEST_F(Undo, NarrowedBufferRefusesStepsOutsideIt) {
    load("|one\ntwo\nthree\nfour\n");
    keys({"X", "M->", "Y"});  // a change in the first line and one after the last
    keys({"M-<", "^N", "M- ", "^N", "^N", "^X<"});  // narrowed to two and three
    EXPECT_EQ(buffer_with_dot(), "|two\nthree\n");
    keys({"^_"});
    EXPECT_STREQ(lastmesg, "[Change lies outside the narrowed text]");
    EXPECT_EQ(buffer_with_dot(), "|two\nthree\n");
    // A change made inside goes back, narrowed or not.
    keys({"^E", "!"});
    keys({"^_"});
    EXPECT_EQ(buffer_with_dot(), "two|\nthree\n");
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
    EXPECT_EQ(buffer_with_dot(), "one\n|two\nthree\n");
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
    keys({"^X^R", "/dev/null", "^M", "y"});
    keys({"^_"});
    EXPECT_STREQ(lastmesg, "[Nothing to undo]");
}

// A step bigger than the cap is not kept; older steps give way first.
TEST_F(Undo, HistoryStaysUnderItsCap) {
    long saved_cap = undo_cap;
    undo_cap = 4096;
    load_lines(std::vector<std::string>(200, std::string(100, 'a')), {0, 0});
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
