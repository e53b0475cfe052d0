// The region between dot and mark, the region commands, and narrowing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/limits.h"
#include "command/loop.h"
#include "display/message.h"
#include "edit/motion.h"
#include "edit/region.h"
#include "fake_terminal.h"
#include "text/kill_ring.h"
#include "text/line.h"
#include "text_helpers.h"

using namespace norvik;
using norvik_test::fake;

namespace {

// A position as (line number from 1, offset); the end of the buffer is
// the line after the last.
struct Pos {
    int line;
    int off;
};

LINE *line_at(int n) {
    LINE *lp = lforw(curbp->b_linep);
    while (--n > 0) lp = lforw(lp);
    return lp;
}

Pos pos_of(LINE *lp, int off) {
    int n = 1;
    for (LINE *p = lforw(curbp->b_linep); p != lp && p != curbp->b_linep; p = lforw(p)) ++n;
    return {n, off};
}

// The text of the ring with "\n" between lines, checking the links both
// ways on the way.
std::string buffer_text() {
    std::string s;
    LINE *hdr = curbp->b_linep;
    for (LINE *lp = lforw(hdr); lp != hdr; lp = lforw(lp)) {
        EXPECT_EQ(lback(lforw(lp)), lp) << "broken ring";
        if (lp != lforw(hdr)) s += '\n';
        s.append(reinterpret_cast<const char *>(lp->l_text), llength(lp));
    }
    EXPECT_EQ(lforw(lback(hdr)), hdr);
    return s;
}

using norvik_test::kill_text;

class Region : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(norvik_test::start_editor()); }
    void TearDown() override { norvik_test::stop_editor(); }

    // A fresh editor holding text ("\r" between lines), dot and mark 0 set.
    void fresh(const char *text, Pos dot, Pos mark) {
        ASSERT_TRUE(norvik_test::start_editor());
        ASSERT_EQ(linstr(text), TRUE);
        curwp->w_dotp = line_at(dot.line);
        curwp->w_doto = dot.off;
        curwp->w_markp[0] = line_at(mark.line);
        curwp->w_marko[0] = mark.off;
        curbp->b_flag &= ~BUF_CHANGED;
    }
    void run(const std::vector<std::string> &keys) {
        fake().keys(keys);
        norvik_test::run_editor();
    }
    Pos dot() { return pos_of(curwp->w_dotp, curwp->w_doto); }
    Pos mark() { return pos_of(curwp->w_markp[0], curwp->w_marko[0]); }
};

#define EXPECT_POS(p, l, o)        \
    do {                           \
        Pos p_ = (p);              \
        EXPECT_EQ(p_.line, (l));   \
        EXPECT_EQ(p_.off, (o));    \
    } while (0)

}  // namespace

TEST_F(Region, DotAndMarkDelimitItWhicheverComesFirst) {
    struct {
        Pos dot, mark;
        Pos start;
        const char *text;
    } cases[] = {
        {{1, 3}, {1, 1}, {1, 1}, "ne"},
        {{1, 1}, {1, 3}, {1, 1}, "ne"},
        {{1, 2}, {3, 1}, {1, 2}, "e\rtwo\rt"},
        {{3, 1}, {1, 2}, {1, 2}, "e\rtwo\rt"},
        {{1, 0}, {4, 0}, {1, 0}, "one\rtwo\rthree\r"},  // mark at the end of the buffer
        {{4, 0}, {2, 0}, {2, 0}, "two\rthree\r"},       // dot there
        {{2, 2}, {2, 2}, {2, 2}, ""},
    };
    for (const auto &c : cases) {
        fresh("one\rtwo\rthree", c.dot, c.mark);
        REGION r;
        ASSERT_EQ(getregion(&r), TRUE);
        EXPECT_POS(pos_of(r.r_linep, r.r_offset), c.start.line, c.start.off);
        ASSERT_EQ(r.r_size, (long)std::string(c.text).size()) << c.text;
        std::string buf(r.r_size + 1, 'x');
        EXPECT_STREQ(regtostr(buf.data(), &r), c.text);
    }

    // Only mark 0 delimits the region.
    fresh("one", {1, 1}, {1, 2});
    curwp->w_markp[0] = nullptr;
    curwp->w_markp[7] = curwp->w_dotp;
    REGION r;
    EXPECT_EQ(getregion(&r), FALSE);
    EXPECT_STREQ(lastmesg, "No mark set in this window");
}

TEST_F(Region, ReglinesCountsTheLinesTouchedAndMovesDotToTheStart) {
    struct {
        Pos dot, mark;
        int lines;
    } cases[] = {
        {{5, 0}, {2, 0}, 3},  // ends at a line's start: that line is not counted
        {{2, 0}, {5, 1}, 4},
        {{1, 0}, {1, 0}, 0},  // empty at offset 0: no line at all
        {{2, 1}, {3, 0}, 1},  // just the line end
        {{1, 0}, {6, 0}, 5},  // the whole buffer
    };
    for (const auto &c : cases) {
        fresh("a\rb\rc\rd\re", c.dot, c.mark);
        REGION r;
        ASSERT_EQ(getregion(&r), TRUE);
        EXPECT_EQ(reglines(), c.lines);
        EXPECT_EQ(curwp->w_dotp, r.r_linep);
        EXPECT_EQ(curwp->w_doto, r.r_offset);
    }
    fresh("a", {1, 0}, {1, 0});
    curwp->w_markp[0] = nullptr;
    EXPECT_EQ(reglines(), 0);
}

