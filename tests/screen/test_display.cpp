// The display on a real terminal: text, cursor, sideways scrolling,
// reframing, mode lines, messages, highlighting and paged pop-ups, all read
// back from the emulated screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session.h"

using norvik_test::Session;
using norvik_test::SessionOptions;

namespace {

constexpr int MODE = 22;  // the mode line of a 24-row terminal
constexpr int MSG = 23;   // its message line

std::string numbered(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
}

std::string letters(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (char)('a' + i % 26);
    return s;
}

// Start on a file and wait for its first line (or the mode line).
::testing::AssertionResult started(Session &s, const std::string &first) {
    ::testing::AssertionResult r = s.start();
    if (!r) return r;
    return s.wait_until([&] { return s.row(MODE).find("Norvik") != std::string::npos &&
                                     s.row_latin1(0).rfind(first, 0) == 0; },
                        "the file on screen");
}

// Leave without saving (the answer is only read when something changed).
SessionOptions with_args(std::vector<std::string> args) {
    SessionOptions o;
    o.args = std::move(args);
    return o;
}

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

void quit(Session &s, bool changed = false) { s.send(changed ? "\x18\x03y" : "\x18\x03"); }

}  // namespace

TEST(ScreenDisplay, TypedTextAppearsWhereTheCursorIs) {
    Session s;
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.wait_for_text(MODE, "==== Norvik 3.12 () == main ===="));
    s.send("hello world");
    ASSERT_TRUE(s.wait_for_text(0, "hello world"));
    ASSERT_TRUE(s.wait_for_cursor(0, 11));
    s.send("\tx");
    ASSERT_TRUE(s.wait_for_text(0, "hello world     x"));
    ASSERT_TRUE(s.wait_for_cursor(0, 17));
    const std::string mode = "=*== Norvik 3.12 () == main ==";
    EXPECT_EQ(s.row_raw(MODE), mode + std::string(80 - mode.size(), '='));
    quit(s, true);
    EXPECT_TRUE(s.wait_exit().ended);
}

TEST(ScreenDisplay, CursorColumnAfterTabsControlAndHighBytes) {
    struct Case {
        std::string line;
        bool high;
        std::string shown;  // the row, one byte per cell
        int col;            // cursor column at the end of the line
    } cases[] = {
        {"\tx", false, "        x", 9},
        {"ab\tc", true, "ab      c", 9},
        {"a\x01z", false, "a^Az", 4},
        {"\x7f" "z", false, "^?z", 3},
        {"\xc1z", false, "\xc1z", 2},
        {"\xc1z", true, "^!Az", 4},
        {"\x89z", true, "^!^Iz", 5},
        {"x\t\xe9\ty", false, "x       \xe9       y", 17},
        {"x\t\xe9\ty", true, "x       ^!i     y", 17},
    };
    for (const Case &c : cases) {
        SessionOptions o;
        o.args = {"-i$disphigh", c.high ? "TRUE" : "FALSE", "a.txt"};
        Session s(o);
        s.write_file("a.txt", c.line + "\nnext\n");
        ASSERT_TRUE(started(s, c.shown)) << c.shown;
        EXPECT_EQ(rtrim(s.row_latin1(0)), c.shown);
        s.send("\x05");  // end of line
        EXPECT_TRUE(s.wait_for_cursor(0, c.col)) << c.shown;
        quit(s);
        EXPECT_TRUE(s.wait_exit().ended);
    }
}

TEST(ScreenDisplay, LongLineScrollsSideways) {
    Session s(with_args({"a.txt"}));
    std::string line = letters(200);
    s.write_file("a.txt", line + "\n" + line + "\nshort\n");
    ASSERT_TRUE(started(s, "abc"));
    EXPECT_EQ(s.row(0), line.substr(0, 79) + "$");

    s.send("\x05");  // dot at column 200: the whole window moves
    ASSERT_TRUE(s.wait_for_cursor(0, 78));
    EXPECT_EQ(s.row(0), line.substr(122));
    EXPECT_EQ(s.row(1), line.substr(122));
    EXPECT_NE(s.row(MODE).find("Norvik 3.12 [<122]("), std::string::npos) << s.dump();

    s.send("\x01");
    ASSERT_TRUE(s.wait_for_cursor(0, 0));
    ASSERT_TRUE(s.wait_for_text(0, line.substr(0, 79) + "$"));
    EXPECT_EQ(s.row(MODE).find("[<"), std::string::npos);
    quit(s);
    EXPECT_TRUE(s.wait_exit().ended);
}

