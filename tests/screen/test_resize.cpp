// The terminal window changes size while the editor runs: the windows
// follow it, text and mode line are drawn for the new size, and a prompt
// being answered survives.
#include <gtest/gtest.h>

#include <string>

#include "session.h"

using norvik_test::Session;

namespace {

std::string mode_line_start() { return "==== Norvik 3.12 () == a.txt == File: a.txt ="; }

}  // namespace

TEST(ScreenResize, WindowsFollowTheTerminal) {
    Session s;
    s.write_file("a.txt", "first line\nsecond line\n");
    s.options.args = {"a.txt"};
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.wait_for_text(22, mode_line_start()));

    // Taller and wider: the mode line moves down and fills the new width.
    s.resize(30, 100);
    ASSERT_TRUE(s.wait_until([&] { return s.row(28).size() == 100 && s.row(28).rfind(mode_line_start(), 0) == 0; },
                             "the mode line on row 28, 100 columns wide"));
    EXPECT_EQ(s.row(0), "first line");

    // A prompt being answered is shown again after the redraw.
    s.send("\x18\x06" "b.t");  // ^X^F b.t
    ASSERT_TRUE(s.wait_for_text(29, "Find file[a.txt]: b.t"));
    s.resize(12, 60);
    ASSERT_TRUE(s.wait_until([&] { return s.row(10).size() == 60 && s.row(10).rfind(mode_line_start(), 0) == 0; },
                             "the mode line on row 10, 60 columns wide"));
    ASSERT_TRUE(s.wait_for_text(11, "Find file[a.txt]: b.t"));
    s.send("xt\r");
    ASSERT_TRUE(s.wait_for_text(11, "[New file]"));
    ASSERT_TRUE(s.wait_for_text(10, "== b.txt =="));

    s.send("typed");
    ASSERT_TRUE(s.wait_for_text(0, "typed"));
    EXPECT_TRUE(s.wait_for_cursor(0, 5));
    s.send("\x15" "5\x18\x03");  // ^U 5 ^X^C
    EXPECT_EQ(s.wait_exit().code, 5);
}

TEST(ScreenResize, SplitWindowsShrinkAndTheLowerOneGoes) {
    Session s;
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.wait_for_text(22, "Norvik"));
    s.send("\x18" "2");  // ^X2: two windows, the upper one's mode line on row 10
    ASSERT_TRUE(s.wait_for_text(10, "Norvik"));
    s.resize(8, 80);  // the lower window starts below the new last text row
    ASSERT_TRUE(s.wait_for_text(6, "==== Norvik 3.12 () == main =="));
    EXPECT_EQ(s.find_row("Norvik"), 6) << s.dump();
    s.send("\x18\x03");
    EXPECT_EQ(s.wait_exit().code, 0);
}
