// The region between dot and mark, the region commands, and narrowing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/limits.h"
#include "display/message.h"
#include "edit/motion.h"
#include "edit/region.h"
#include "fake_terminal.h"
#include "text/kill_ring.h"
#include "text/line.h"
#include "text_helpers.h"

using namespace norvik;
using norvik_test::fake;
using norvik_test::kill_text;
using norvik_test::set_mark;
using norvik_test::shown;
using norvik_test::shown_at;

namespace {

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

class Region : public norvik_test::EditorTest {
protected:
    // A fresh editor holding the text of dot_at with dot at its "|" and
    // mark 0 at the "|" of mark_at.
    void fresh(const char *dot_at, const char *mark_at) {
        EditorTest::fresh(dot_at);
        set_mark(mark_at);
    }
    static std::string mark() { return shown_at(curwp->w_markp[0], curwp->w_marko[0]); }
};

}  // namespace

TEST_F(Region, DotAndMarkDelimitItWhicheverComesFirst) {
    struct {
        const char *dot, *mark;
        const char *start;
        const char *text;
    } cases[] = {
        {"one|\ntwo\nthree\n", "o|ne\ntwo\nthree\n", "o|ne\ntwo\nthree\n", "ne"},
        {"o|ne\ntwo\nthree\n", "one|\ntwo\nthree\n", "o|ne\ntwo\nthree\n", "ne"},
        {"on|e\ntwo\nthree\n", "one\ntwo\nt|hree\n", "on|e\ntwo\nthree\n", "e\rtwo\rt"},
        {"one\ntwo\nt|hree\n", "on|e\ntwo\nthree\n", "on|e\ntwo\nthree\n", "e\rtwo\rt"},
        // Mark at the end of the buffer.
        {"|one\ntwo\nthree\n", "one\ntwo\nthree\n|", "|one\ntwo\nthree\n", "one\rtwo\rthree\r"},
        // Dot there.
        {"one\ntwo\nthree\n|", "one\n|two\nthree\n", "one\n|two\nthree\n", "two\rthree\r"},
        {"one\ntw|o\nthree\n", "one\ntw|o\nthree\n", "one\ntw|o\nthree\n", ""},
    };
    for (const auto &c : cases) {
        fresh(c.dot, c.mark);
        REGION r;
        ASSERT_EQ(getregion(&r), TRUE);
        EXPECT_EQ(shown_at(r.r_linep, r.r_offset), c.start) << c.dot;
        ASSERT_EQ(r.r_size, (long)std::string(c.text).size()) << c.text;
        std::string buf(r.r_size + 1, 'x');
        EXPECT_STREQ(regtostr(buf.data(), &r), c.text);
    }

    // Only mark 0 delimits the region.
    fresh("o|ne\n", "on|e\n");
    norvik_test::clear_mark();
    ASSERT_EQ(setmark(TRUE, 7), TRUE);  // mark 7 at dot
    REGION r;
    EXPECT_EQ(getregion(&r), FALSE);
    EXPECT_STREQ(lastmesg, "No mark set in this window");
}

TEST_F(Region, ReglinesCountsTheLinesTouchedAndMovesDotToTheStart) {
    struct {
        const char *dot, *mark;
        int lines;
    } cases[] = {
        // Ends at a line's start: that line is not counted.
        {"a\nb\nc\nd\n|e\n", "a\n|b\nc\nd\ne\n", 3},
        {"a\n|b\nc\nd\ne\n", "a\nb\nc\nd\ne|\n", 4},
        {"|a\nb\nc\nd\ne\n", "|a\nb\nc\nd\ne\n", 0},  // empty at offset 0: no line at all
        {"a\nb|\nc\nd\ne\n", "a\nb\n|c\nd\ne\n", 1},  // just the line end
        {"|a\nb\nc\nd\ne\n", "a\nb\nc\nd\ne\n|", 5},  // the whole buffer
    };
    for (const auto &c : cases) {
        fresh(c.dot, c.mark);
        REGION r;
        ASSERT_EQ(getregion(&r), TRUE);
        EXPECT_EQ(reglines(), c.lines);
        EXPECT_EQ(curwp->w_dotp, r.r_linep);
        EXPECT_EQ(curwp->w_doto, r.r_offset);
    }
    fresh("|a\n", "|a\n");
    norvik_test::clear_mark();
    EXPECT_EQ(reglines(), 0);
}

