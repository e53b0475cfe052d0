// Redisplay on the fake terminal: what the rows show, where the cursor
// goes, and how few bytes an update sends.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/message.h"
#include "command/keys.h"
#include "command/loop.h"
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

class Display : public norvik_test::EditorTest {
protected:
    // Start again (on the terminal as the test has set it up) and draw.
    void start(int rows = 24, int cols = 80) {
        EditorTest::start({}, rows, cols);
        draw();
    }
    void TearDown() override {
        EditorTest::TearDown();
        fake().has_eol = fake().has_rev = fake().has_scroll = true;
    }
    // The buffer's text as if the lines had been typed, each ended, and
    // shown from the top.
    void fill(const std::vector<std::string> &lines) {
        std::string text = "|";
        for (const std::string &s : lines) text += s + "\n";
        norvik_test::load(text + "\n");
        lchange(WIN_HARD);
        draw();
    }
    // One update as the command loop does it; the bytes it sent.
    std::string draw() {
        update(FALSE);
        return fake().take_output();
    }
};

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// A row as an 80-column terminal shows a plain line from column 0.
std::string shown(const std::string &line, int cols = 80) {
    if ((int)line.size() > cols) return line.substr(0, cols - 1) + "$";
    return line + std::string(cols - line.size(), ' ');
}

std::vector<std::string> numbered_lines(int n) {
    std::vector<std::string> lines;
    for (int i = 0; i < n; ++i) lines.push_back("line " + std::to_string(i) + " " + std::string(i % 40, 'a' + i % 26));
    return lines;
}

std::string long_line(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (char)('a' + i % 26);
    return s;
}

// Every text row of the window shows lines[top ...] exactly.
void expect_rows(const std::vector<std::string> &lines, int top, int nrows) {
    for (int r = 0; r < nrows; ++r) {
        std::string want = top + r < (int)lines.size() ? shown(lines[top + r]) : shown("");
        EXPECT_EQ(screen_row(r), want) << "row " << r;
    }
}

TEST_F(Display, UpdateSendsOnlyWhatChanged) {
    start();
    std::vector<std::string> lines = numbered_lines(60);
    lines[3] = long_line(200);
    fill(lines);
    draw();
    expect_rows(lines, 0, 22);

    // Moving the cursor sends the motion and nothing else.
    forwline(FALSE, 3);
    forwchar(FALSE, 40);
    EXPECT_EQ(draw(), "\x1b[4;41H");

    // A key typed in the middle of a long line rewrites the shifted rest
    // of that row only, from where the cursor already is.
    ASSERT_EQ(linsert(1, 'X'), TRUE);
    std::string out = draw();
    lines[3].insert(40, "X");
    EXPECT_LE(out.size(), 48u) << out;
    EXPECT_EQ(out.find("\x1b[K"), std::string::npos);
    expect_rows(lines, 0, 22);

    // Scrolling the window by a line lets the terminal move the rows and
    // paints only the one that came in.
    mvdnwind(FALSE, 1);
    out = draw();
    EXPECT_NE(out.find("\x1b[0;21;1S"), std::string::npos) << out;
    EXPECT_LE(out.size(), 70u) << out;
    expect_rows(lines, 1, 22);

    // The same the other way.
    mvupwind(FALSE, 1);
    out = draw();
    EXPECT_NE(out.find("\x1b[0;21;-1S"), std::string::npos) << out;
    EXPECT_LE(out.size(), 70u) << out;
    expect_rows(lines, 0, 22);
}

TEST_F(Display, PagingScrollsOrRewritesInPlaceWhicheverSendsLess) {
    // Rows that share nothing with the rows above them: the terminal
    // scrolls the overlap rows into place and only the others are sent.
    // Rows that differ from the ones they replace in a number only: those
    // digits are rewritten where they are, and nothing scrolls.
    struct Case {
        const char *what;
        std::string (*text)(int i);
        bool scrolls;
    } cases[] = {
        {"distinct rows", [](int i) { return std::string(30 + i % 7, (char)('a' + i % 26)); }, true},
        {"rows differing in a number",
         [](int i) { return "this line has the number " + std::to_string(1000 + i) + " and no other"; }, false},
    };
    for (const Case &c : cases) {
        start();
        std::vector<std::string> lines;
        for (int i = 0; i < 80; ++i) lines.push_back(c.text(i));
        fill(lines);
        draw();
        forwpage(FALSE, 1);
        std::string out = draw();
        EXPECT_EQ(out.find("\x1b[0;21;" + std::to_string(22 - overlap) + "S") != std::string::npos, c.scrolls)
            << c.what << ": " << out;
        expect_rows(lines, 22 - overlap, 22);
        if (!c.scrolls) {
            EXPECT_LE(out.size(), 22u * 12) << c.what << ": " << out;
        }
        norvik_test::stop_editor();
    }
}

