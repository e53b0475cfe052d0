// Bytes above 0x7F sent raw (byte mode) to a terminal that decodes UTF-8:
// the terminal gives them fewer columns than the editor does, so after them
// the editor cannot know where the cursor is, and must place the next text
// absolutely. Here two bytes of "é" fill one terminal cell.
#include <gtest/gtest.h>

#include "session.h"

using norvik_test::Session;
using norvik_test::SessionOptions;

namespace {

constexpr int MODE = 22;  // the mode line of the one window, 24 rows

TEST(ScreenRawBytes, TextAfterRawHighBytesLandsInItsColumns) {
    for (const char *type : {"xterm", "screen", "vt100"}) {
        SCOPED_TRACE(type);
        SessionOptions o;
        o.term = type;
        o.utf8 = true;  // the terminal decodes UTF-8; the editor runs in the C locale
        o.env = {{"LANG", "C"}};
        o.args = {"t.txt"};
        Session s(o);
        s.write_file("t.txt", "caf\xc3\xa9 one\nsecond\n");
        ASSERT_TRUE(s.start());
        ASSERT_TRUE(s.wait_for_text(1, "second"));
        // A change before them: the row is written again from there, and the
        // mode line shows the change.
        s.send("x");
        ASSERT_TRUE(s.wait_for_text(MODE, "=*== Norvik"));
        EXPECT_EQ(s.row(MODE).rfind("=*== Norvik", 0), 0u) << s.row(MODE);
        s.send("\x18\x03" "y");
        EXPECT_TRUE(s.wait_exit().ended);
    }
}

}  // namespace