TEST(ScreenDisplay, ExtendedLineWithoutSideScroll) {
    Session s(with_args({"-i$hscroll", "FALSE", "a.txt"}));
    std::string line = letters(200);
    s.write_file("a.txt", line + "\n" + line + "\n");
    ASSERT_TRUE(started(s, "abc"));
    s.send("\x05");
    // Column 200 on 80 columns (margin 8, page 64) shows at column 63.
    ASSERT_TRUE(s.wait_for_cursor(0, 63));
    EXPECT_EQ(s.row(0), "$" + line.substr(138));
    EXPECT_EQ(s.row(1), line.substr(0, 79) + "$");  // only dot's line moves
    s.send("\x0e");  // next line: the first returns to normal
    ASSERT_TRUE(s.wait_for_text(0, line.substr(0, 79) + "$"));
    ASSERT_TRUE(s.wait_for_cursor(1, 63));
    EXPECT_EQ(s.row(1), "$" + line.substr(138));
    quit(s);
    EXPECT_TRUE(s.wait_exit().ended);
}

TEST(ScreenDisplay, ReframingWhenDotLeavesTheWindow) {
    Session s(with_args({"a.txt"}));
    s.write_file("a.txt", numbered(100));
    ASSERT_TRUE(started(s, "line 0"));
    // Below the window: dot's line goes to the middle row.
    s.send(std::string(22, '\x0e'));
    ASSERT_TRUE(s.wait_for_text(0, "line 11"));
    ASSERT_TRUE(s.wait_for_cursor(11, 0));
    s.send(std::string(11, '\x0e'));
    ASSERT_TRUE(s.wait_for_text(0, "line 22"));
    ASSERT_TRUE(s.wait_for_cursor(11, 0));
    for (int r = 0; r < 22; ++r) EXPECT_EQ(s.row(r), "line " + std::to_string(22 + r));
    // Above it: the same.
    s.send(std::string(12, '\x10'));
    ASSERT_TRUE(s.wait_for_text(0, "line 10"));
    ASSERT_TRUE(s.wait_for_cursor(11, 0));
    for (int r = 0; r < 22; ++r) EXPECT_EQ(s.row(r), "line " + std::to_string(10 + r));
    quit(s);
    EXPECT_TRUE(s.wait_exit().ended);
}

TEST(ScreenDisplay, ModeLinesExactly) {
    Session s(with_args({"a.txt"}));
    s.write_file("a.txt", numbered(5));
    ASSERT_TRUE(started(s, "line 0"));
    const std::string text = "==== Norvik 3.12 () == a.txt == File: a.txt ";
    EXPECT_EQ(s.row_raw(MODE), text + std::string(80 - text.size(), '='));
    for (int c : {0, 5, 40, 79}) EXPECT_TRUE(s.cell(MODE, c).reverse) << c;
    EXPECT_FALSE(s.cell(0, 0).reverse);

    // Two windows: the other one's mode line is filled with blanks.
    s.send("\x18" "2" "x");
    const std::string upper = "=*== Norvik 3.12 () == a.txt == File: a.txt ";
    ASSERT_TRUE(s.wait_for_text(10, upper));
    EXPECT_EQ(s.row_raw(10), upper + std::string(80 - upper.size(), '='));
    const std::string lower = " *   Norvik 3.12 ()    a.txt    File: a.txt ";
    EXPECT_EQ(s.row_raw(MODE), lower + std::string(80 - lower.size(), ' '));
    EXPECT_TRUE(s.cell(MODE, 60).reverse);
    s.send("\x18" "o");
    ASSERT_TRUE(s.wait_for_text(MODE, "=*== Norvik"));
    EXPECT_EQ(s.row_raw(10).substr(0, 5), " *   ");
    quit(s, true);
    EXPECT_TRUE(s.wait_exit().ended);
}