TEST_F(Region, KillAndCopyFillTheKillRing) {
    fresh("one\ntwo\nthree\nfour\n|five\n", "one\n|two\nthree\nfour\nfive\n");
    run({"^W"});
    EXPECT_EQ(buffer_text(), "one\nfive");
    EXPECT_EQ(kill_text(), "two\nthree\nfour\n");
    EXPECT_EQ(shown(), "one\n|five\n");

    fresh("one\ntwo\nthree\nfour\n|five\n", "one\n|two\nthree\nfour\nfive\n");
    run({"^W", "^Y"});
    EXPECT_EQ(buffer_text(), "one\ntwo\nthree\nfour\nfive");

    // Copying leaves text, dot and the changed flag alone.
    fresh("one\ntw|o\nthree\nfour\nfive\n", "o|ne\ntwo\nthree\nfour\nfive\n");
    run({"M-W"});
    EXPECT_EQ(buffer_text(), "one\ntwo\nthree\nfour\nfive");
    EXPECT_EQ(kill_text(), "ne\ntw");
    EXPECT_STREQ(lastmesg, "[region copied]");
    EXPECT_EQ(curbp->b_flag & BUF_CHANGED, 0);
    EXPECT_EQ(shown(), "one\ntw|o\nthree\nfour\nfive\n");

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
        fresh("|abc\ndef\n", "abc\n|def\n");
        run(c.keys);
        EXPECT_EQ(kill_text(), c.kill) << ::testing::PrintToString(c.keys);
        kill_ring.select((kill_ring.current() + NRING - 1) % NRING);
        EXPECT_EQ(kill_text(), c.before) << ::testing::PrintToString(c.keys);
    }
}

TEST_F(Region, CaseChangesTheLettersOnly) {
    struct {
        std::vector<std::string> keys;
        const char *after;
    } cases[] = {
        {{"^X^U"}, "Hel|LO W\xC9RLD 1\nFOO Bar\n"},
        {{"^X^L"}, "Hel|lo w\xe9rld 1\nfoo Bar\n"},
    };
    for (const auto &c : cases) {
        fresh("Hel|Lo W\xe9RLD 1\nfoo Bar\n", "HelLo W\xe9RLD 1\nfoo| Bar\n");
        run(c.keys);
        EXPECT_EQ(shown(), c.after);
        EXPECT_NE(curbp->b_flag & BUF_CHANGED, 0);
    }
}

TEST_F(Region, IndentAndUndentWorkOnWholeLines) {
    struct {
        const char *dot, *mark;
        bool cmode;
        std::vector<std::string> keys;
        const char *after;
    } cases[] = {
        {"a\n\n#x\nb|\n", "a|\n\n#x\nb\n", true, {"M-)"}, "\ta\n\t\n#x\n\tb"},
        {"a\n#x\n|b\n", "|a\n#x\nb\n", false, {"^U", "2", "M-)"}, "\t\ta\n\t\t#x\nb"},
        {"\t\tx\n\t y\n  z|\n\tw\n", "|\t\tx\n\t y\n  z\n\tw\n", false, {"^U", "2", "M-("},
         "x\n y\n  z\n\tw"},
        {"\tx|\n", "\tx|\n", false, {"M-("}, "x"},  // a region inside one line: its line
    };
    for (const auto &c : cases) {
        fresh(c.dot, c.mark);
        if (c.cmode) norvik_test::add_modes(MODE_CMODE);
        run(c.keys);
        EXPECT_EQ(buffer_text(), c.after) << c.dot;
        EXPECT_EQ(curwp->w_doto, 0);
    }

    // A count below one changes no text but still walks the region's
    // lines and succeeds.
    for (int (*fn)(int, int) : {indent_region, undent_region}) {
        fresh("\ta\n\t|b\nc\n", "|\ta\n\tb\nc\n");
        EXPECT_EQ(fn(TRUE, -1), TRUE);
        EXPECT_EQ(buffer_text(), "\ta\n\tb\nc");
        EXPECT_EQ(shown(), "\ta\n\tb\n|c\n");
    }

    // Without a mark both say so and succeed, changing nothing.
    fresh("|a\n", "|a\n");
    norvik_test::clear_mark();
    EXPECT_EQ(indent_region(FALSE, 1), TRUE);
    EXPECT_STREQ(lastmesg, "No mark set in this window");
    EXPECT_EQ(undent_region(FALSE, 1), TRUE);
    EXPECT_EQ(buffer_text(), "a");
    EXPECT_EQ(curbp->b_flag & BUF_CHANGED, 0);
}