TEST_F(Region, KillAndCopyFillTheKillRing) {
    const char *five = "one\rtwo\rthree\rfour\rfive";
    fresh(five, {5, 0}, {2, 0});
    run({"^W"});
    EXPECT_EQ(buffer_text(), "one\nfive");
    EXPECT_EQ(kill_text(), "two\nthree\nfour\n");
    EXPECT_POS(dot(), 2, 0);

    fresh(five, {5, 0}, {2, 0});
    run({"^W", "^Y"});
    EXPECT_EQ(buffer_text(), "one\ntwo\nthree\nfour\nfive");

    // Copying leaves text, dot and the changed flag alone.
    fresh(five, {2, 2}, {1, 1});
    run({"M-W"});
    EXPECT_EQ(buffer_text(), "one\ntwo\nthree\nfour\nfive");
    EXPECT_EQ(kill_text(), "ne\ntw");
    EXPECT_STREQ(lastmesg, "[region copied]");
    EXPECT_EQ(curbp->b_flag & BUF_CHANGED, 0);
    EXPECT_POS(dot(), 2, 2);

    // A kill right after another kill joins it; anything in between
    // starts a new one.
    struct {
        std::vector<std::string> keys;
        const char *kill;
        const char *before;  // the kill before the current one
    } cases[] = {
        {{"^K", "^W"}, "abc\n", ""},
        {{"^K", "^E", "^W"}, "\n", "abc"},
        {{"^K", "M-W"}, "abc\n", ""},
    };
    for (const auto &c : cases) {
        fresh("abc\rdef", {1, 0}, {2, 0});
        run(c.keys);
        EXPECT_EQ(kill_text(), c.kill) << ::testing::PrintToString(c.keys);
        kill_index = (kill_index + NRING - 1) % NRING;
        EXPECT_EQ(kill_text(), c.before) << ::testing::PrintToString(c.keys);
    }
}

TEST_F(Region, CaseChangesTheLettersOnly) {
    struct {
        std::vector<std::string> keys;
        const char *after;
    } cases[] = {
        {{"^X^U"}, "HelLO W\xC9RLD 1\nFOO Bar"},
        {{"^X^L"}, "Hello w\xe9rld 1\nfoo Bar"},
    };
    for (const auto &c : cases) {
        fresh("HelLo W\xe9RLD 1\rfoo Bar", {1, 3}, {2, 3});
        run(c.keys);
        EXPECT_EQ(buffer_text(), c.after);
        EXPECT_POS(dot(), 1, 3);
        EXPECT_NE(curbp->b_flag & BUF_CHANGED, 0);
    }
}

TEST_F(Region, IndentAndUndentWorkOnWholeLines) {
    struct {
        const char *text;
        Pos dot, mark;
        bool cmode;
        std::vector<std::string> keys;
        const char *after;
    } cases[] = {
        {"a\r\r#x\rb", {4, 1}, {1, 1}, true, {"M-)"}, "\ta\n\t\n#x\n\tb"},
        {"a\r#x\rb", {3, 0}, {1, 0}, false, {"^U", "2", "M-)"}, "\t\ta\n\t\t#x\nb"},
        {"\t\tx\r\t y\r  z\r\tw", {3, 3}, {1, 0}, false, {"^U", "2", "M-("}, "x\n y\n  z\n\tw"},
        {"\tx", {1, 2}, {1, 2}, false, {"M-("}, "x"},  // a region inside one line: its line
    };
    for (const auto &c : cases) {
        fresh(c.text, c.dot, c.mark);
        if (c.cmode) curbp->b_mode |= MODE_CMODE;
        run(c.keys);
        EXPECT_EQ(buffer_text(), c.after) << c.text;
        EXPECT_EQ(curwp->w_doto, 0);
    }

    // A count below one changes no text but still walks the region's
    // lines and succeeds.
    for (int (*fn)(int, int) : {indent_region, undent_region}) {
        fresh("\ta\r\tb\rc", {2, 1}, {1, 0});
        EXPECT_EQ(fn(TRUE, -1), TRUE);
        EXPECT_EQ(buffer_text(), "\ta\n\tb\nc");
        EXPECT_POS(dot(), 3, 0);
    }

    // Without a mark both say so and succeed, changing nothing.
    fresh("a", {1, 0}, {1, 0});
    curwp->w_markp[0] = nullptr;
    EXPECT_EQ(indent_region(FALSE, 1), TRUE);
    EXPECT_STREQ(lastmesg, "No mark set in this window");
    EXPECT_EQ(undent_region(FALSE, 1), TRUE);
    EXPECT_EQ(buffer_text(), "a");
    EXPECT_EQ(curbp->b_flag & BUF_CHANGED, 0);
}

