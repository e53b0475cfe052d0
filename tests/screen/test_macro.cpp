// Keyboard macros at a real terminal: recording, replay with a count, and
// the messages on the bottom row.
#include <gtest/gtest.h>

#include "session.h"

using norvik_test::Session;

TEST(ScreenMacro, RecordsAndReplaysWithACount) {
    Session s;
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.wait_for_text("Norvik"));
    s.send("\x18(");
    ASSERT_TRUE(s.wait_for_text(s.rows() - 1, "[Start macro]"));
    s.send("abc\x18)");
    ASSERT_TRUE(s.wait_for_text(s.rows() - 1, "[End macro]"));
    s.send("\x15" "3\x18" "e");  // ^U 3 ^X e
    ASSERT_TRUE(s.wait_for_text(0, "abcabcabcabc"));
    EXPECT_TRUE(s.wait_for_cursor(0, 12));

    // Recording while a macro is being recorded is refused.
    s.send("\x18(\x18(");
    ASSERT_TRUE(s.wait_for_text(s.rows() - 1, "%Macro already active"));
    s.send("\x07");  // ^G ends the recording
    ASSERT_TRUE(s.wait_for_text(s.rows() - 1, "[Aborted]"));
    s.send("\x15" "1\x18\x03");  // ^U 1 ^X^C: leave at once, status 1
    EXPECT_EQ(s.wait_exit().code, 1);
}