TEST_F(Display, RowsStayExactWithoutScrollingOrErase) {
    fake().has_scroll = false;
    fake().has_eol = false;
    start();
    std::vector<std::string> lines = numbered_lines(40);
    fill(lines);
    draw();
    mvdnwind(FALSE, 3);
    std::string out = draw();
    expect_rows(lines, 3, 22);
    // The end of a shortened line is blanked by writing blanks.
    gotobob(FALSE, 1);
    forwline(FALSE, 13);
    gotoeol(FALSE, 1);
    backchar(FALSE, 15);
    ldelete(15, FALSE);
    std::string &l = lines[13];
    l.erase(l.size() - 15);
    out = draw();
    EXPECT_EQ(out.find("\x1b[K"), std::string::npos);
    EXPECT_EQ(out.find("S"), std::string::npos);
    expect_rows(lines, 3, 22);
}

struct ColumnCase {
    std::string text;
    bool high;
    std::string row;  // how the row starts
    int col;          // cursor column after the text
};

TEST_F(Display, CursorColumnAfterTabsControlAndHighBytes) {
    const ColumnCase cases[] = {
        {"\tx", false, "        x ", 9},
        {"ab\t", false, "ab       ", 8},
        {"a\x01" "b", false, "a^Ab ", 4},
        {"\x7f", false, "^? ", 2},
        {"\x1b[", false, "^[[ ", 3},
        {"\xc1z", false, "\xc1z ", 2},
        {"\xc1z", true, "^!Az ", 4},
        {"\x89z", false, "\x89z ", 2},
        {"\x89z", true, "^!^Iz ", 5},
        {"\xff", true, "^!^? ", 4},
        {"a\t\xe9\tb", true, "a       ^!i     b ", 17},
    };
    for (const ColumnCase &c : cases) {
        start();
        norvik_test::set_variable("$disphigh", c.high ? "TRUE" : "FALSE");
        for (unsigned char ch : c.text) linsert(1, ch);
        draw();
        SCOPED_TRACE(testing::PrintToString(c.text) + (c.high ? " disphigh" : ""));
        EXPECT_EQ(screen_row(0).substr(0, c.row.size()), c.row);
        EXPECT_EQ(curcol, c.col);
        EXPECT_EQ(fake().cursor_col, c.col);
    }
}

TEST_F(Display, LongLineScrollsTheWindowSideways) {
    start();
    std::string line = "x\ty" + long_line(120);
    fill({line, "short"});
    draw();
    EXPECT_EQ(screen_row(0), "x       y" + line.substr(3, 70) + "$");

    forwchar(FALSE, 76);  // display column 82
    draw();
    EXPECT_EQ(curwp->w_fcol, 4);
    EXPECT_EQ(fake().cursor_col, 78);
    // The tab still ends at line column 8, now screen column 4.
    EXPECT_EQ(screen_row(0), "    " + line.substr(2, 75) + "$");
    EXPECT_EQ(screen_row(1), shown("t"));  // the whole window moved
    EXPECT_NE(screen_row(22).find(" Norvik 3.12 [<4]("), std::string::npos) << screen_row(22);

    gotobol(FALSE, 1);
    draw();
    EXPECT_EQ(curwp->w_fcol, 0);
    EXPECT_EQ(screen_row(1), shown("short"));
}