TEST(ScreenDisplay, MessagesAndErrorsOnTheBottomRow) {
    Session s(with_args({"a.txt"}));
    s.write_file("a.txt", numbered(5));
    ASSERT_TRUE(started(s, "line 0"));
    s.send("\x18" "0");
    ASSERT_TRUE(s.wait_for_text(MSG, "Can not delete this window"));
    EXPECT_EQ(s.row(MSG), "Can not delete this window");
    s.send("\x0e");  // the next key takes the message away
    ASSERT_TRUE(s.wait_until([&] { return s.row(MSG).empty(); }, "an empty message line"));
    s.send("\x1b" " ");
    ASSERT_TRUE(s.wait_for_text(MSG, "[Mark 0 set]"));
    // The message is written first; the redraw then puts the cursor back.
    EXPECT_TRUE(s.wait_for_cursor(1, 0));
    EXPECT_FALSE(s.cell(MSG, 0).reverse);
    quit(s);
    EXPECT_TRUE(s.wait_exit().ended);
}

TEST(ScreenDisplay, HighlightedRegionInReverseVideo) {
    Session s(with_args({"a.txt"}));
    s.write_file("a.txt", "alpha beta gamma\ndelta epsilon\nzeta\n");
    ASSERT_TRUE(started(s, "alpha"));
    // Marks 10 and 11 delimit the highlighted text; set the later one first.
    s.send("\x0e\x06\x06\x06\x06\x06" "\x15" "11" "\x1b" " ");
    ASSERT_TRUE(s.wait_for_text(MSG, "[Mark 11 set]"));
    s.send("\x10\x01\x06\x06\x06\x06\x06\x06" "\x15" "10" "\x1b" " ");
    ASSERT_TRUE(s.wait_for_text(MSG, "[Mark 10 set]"));
    ASSERT_TRUE(s.wait_until([&] { return s.cell(0, 6).reverse; }, "reverse video at the mark"));
    std::vector<int> want_reverse_0 = {6, 10, 15};
    std::vector<int> want_plain_0 = {0, 5, 16, 30};
    for (int c : want_reverse_0) EXPECT_TRUE(s.cell(0, c).reverse) << c;
    for (int c : want_plain_0) EXPECT_FALSE(s.cell(0, c).reverse) << c;
    for (int c : {0, 4}) EXPECT_TRUE(s.cell(1, c).reverse) << c;
    for (int c : {5, 8}) EXPECT_FALSE(s.cell(1, c).reverse) << c;
    EXPECT_FALSE(s.cell(2, 0).reverse);
    EXPECT_EQ(s.row(0), "alpha beta gamma");  // the text itself is unchanged

    // Removing a mark takes the highlight away.
    s.send("\x15" "10" "\x18" " ");
    ASSERT_TRUE(s.wait_until([&] { return !s.cell(0, 6).reverse && !s.cell(1, 0).reverse; },
                             "no reverse video"));
    quit(s);
    EXPECT_TRUE(s.wait_exit().ended);
}

TEST(ScreenDisplay, PopUpLongerThanTheScreenIsPaged) {
    // Ten lines: pages of eight rows.
    SessionOptions o;
    o.rows = 10;
    Session s(o);
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.wait_for_text(8, "Norvik"));
    s.send("\x1b" "awindow\r");
    ASSERT_TRUE(s.wait_for_text(9, "--- more ---"));
    EXPECT_EQ(s.row(0).substr(0, 20), "delete-other-windows");
    EXPECT_EQ(s.row(2).substr(0, 11), "grow-window");
    EXPECT_EQ(s.row(7).substr(0, 15), "previous-window");
    const std::string last_of_page_one = s.row(7);

    s.send(" ");
    ASSERT_TRUE(s.wait_for_text(0, "resize-window"));
    ASSERT_TRUE(s.wait_until([&] { return s.row(9).empty(); }, "no message on the last page"));
    EXPECT_EQ(s.row(4).substr(0, 20), "split-current-window");
    EXPECT_EQ(s.row(5), "");
    EXPECT_EQ(s.row(6), std::string(42, '-'));
    EXPECT_EQ(s.row(7), last_of_page_one);  // below the last line: page one still

    // Any other key ends the pop-up and is then read as a key.
    s.send("Q");
    ASSERT_TRUE(s.wait_for_text(0, "Q"));
    EXPECT_EQ(s.row(0), "Q");
    EXPECT_EQ(s.row(7), "");
    ASSERT_TRUE(s.wait_for_text(8, "=*== Norvik"));
    quit(s, true);
    EXPECT_TRUE(s.wait_exit().ended);
}