TEST_F(Region, NarrowingKeepsTheRegionsLinesAndWideningRestoresAll) {
    const char *all = "l1\nl2\nl3\nl4\nl5\nl6\nl7\nl8";
    const char *dot_l6 = "l1\nl2\nl3\nl4\nl5\nl|6\nl7\nl8\n";
    const char *mark_l3 = "l1\nl2\nl|3\nl4\nl5\nl6\nl7\nl8\n";
    struct {
        const char *dot, *mark;
        const char *narrowed;
    } cases[] = {
        {dot_l6, mark_l3, "l3\nl4\nl5"},  // the line the region ends in stays out
        {"l1\nl2\nl3\n|l4\nl5\nl6\nl7\nl8\n", "l1\nl2\n|l3\nl4\nl5\nl6\nl7\nl8\n", "l3"},
        // Nothing to hide.
        {"|l1\nl2\nl3\nl4\nl5\nl6\nl7\nl8\n", "l1\nl2\nl3\nl4\nl5\nl6\nl7\nl8\n|", all},
        // The lines above only.
        {"l1\nl2\nl3\nl4\nl5\nl6\nl7\nl8|\n", "l1\nl2\nl3\nl4\nl5\nl6\n|l7\nl8\n", "l7"},
        // The lines below only.
        {"l1\n|l2\nl3\nl4\nl5\nl6\nl7\nl8\n", "l|1\nl2\nl3\nl4\nl5\nl6\nl7\nl8\n", "l1"},
    };
    for (const auto &c : cases) {
        fresh(c.dot, c.mark);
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
    fresh(dot_l6, mark_l3);
    run({"^X<", "M->", "M-.", "^X>"});
    EXPECT_EQ(shown(), "l1\nl2\nl3\nl4\nl5\n|l6\nl7\nl8\n");
    EXPECT_EQ(mark(), "l1\nl2\nl3\nl4\nl5\n|l6\nl7\nl8\n");

    // All of the narrowed text deleted: above and below meet.
    fresh(dot_l6, mark_l3);
    run({"^X<", "M-.", "M->", "^W", "^X>"});
    EXPECT_EQ(buffer_text(), "l1\nl2\nl6\nl7\nl8");

    // Edits inside the narrowed text stay where they were made.
    fresh(dot_l6, mark_l3);
    run({"^X<", "M->", "x", "M-<", "y", "^X>"});
    EXPECT_EQ(buffer_text(), "l1\nl2\nyl3\nl4\nl5\nx\nl6\nl7\nl8");
}

TEST_F(Region, NarrowingRefusals) {
    fresh("l1\nl2\nl3|\n", "l1\nl2\nl|3\n");
    EXPECT_EQ(narrow(FALSE, 1), FALSE);
    EXPECT_STREQ(lastmesg, "%Must narrow at least 1 full line");
    EXPECT_EQ(shown(), "l1\nl2\n|l3\n");
    EXPECT_EQ(curbp->b_flag & BUF_NARROWED, 0);

    EXPECT_EQ(widen(FALSE, 1), FALSE);
    EXPECT_STREQ(lastmesg, "%This buffer is not narrowed");

    fresh("l1\nl2\n|l3\n", "l1\n|l2\nl3\n");
    ASSERT_EQ(narrow(FALSE, 1), TRUE);
    EXPECT_EQ(narrow(FALSE, 1), FALSE);
    EXPECT_STREQ(lastmesg, "%This buffer is already narrowed");
    EXPECT_EQ(buffer_text(), "l2");

    fresh("l|1\n", "l|1\n");
    norvik_test::clear_mark();
    EXPECT_EQ(narrow(FALSE, 1), FALSE);
    EXPECT_STREQ(lastmesg, "No mark set in this window");
}

TEST_F(Region, ViewModeAllowsOnlyCopyAndNarrowing) {
    for (const char *key : {"^W", "^X^U", "^X^L", "M-)", "M-("}) {
        fresh("\tab\nc|d\n", "|\tab\ncd\n");
        norvik_test::add_modes(MODE_VIEW);
        run({key});
        EXPECT_EQ(buffer_text(), "\tab\ncd") << key;
        EXPECT_STREQ(lastmesg, "[Key illegal in VIEW mode]") << key;
    }
    fresh("\tab\nc|d\n", "|\tab\ncd\n");
    norvik_test::add_modes(MODE_VIEW);
    run({"M-W", "^X<"});
    EXPECT_EQ(kill_text(), "\tab\nc");
    EXPECT_EQ(buffer_text(), "\tab");
}

TEST_F(Region, RegionVariableText) {
    const std::string r300(300, 'r');
    fresh((r300 + "|\n").c_str(), ("|" + r300 + "\n").c_str());
    char buf[NSTRING];
    EXPECT_EQ(std::string(getreg(buf)), std::string(NSTRING - 1, 'r'));

    fresh("ab\nc|d\n", "|ab\ncd\n");
    EXPECT_STREQ(getreg(buf), "ab\rc");

    norvik_test::clear_mark();
    EXPECT_STREQ(getreg(buf), "ERROR");
    EXPECT_STREQ(lastmesg, "No mark set in this window");
}