TEST_F(Display, ExtendedLineWithoutSideScroll) {
    start();
    norvik_test::set_variable("$hscroll", "FALSE");
    std::string line = long_line(300);
    fill({line, line, "end"});
    forwchar(FALSE, 100);
    draw();
    // Page 64, margin 8 on 80 columns: column 100 shows at 27.
    EXPECT_EQ(lbound, 73);
    EXPECT_EQ(fake().cursor_col, 27);
    EXPECT_EQ(screen_row(0), "$" + line.substr(74, 78) + "$");
    EXPECT_EQ(screen_row(1), shown(line));  // only dot's line is shifted
    EXPECT_EQ(screen_row(22).find("[<"), std::string::npos);

    forwchar(FALSE, 44);  // column 144: the next page
    draw();
    EXPECT_EQ(lbound, 137);
    EXPECT_EQ(screen_row(0), "$" + line.substr(138, 78) + "$");

    forwline(FALSE, 2);  // leaving the line restores it
    draw();
    EXPECT_EQ(lbound, 0);
    EXPECT_EQ(screen_row(0), shown(line));
}

struct FrameCase {
    int rows;   // terminal lines
    int force;  // argument of redraw-display
    int row;    // where dot's line ends up
};

TEST_F(Display, RecentringPutsDotOnTheAskedRow) {
    const FrameCase cases[] = {
        {13, 1, 0}, {13, -1, 10}, {13, 0, 5}, {12, 0, 5}, {13, 3, 2}, {13, -3, 8}, {13, 50, 10}, {13, -50, 0},
    };
    for (const FrameCase &c : cases) {
        start(c.rows, 80);
        fill(numbered_lines(40));
        forwline(FALSE, 20);
        reposition(TRUE, c.force);
        draw();
        SCOPED_TRACE("rows " + std::to_string(c.rows) + " force " + std::to_string(c.force));
        EXPECT_EQ(currow, c.row);
        EXPECT_EQ(screen_row(c.row), shown("line 20 " + std::string(20, 'u')));
    }
}

TEST_F(Display, ReframingWhenDotLeavesTheWindow) {
    start(13, 80);  // 11 text rows
    std::vector<std::string> lines = numbered_lines(40);
    fill(lines);
    draw();

    // Without smooth scrolling dot goes to the middle.
    forwline(FALSE, 11);
    draw();
    EXPECT_EQ(currow, 5);
    expect_rows(lines, 6, 11);

    // Smooth: one line past the bottom scrolls by one, dot on the bottom row.
    start(13, 80);
    fill(lines);
    norvik_test::set_variable("$sscroll", "TRUE");
    forwline(FALSE, 11);
    draw();
    EXPECT_EQ(currow, 10);
    expect_rows(lines, 1, 11);
    // One line above the top: dot on the top row.
    backline(FALSE, 11);
    draw();
    EXPECT_EQ(currow, 0);
    expect_rows(lines, 0, 11);

    // Dot at the end of the buffer inside the window: nothing moves.
    start(13, 80);
    fill({"a", "b", "c"});  // and the empty line after the last newline
    gotoeob(FALSE, 1);
    draw();
    EXPECT_EQ(currow, 4);
    EXPECT_EQ(curwp->w_linep, lforw(curbp->b_linep));
}

TEST_F(Display, NoModeLinesGiveTheRowToText) {
    start();
    std::vector<std::string> lines = numbered_lines(30);
    fill(lines);
    norvik_test::set_variable("$modeflag", "FALSE");
    upwind();
    draw();
    expect_rows(lines, 0, 23);
    forwline(FALSE, 22);
    draw();
    EXPECT_EQ(currow, 22);  // the former mode-line row is a text row
}

TEST_F(Display, NothingIsDrawnWhileKeysAreWaiting) {
    start();
    fill({"abc"});
    draw();
    linsert(1, 'Z');
    fake().typeahead = true;
    EXPECT_EQ(draw(), "");
    update(TRUE);
    fake().typeahead = false;
    EXPECT_EQ(rtrim(screen_row(0)), "Zabc");
}

