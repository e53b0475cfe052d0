// Window commands: the layout arithmetic of splitting, deleting and
// resizing, choosing windows, scrolling, and the screen-size commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/message.h"
#include "display/modeline.h"
#include "display/redisplay.h"
#include "display/window.h"
#include "edit/motion.h"
#include "fake_terminal.h"
#include "text_helpers.h"
#include "terminal/term.h"
#include "text/buffer.h"
#include "text/line.h"

using namespace norvik;
using norvik_test::fake;
using norvik_test::screen_row;

namespace {

// The tests call the window commands directly and compare the whole window list, as pairs of top
// row and text rows, with the layout worked out by hand. With mode lines on, each window is
// followed by one mode-line row, so the next one starts at its top plus its rows plus 1. The
// fixture fills the buffer with numbered lines, which lets a test tell from the line at the top of
// a window whether text stayed in place on the screen. Commands take a flag and a number, and the
// number counts as an argument when the flag is TRUE. Several tests start the editor again midway
// to get another screen height.
struct Layout {
    int toprow;
    int ntrows;
};

// Both operators stand in the namespace of Layout so that argument-dependent lookup finds them,
// the first for comparing vectors and the second for printing a layout when a test fails.
bool operator==(const Layout &a, const Layout &b) { return a.toprow == b.toprow && a.ntrows == b.ntrows; }
std::ostream &operator<<(std::ostream &os, const Layout &l) { return os << "{" << l.toprow << "," << l.ntrows << "}"; }

std::vector<Layout> layout() {
    std::vector<Layout> out;
    for (WINDOW *wp = wheadp; wp != nullptr; wp = wp->w_wndp) out.push_back({wp->w_toprow, wp->w_ntrows});
    return out;
}

// Counts from 0 at the first line. The header line, which stands for the position past the end,
// gives the number of lines, because the loop condition is tested before the check inside. A line
// that is not in the buffer gives -1.
int line_number(WINDOW *wp, LINE *lp) {
    int n = 0;
    for (LINE *p = lforw(wp->w_bufp->b_linep); p != lp; p = lforw(p)) {
        if (p == wp->w_bufp->b_linep) return -1;
        ++n;
    }
    return n;
}

class Windows : public norvik_test::EditorTest {
protected:
    // rows terminal lines; the buffer gets n numbered lines, dot at the top.
    void start(int rows, int nlines = 60) {
        // This hides the fixture's own start, which is called by its full name to bring up the
        // editor at the wanted height and 80 columns.
        EditorTest::start({}, rows, 80);
        // The bar marks where load puts dot, here before the first line.
        std::string text = "|";
        for (int i = 0; i < nlines; ++i) text += "line " + std::to_string(i) + "\n";
        norvik_test::load(text + "\n");
        lchange(WIN_HARD);  // as if typed: the mode lines show it changed
        draw();
    }
    // Brings the screen up to date and drops the bytes sent, so that later checks begin from a
    // settled screen.
    void draw() {
        update(FALSE);
        fake().take_output();
    }
    std::string msg() { return lastmesg; }
};

TEST_F(Windows, SplittingTwentyOneRows) {
    // The terminal's 23 rows hold 21 text rows, the mode line and the message line. The split
    // spends one text row on a second mode line, and the remaining 20 are shared as 10 and 10.
    start(23);  // one window of 21 rows
    ASSERT_EQ(layout(), (std::vector<Layout>{{0, 21}}));
    WINDOW *old = curwp;
    ASSERT_EQ(splitwind(FALSE, 1), TRUE);
    EXPECT_EQ(layout(), (std::vector<Layout>{{0, 10}, {11, 10}}));
    EXPECT_EQ(curwp, old);  // dot was in the upper half: the new one is below
    EXPECT_EQ(curbp->b_nwnd, 2);
    WINDOW *lower = old->w_wndp;
    EXPECT_EQ(lower->w_dotp, old->w_dotp);
    EXPECT_EQ(lower->w_fcolor, gfcolor);
    draw();
    // The current window's mode line is filled with "=" and the other's with spaces; the "*" marks
    // a changed buffer in both.
    EXPECT_EQ(screen_row(10).substr(0, 4), "=*==");
    EXPECT_EQ(screen_row(21).substr(0, 4), " *  ");  // the other window's mode line
}

TEST_F(Windows, SplitPlacement) {
    struct Case {
        int f, n, dotline;
        std::vector<Layout> want;
        int current;  // index of the current window afterwards
        int top0, top1;  // top lines of both windows
    };
    const Case cases[] = {
        {FALSE, 1, 3, {{0, 10}, {11, 10}}, 0, 0, 0},
        {FALSE, 1, 10, {{0, 10}, {11, 10}}, 0, 1, 1},  // dot would fall on the new mode line
        {FALSE, 1, 15, {{0, 10}, {11, 10}}, 1, 11, 11},
        {TRUE, 1, 15, {{0, 10}, {11, 10}}, 0, 0, 0},
        {TRUE, 2, 3, {{0, 10}, {11, 10}}, 1, 11, 11},
    };
    for (const Case &c : cases) {
        start(23);
        forwline(FALSE, c.dotline);
        draw();
        SCOPED_TRACE("f " + std::to_string(c.f) + " n " + std::to_string(c.n) + " dot " + std::to_string(c.dotline));
        ASSERT_EQ(splitwind(c.f, c.n), TRUE);
        EXPECT_EQ(layout(), c.want);
        // The window number counts from 1, while the index in the table counts from 0.
        EXPECT_EQ(getcwnum(), c.current + 1);
        EXPECT_EQ(line_number(wheadp, wheadp->w_linep), c.top0);
        EXPECT_EQ(line_number(wheadp, wheadp->w_wndp->w_linep), c.top1);
        // The screen keeps its own pointer to its first window, which has to agree with the head
        // of the list whichever half is current.
        EXPECT_EQ(first_screen->s_first_window, wheadp);
    }
}

TEST_F(Windows, SmallestSplits) {
    // Three rows are the least that can be split with mode lines on: one for each window and one
    // for the new mode line. Two rows would leave a single row for both windows.
    start(5);  // 3 text rows
    EXPECT_EQ(splitwind(FALSE, 1), TRUE);
    EXPECT_EQ(layout(), (std::vector<Layout>{{0, 1}, {2, 1}}));
    start(4);  // 2 text rows
    EXPECT_EQ(splitwind(FALSE, 1), FALSE);
    EXPECT_EQ(msg(), "Cannot split a 2 line window");
    EXPECT_EQ(layout(), (std::vector<Layout>{{0, 2}}));
    norvik_test::set_variable("$modeflag", "FALSE");  // without mode lines a 2-row window can be split
    EXPECT_EQ(splitwind(FALSE, 1), TRUE);
}

TEST_F(Windows, DeletingTheTopWindowKeepsTheTextBelowInPlace) {
    start(23);
    splitwind(FALSE, 1);
    nextwind(FALSE, 1);
    // The lower window must show lines well past the start of the buffer: the 11 rows it gains
    // above need 11 earlier lines to fill them if its text is to stay in place.
    forwline(FALSE, 25);  // lower window scrolls to show other lines
    draw();
    prevwind(FALSE, 1);
    draw();
    std::vector<std::string> before;
    // Rows 11 to 20 are the lower window's text rows. Its mode line on row 21 is left out, since
    // that changes when the window becomes current.
    for (int r = 11; r < 21; ++r) before.push_back(screen_row(r));
    ASSERT_EQ(delwind(FALSE, 1), TRUE);
    EXPECT_EQ(layout(), (std::vector<Layout>{{0, 21}}));
    EXPECT_EQ(curbp->b_nwnd, 1);
    draw();
    for (int r = 11; r < 21; ++r) EXPECT_EQ(screen_row(r), before[r - 11]) << "row " << r;
    EXPECT_EQ(delwind(FALSE, 1), FALSE);
    EXPECT_EQ(msg(), "Can not delete this window");
}

TEST_F(Windows, DeletingALowerWindowGivesItsRowsUpward) {
    start(24);
    splitwind(FALSE, 1);
    splitwind(FALSE, 1);
    // When the rows do not divide evenly, the lower window gets the odd one: 22 rows less a mode
    // line are 21, shared as 10 and 11, and then 10 less one are 9, shared as 4 and 5.
    ASSERT_EQ(layout(), (std::vector<Layout>{{0, 4}, {5, 5}, {11, 11}}));
    nextwind(TRUE, 2);
    ASSERT_EQ(delwind(FALSE, 1), TRUE);
    // The deleted window gives up its 5 rows and its mode line, so the window above grows from 4
    // to 10.
    EXPECT_EQ(layout(), (std::vector<Layout>{{0, 10}, {11, 11}}));
    EXPECT_EQ(getcwnum(), 1);
}

TEST_F(Windows, GrowAndShrink) {
    start(23);
    EXPECT_EQ(enlargewind(TRUE, 1), FALSE);
    EXPECT_EQ(msg(), "Only one window");
    splitwind(FALSE, 1);  // {0,10} {11,10}, upper current
    // The neighbour has 10 rows and must keep at least one, so 9 is the most that can be taken.
    // Shrinking by all 10 rows fails by the same rule, and a refusal leaves the layout alone.
    EXPECT_EQ(enlargewind(TRUE, 10), FALSE);
    EXPECT_EQ(msg(), "Impossible change");
    EXPECT_EQ(shrinkwind(TRUE, 10), FALSE);
    EXPECT_EQ(msg(), "Impossible change");
    EXPECT_EQ(layout(), (std::vector<Layout>{{0, 10}, {11, 10}}));

    ASSERT_EQ(enlargewind(TRUE, 9), TRUE);
    EXPECT_EQ(layout(), (std::vector<Layout>{{0, 19}, {20, 1}}));
    // The lower window's top edge moved down: its text stays in place.
    EXPECT_EQ(line_number(wheadp->w_wndp, wheadp->w_wndp->w_linep), 9);
    ASSERT_EQ(enlargewind(TRUE, -4), TRUE);  // a negative growth shrinks
    EXPECT_EQ(layout(), (std::vector<Layout>{{0, 15}, {16, 5}}));
    // The edge went back up from row 20 to row 16, so the top line goes back by 4 as well, from 9
    // to 5.
    EXPECT_EQ(line_number(wheadp->w_wndp, wheadp->w_wndp->w_linep), 5);

    // From the last window the neighbour is the one above.
    nextwind(FALSE, 1);
    ASSERT_EQ(shrinkwind(TRUE, 2), TRUE);
    EXPECT_EQ(layout(), (std::vector<Layout>{{0, 17}, {18, 3}}));
    // The argument is the wanted height, not a change: going from 3 rows to 6 takes 3 from the
    // window above. Without an argument the call succeeds and changes nothing.
    ASSERT_EQ(resize(TRUE, 6), TRUE);
    EXPECT_EQ(layout(), (std::vector<Layout>{{0, 14}, {15, 6}}));
    EXPECT_EQ(resize(FALSE, 1), TRUE);
    EXPECT_EQ(layout(), (std::vector<Layout>{{0, 14}, {15, 6}}));
}

TEST_F(Windows, ChoosingWindows) {
    start(24);
    splitwind(FALSE, 1);
    splitwind(FALSE, 1);
    EXPECT_EQ(gettwnum(), 3);
    // A negative number counts from the bottom, so -1 is the last window. With three windows the
    // valid numbers are 1 to 3 and -1 to -3.
    EXPECT_EQ(nextwind(TRUE, -1), TRUE);
    EXPECT_EQ(getcwnum(), 3);
    for (int n : {0, 4, -4}) {
        EXPECT_EQ(nextwind(TRUE, n), FALSE) << n;
        EXPECT_EQ(msg(), "Window number out of range");
        EXPECT_EQ(getcwnum(), 3);
    }
    nextwind(FALSE, 1);
    EXPECT_EQ(getcwnum(), 1);  // after the last comes the first
    prevwind(FALSE, 1);
    EXPECT_EQ(getcwnum(), 3);
    prevwind(TRUE, 1);  // counted from the bottom
    EXPECT_EQ(getcwnum(), 3);
    prevwind(TRUE, 3);
    EXPECT_EQ(getcwnum(), 1);
    EXPECT_EQ(curbp, curwp->w_bufp);

    nextwind(TRUE, 2);
    savewnd(FALSE, 1);
    nextwind(TRUE, 3);
    EXPECT_EQ(restwnd(FALSE, 1), TRUE);
    EXPECT_EQ(getcwnum(), 2);
    // Window 2 is both current and the saved one. Once it is deleted, restoring must notice that
    // it is gone and fail.
    delwind(FALSE, 1);
    EXPECT_EQ(restwnd(FALSE, 1), FALSE);
    EXPECT_EQ(msg(), "[No such window exists]");
}

TEST_F(Windows, MovingTheViewPastTheEnd) {
    start(24, 5);
    EXPECT_EQ(mvdnwind(TRUE, 10), TRUE);
    // Moving down stops at the header line, just past the last line, however large the count.
    EXPECT_EQ(curwp->w_linep, curbp->b_linep);
    EXPECT_EQ(curwp->w_dotp, curbp->b_linep);
    EXPECT_EQ(mvupwind(TRUE, 2), TRUE);
    EXPECT_EQ(line_number(curwp, curwp->w_linep), 4);
    EXPECT_EQ(curwp->w_dotp, curbp->b_linep);  // still in view: dot stays

    start(13, 60);  // 11 rows
    mvdnwind(TRUE, 20);
    EXPECT_EQ(line_number(curwp, curwp->w_linep), 20);
    EXPECT_EQ(line_number(curwp, curwp->w_dotp), 25);  // half the window down
    EXPECT_EQ(curwp->w_doto, 0);
    mvupwind(TRUE, 100);
    EXPECT_EQ(line_number(curwp, curwp->w_linep), 0);
}

TEST_F(Windows, OnlyWindowKeepsTheTextInPlace) {
    start(24);
    splitwind(FALSE, 1);
    splitwind(FALSE, 1);
    nextwind(TRUE, 3);
    forwline(FALSE, 30);
    draw();
    int top = line_number(curwp, curwp->w_linep);
    ASSERT_EQ(onlywind(FALSE, 1), TRUE);
    EXPECT_EQ(layout(), (std::vector<Layout>{{0, 22}}));
    // The window started at row 11 and now starts at row 0, so its top goes back 11 lines and the
    // text stays on its rows. The 30 lines moved before make sure there are enough lines above.
    EXPECT_EQ(line_number(curwp, curwp->w_linep), top - 11);
    EXPECT_EQ(curbp->b_nwnd, 1);
    EXPECT_EQ(first_screen->s_first_window, curwp);
}

TEST_F(Windows, ChangingTheScreenSize) {
    start(24);
    splitwind(FALSE, 1);  // {0,10} {11,11}
    nextwind(FALSE, 1);
    splitwind(FALSE, 1);  // {11,5} {17,5}
    ASSERT_EQ(layout(), (std::vector<Layout>{{0, 10}, {11, 5}, {17, 5}}));
    nextwind(TRUE, 3);

    // The last window starts on the new last mode-line row: kept, no text.
    ASSERT_EQ(newsize(TRUE, 19), TRUE);
    EXPECT_EQ(term.t_nrow, 18);
    EXPECT_EQ(layout(), (std::vector<Layout>{{0, 10}, {11, 5}, {17, 0}}));
    EXPECT_TRUE(sgarbf);
    draw();

    // Now it starts below it: deleted, and the first window is current.
    ASSERT_EQ(newsize(TRUE, 18), TRUE);
    EXPECT_EQ(layout(), (std::vector<Layout>{{0, 10}, {11, 5}}));
    EXPECT_EQ(getcwnum(), 1);
    EXPECT_EQ(curbp->b_nwnd, 2);
    draw();

    // With 14 rows the last mode line is row 12, which leaves the second window, starting at row
    // 11, a single text row.
    ASSERT_EQ(newsize(TRUE, 14), TRUE);  // the second window is cut
    EXPECT_EQ(layout(), (std::vector<Layout>{{0, 10}, {11, 1}}));
    ASSERT_EQ(newsize(FALSE, 1), TRUE);  // back to the whole terminal
    EXPECT_EQ(term.t_nrow, 23);
    EXPECT_EQ(layout(), (std::vector<Layout>{{0, 10}, {11, 11}}));
    draw();
    EXPECT_EQ(screen_row(22).substr(0, 4), " *  ");

    for (int n : {2, 25}) {
        EXPECT_EQ(newsize(TRUE, n), FALSE);
        EXPECT_EQ(msg(), "%Screen size out of range");
    }
}

TEST_F(Windows, WidthAndOrigins) {
    start(24);
    ASSERT_EQ(newwidth(TRUE, 40), TRUE);
    EXPECT_EQ(term.t_ncol, 40);
    // The margin is a tenth of the width, and the usable part is the width less a margin on both
    // sides: 40 less 8 is 32.
    EXPECT_EQ(term.t_margin, 4);
    EXPECT_EQ(term.t_scrsiz, 32);
    draw();
    EXPECT_EQ(screen_row(22).substr(0, 40), "=*== Norvik 3.12 () == main ============");
    EXPECT_EQ(screen_row(22).substr(40), std::string(40, ' '));
    // A 40-column screen on the 80-column terminal can start at column 40 at the latest, so 41 is
    // refused.
    EXPECT_EQ(new_col_org(TRUE, 41), FALSE);
    EXPECT_EQ(msg(), "%Column origin out of range");
    EXPECT_EQ(new_col_org(TRUE, 40), TRUE);
    EXPECT_EQ(term.t_colorg, 40);
    EXPECT_EQ(newwidth(TRUE, 9), FALSE);
    EXPECT_EQ(msg(), "%Screen width out of range");
    EXPECT_EQ(newwidth(TRUE, 81), FALSE);
    EXPECT_EQ(new_row_org(TRUE, 1), FALSE);
    EXPECT_EQ(msg(), "%Row origin out of range");
    // A screen as high as the terminal cannot be moved down at all. With 20 of the 24 rows in use,
    // the origin can go as far as row 4.
    newsize(TRUE, 20);
    EXPECT_EQ(new_row_org(TRUE, 4), TRUE);
    EXPECT_EQ(new_row_org(TRUE, 5), FALSE);
    ASSERT_EQ(newwidth(FALSE, 1), TRUE);
    EXPECT_EQ(term.t_ncol, 80);
}

TEST_F(Windows, ListBuffersInAWindow) {
    start(24);
    BUFFER *list = bfind("[List]", TRUE, BUF_INVISIBLE);
    addline(list, "first entry");
    addline(list, "second entry");
    norvik_test::set_variable("$popflag", "FALSE");
    ASSERT_EQ(wpopup(list), TRUE);
    EXPECT_EQ(gettwnum(), 2);
    EXPECT_EQ(getcwnum(), 1);  // the current window stays
    WINDOW *shown = wheadp->w_wndp;
    EXPECT_EQ(shown->w_bufp, list);
    EXPECT_TRUE(list->b_mode & MODE_VIEW);
    EXPECT_EQ(list->b_nwnd, 1);
    EXPECT_EQ(curbp->b_nwnd, 1);

    // Already shown: refreshed in its window even with pop-ups on.
    shown->w_dotp = lforw(lforw(list->b_linep));
    norvik_test::set_variable("$popflag", "TRUE");
    fake().take_output();
    ASSERT_EQ(wpopup(list), TRUE);
    EXPECT_EQ(shown->w_dotp, lforw(list->b_linep));
    draw();
    EXPECT_EQ(std::string(lastmesg).find("more"), std::string::npos);
    // The list's window starts at row 11, so its second entry is on row 12.
    EXPECT_EQ(screen_row(12).substr(0, 12), "second entry");
}

TEST_F(Windows, PositionQueries) {
    start(24);
    forwline(FALSE, 4);
    // The position counts from 1 at the top row, so four lines down from the first gives 5.
    EXPECT_EQ(getwpos(), 5);
    splitwind(FALSE, 1);
    EXPECT_EQ(getcwnum(), 1);
    EXPECT_EQ(gettwnum(), 2);
}

}  // namespace