TEST_F(Region, NarrowingKeepsTheRegionsLinesAndWideningRestoresAll) {
    const char *eight = "l1\rl2\rl3\rl4\rl5\rl6\rl7\rl8";
    const char *all = "l1\nl2\nl3\nl4\nl5\nl6\nl7\nl8";
    struct {
        Pos dot, mark;
        const char *narrowed;
    } cases[] = {
        {{6, 1}, {3, 1}, "l3\nl4\nl5"},  // the line the region ends in stays out
        {{4, 0}, {3, 0}, "l3"},
        {{1, 0}, {9, 0}, all},            // nothing to hide
        {{8, 2}, {7, 0}, "l7"},           // the lines above only
        {{2, 0}, {1, 1}, "l1"},           // the lines below only
    };
    for (const auto &c : cases) {
        fresh(eight, c.dot, c.mark);
        run({"^X<"});
        EXPECT_EQ(buffer_text(), c.narrowed);
        EXPECT_NE(curbp->b_flag & BUF_NARROWED, 0);
        EXPECT_STREQ(lastmesg, "[Buffer is narrowed]");
        EXPECT_EQ(curwp->w_dotp, lforw(curbp->b_linep));
        EXPECT_EQ(curwp->w_markp[0], lforw(curbp->b_linep));
        EXPECT_NE(norvik_test::screen_row(22).find("<>"), std::string::npos) << norvik_test::screen_row(22);
        EXPECT_EQ(widen(FALSE, 1), TRUE);
        EXPECT_EQ(buffer_text(), all);
        EXPECT_EQ(curbp->b_flag & BUF_NARROWED, 0);
        EXPECT_STREQ(lastmesg, "[Buffer is widened]");
    }

    // End of the narrowed text, mark there, widen: both at the first line
    // that was hidden below.
    fresh(eight, {6, 1}, {3, 1});
    run({"^X<", "M->", "M-.", "^X>"});
    EXPECT_POS(dot(), 6, 0);
    EXPECT_POS(mark(), 6, 0);

    // All of the narrowed text deleted: above and below meet.
    fresh(eight, {6, 1}, {3, 1});
    run({"^X<", "M-.", "M->", "^W", "^X>"});
    EXPECT_EQ(buffer_text(), "l1\nl2\nl6\nl7\nl8");

    // Edits inside the narrowed text stay where they were made.
    fresh(eight, {6, 1}, {3, 1});
    run({"^X<", "M->", "x", "M-<", "y", "^X>"});
    EXPECT_EQ(buffer_text(), "l1\nl2\nyl3\nl4\nl5\nx\nl6\nl7\nl8");
}

TEST_F(Region, NarrowingRefusals) {
    fresh("l1\rl2\rl3", {3, 2}, {3, 1});
    EXPECT_EQ(narrow(FALSE, 1), FALSE);
    EXPECT_STREQ(lastmesg, "%Must narrow at least 1 full line");
    EXPECT_POS(dot(), 3, 0);
    EXPECT_EQ(curbp->b_flag & BUF_NARROWED, 0);

    EXPECT_EQ(widen(FALSE, 1), FALSE);
    EXPECT_STREQ(lastmesg, "%This buffer is not narrowed");

    fresh("l1\rl2\rl3", {3, 0}, {2, 0});
    ASSERT_EQ(narrow(FALSE, 1), TRUE);
    EXPECT_EQ(narrow(FALSE, 1), FALSE);
    EXPECT_STREQ(lastmesg, "%This buffer is already narrowed");
    EXPECT_EQ(buffer_text(), "l2");

    fresh("l1", {1, 1}, {1, 1});
    curwp->w_markp[0] = nullptr;
    EXPECT_EQ(narrow(FALSE, 1), FALSE);
    EXPECT_STREQ(lastmesg, "No mark set in this window");
}

TEST_F(Region, ViewModeAllowsOnlyCopyAndNarrowing) {
    for (const char *key : {"^W", "^X^U", "^X^L", "M-)", "M-("}) {
        fresh("\tab\rcd", {2, 1}, {1, 0});
        curbp->b_mode |= MODE_VIEW;
        run({key});
        EXPECT_EQ(buffer_text(), "\tab\ncd") << key;
        EXPECT_STREQ(lastmesg, "[Key illegal in VIEW mode]") << key;
    }
    fresh("\tab\rcd", {2, 1}, {1, 0});
    curbp->b_mode |= MODE_VIEW;
    run({"M-W", "^X<"});
    EXPECT_EQ(kill_text(), "\tab\nc");
    EXPECT_EQ(buffer_text(), "\tab");
}

TEST_F(Region, RegionVariableText) {
    fresh(std::string(300, 'r').c_str(), {1, 300}, {1, 0});
    char buf[NSTRING];
    EXPECT_EQ(std::string(getreg(buf)), std::string(NSTRING - 1, 'r'));

    fresh("ab\rcd", {2, 1}, {1, 0});
    EXPECT_STREQ(getreg(buf), "ab\rc");

    curwp->w_markp[0] = nullptr;
    EXPECT_STREQ(getreg(buf), "ERROR");
    EXPECT_STREQ(lastmesg, "No mark set in this window");
}