TEST_F(Display, OneMegabyteLinesOnAHugeTerminal) {
    start(500, 2000);
    ASSERT_EQ(linsert(1 << 20, '\t'), TRUE);
    ASSERT_EQ(lnewline(), TRUE);
    ASSERT_EQ(linsert(1 << 20, 0x01), TRUE);
    ASSERT_EQ(lnewline(), TRUE);
    norvik_test::set_variable("$disphigh", "TRUE");
    ASSERT_EQ(linsert(1 << 20, 0x9b), TRUE);
    draw();
    // Dot at the end of the last line: the window is far to the right.
    EXPECT_EQ(curwp->w_fcol, (4 << 20) - 1998);
    EXPECT_EQ(curcol, 1998);
    EXPECT_EQ(screen_row(0), std::string(1999, ' ') + "$");
    EXPECT_EQ(screen_row(2).substr(1994), "^!^[  ");
    gotobob(FALSE, 1);
    draw();
    EXPECT_EQ(curwp->w_fcol, 0);
    EXPECT_EQ(screen_row(0), std::string(1999, ' ') + "$");
    std::string controls, highs;
    while (controls.size() < 1999) controls += "^A";
    while (highs.size() < 1999) highs += "^!^[";
    EXPECT_EQ(screen_row(1), controls.substr(0, 1999) + "$");
    EXPECT_EQ(screen_row(2), highs.substr(0, 1999) + "$");
}

struct ModeCase {
    const char *what;
    int flags;  // BUF_* of the buffer
    int modes;
    bool current;
    bool rev;
    std::string starts;
};

TEST_F(Display, ModeLineText) {
    const ModeCase cases[] = {
        {"changed, WRAP", BUF_CHANGED, MODE_WRAP, true, true, "=*== Norvik 3.12 (WRAP) == main =="},
        {"unchanged", 0, 0, true, true, "==== Norvik 3.12 () == main ===="},
        {"modes in bit order", 0, MODE_MAGIC | MODE_EXACT | MODE_WRAP, true, true,
         "==== Norvik 3.12 (WRAP EXACT MAGIC) == main ===="},
        {"changed, narrowed", BUF_CHANGED | BUF_NARROWED, 0, true, true, "=*<> Norvik 3.12 () == main =="},
        {"truncated", BUF_TRUNCATED, 0, true, true, "#=== Norvik"},
        {"other window, reverse video", BUF_CHANGED | BUF_NARROWED, 0, false, true,
         " *<> Norvik 3.12 ()    main    "},
        {"other window, no reverse video", 0, 0, false, false, "---- Norvik 3.12 () -- main ----"},
    };
    for (const ModeCase &c : cases) {
        fake().has_rev = c.rev;
        start();
        SCOPED_TRACE(c.what);
        curbp->b_flag = c.flags;
        curbp->b_mode = c.modes;
        WINDOW *shown_wp = curwp;
        if (!c.current) {
            splitwind(FALSE, 1);
            nextwind(FALSE, 1);  // the upper window is the other one now
        }
        upwind();
        draw();
        int row = shown_wp->w_toprow + shown_wp->w_ntrows;
        std::string text = screen_row(row);
        EXPECT_EQ(text.substr(0, c.starts.size()), c.starts);
        char fill = c.current ? '=' : (c.rev ? ' ' : '-');
        EXPECT_EQ(text.back(), fill);
        EXPECT_EQ(vrow(row)->v_left, 0);
        EXPECT_EQ(vrow(row)->v_right, 80);
    }
}

TEST_F(Display, ModeLinePositionFileAndTime) {
    start();
    fill({"one", "two", "three"});
    forwline(FALSE, 2);
    forwchar(FALSE, 3);
    std::snprintf(curbp->b_fname, NFILEN, "/tmp/notes.txt");
    norvik_test::set_variable("$posflag", "TRUE");
    upmode();
    draw();
    EXPECT_EQ(screen_row(22).substr(0, 64),
              "=*== Norvik 3.12 L:3 C:3 () == main == File: /tmp/notes.txt ====");
    norvik_test::set_variable("$timeflag", "TRUE");
    upmode();
    draw();
    std::string text = screen_row(22);
    ASSERT_EQ(text.substr(0, 18), "=*== Norvik 3.12 [");
    EXPECT_EQ(text.substr(18, 5), std::string(lasttime));
    EXPECT_EQ(text[20], ':');
    EXPECT_EQ(text.substr(23, 2), "] ");
}

