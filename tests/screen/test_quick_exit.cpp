// quick-exit saves every changed buffer and leaves; a save that fails
// keeps the editor, its screen intact and the reason in view.
#include <gtest/gtest.h>

#include "session.h"

using norvik_test::Session;

TEST(ScreenQuickExit, SavesAndLeaves) {
    Session s;
    s.write_file("a.txt", "old\n");
    s.options.args = {"a.txt"};
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.wait_for_text(0, "old"));
    s.send("new ");
    s.send("\x1bz");  // M-Z
    EXPECT_EQ(s.wait_exit().code, 0);
    EXPECT_EQ(s.read_file("a.txt"), "new old\n");
}

TEST(ScreenQuickExit, AFailedSaveKeepsTheScreenWhole) {
    Session s;
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.wait_for_text(22, "Norvik"));
    s.send("text without a file");
    ASSERT_TRUE(s.wait_for_text(0, "text without a file"));
    s.send("\x1bz");  // M-Z: "main" has no file name
    ASSERT_TRUE(s.wait_for_text(23, "No file name"));
    ASSERT_TRUE(s.wait_until([&] { return s.row(0) == "text without a file" && s.row(22).rfind("=*== Norvik", 0) == 0; },
                             "the text and the mode line where they were"));
    EXPECT_TRUE(s.wait_for_cursor(0, 19));
    s.send("\x15" "4\x18\x03");  // ^U 4 ^X^C
    EXPECT_EQ(s.wait_exit().code, 4);
}