TEST_F(Display, HighlightBetweenTheTwoMarks) {
    start();
    fill({"zero", "first line", "second", "third line", "four"});
    forwline(FALSE, 1);
    LINE *l1 = curwp->w_dotp;
    LINE *l3 = lforw(lforw(l1));
    struct Ends {
        LINE *a;
        int ao;
        LINE *b;
        int bo;
    };
    // The same region whichever mark comes first.
    // The reverse-video switch is sent around exactly the span.
    curwp->w_markp[10] = l1;
    curwp->w_marko[10] = 2;
    curwp->w_markp[11] = l1;
    curwp->w_marko[11] = 5;
    curwp->w_flag |= WIN_MOVE;
    EXPECT_EQ(draw(), "\x1b[2;3H\x1b[7mrst\x1b[27m\x1b[2;1H");
    for (Ends e : {Ends{l1, 2, l3, 4}, Ends{l3, 4, l1, 2}}) {
        norvik_test::set_variable("$hilight", "10");
        curwp->w_markp[10] = e.a;
        curwp->w_marko[10] = e.ao;
        curwp->w_markp[11] = e.b;
        curwp->w_marko[11] = e.bo;
        curwp->w_flag |= WIN_MOVE;
        draw();
        EXPECT_EQ(vrow(0)->v_left, 999);
        EXPECT_EQ(vrow(1)->v_left, 2);
        EXPECT_EQ(vrow(1)->v_right, 10);
        EXPECT_EQ(vrow(2)->v_left, 0);
        EXPECT_EQ(vrow(2)->v_right, 6);
        EXPECT_EQ(vrow(3)->v_left, 0);
        EXPECT_EQ(vrow(3)->v_right, 4);
        EXPECT_EQ(vrow(4)->v_left, 999);
    }
    // Only the columns whose reverse state changes are sent again.
    curwp->w_markp[10] = l1;
    curwp->w_marko[10] = 2;
    curwp->w_markp[11] = l1;
    curwp->w_marko[11] = 7;
    curwp->w_flag |= WIN_MOVE;
    std::string out = draw();
    EXPECT_EQ(out, "\x1b[2;8Hine\x1b[3;1Hsecond\x1b[4;1Hthir\x1b[2;1H");
    EXPECT_EQ(vrow(3)->v_left, 999);

    norvik_test::set_variable("$hilight", "15");
    curwp->w_flag |= WIN_MOVE;
    draw();
    draw();
    EXPECT_EQ(vrow(1)->v_left, 999);
}

TEST_F(Display, PopUpLongerThanTheScreenIsPaged) {
    start();
    BUFFER *bp = bfind("[List]", TRUE, BUF_INVISIBLE);
    ASSERT_NE(bp, nullptr);
    for (int i = 0; i < 30; ++i) addline(bp, ("entry " + std::to_string(i)).c_str());
    fake().keys({" ", "x"});
    EXPECT_EQ(pop(bp), TRUE);
    std::string out = fake().take_output();
    EXPECT_NE(out.find("--- more ---"), std::string::npos);
    // Page two over page one: rows 0-8 hold entries 22-29 and the rule,
    // rows below keep what page one drew there.
    for (int r = 0; r < 8; ++r) EXPECT_EQ(rtrim(screen_row(r)), "entry " + std::to_string(22 + r));
    EXPECT_EQ(rtrim(screen_row(8)), std::string(42, '-'));
    for (int r = 9; r < 22; ++r) EXPECT_EQ(rtrim(screen_row(r)), "entry " + std::to_string(r));
    EXPECT_EQ(rtrim(screen_row(23)), "");
    EXPECT_TRUE(cpending);
    EXPECT_EQ(charpending, 'x');
    cpending = FALSE;
    // The windows come back at the next update.
    draw();
    EXPECT_EQ(rtrim(screen_row(0)), "");
    EXPECT_EQ(screen_row(22).substr(0, 11), "==== Norvik");
}

TEST_F(Display, PopUpOfExactlyOnePage) {
    start();
    BUFFER *bp = bfind("[List]", TRUE, BUF_INVISIBLE);
    for (int i = 0; i < 21; ++i) addline(bp, ("entry " + std::to_string(i)).c_str());
    fake().keys({" ", "q"});
    pop(bp);
    EXPECT_NE(fake().take_output().find("--- more ---"), std::string::npos);
    EXPECT_EQ(rtrim(screen_row(21)), std::string(42, '-'));
    EXPECT_EQ(rtrim(screen_row(23)), "");  // the last wait shows no message
    EXPECT_EQ(fake().input_pos, 2u);
    EXPECT_TRUE(cpending);
    EXPECT_EQ(charpending, 'q');
    cpending = FALSE;
}

}  // namespace
