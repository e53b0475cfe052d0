// The abort key at a real terminal while long work runs: the work stops,
// the bottom row says so, and the keys typed around the abort key are
// still read afterwards, in their order.
#include <gtest/gtest.h>

#include <string>

#include "session.h"

using norvik_test::Session;

TEST(ScreenInterrupt, AbortKeyStopsEndlessMacrosAndKeepsOtherKeys) {
    const char *const loops[] = {"!while TRUE\n!endwhile\n", "*top\n!goto top\n"};
    for (const char *loop : loops) {
        Session s;
        s.write_file("loop.cmd", loop);
        s.options.args = {"@loop.cmd"};
        ASSERT_TRUE(s.start());
        s.send("ab\x07" "cd");
        ASSERT_TRUE(s.wait_for_text(0, "abcd")) << loop;
        EXPECT_EQ(s.row(0), "abcd");
        s.send("\x15" "1\x18\x03");  // ^U 1 ^X^C: leave at once, status 1
        EXPECT_EQ(s.wait_exit().code, 1);
    }
}

TEST(ScreenInterrupt, AbortKeyStopsAHugeRepeatCount) {
    Session s;
    s.write_file("line.txt", std::string(700, 'x') + "\n");
    s.options.args = {"line.txt"};
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.wait_for_text("line.txt"));
    s.send("\x0b\x0b");  // ^K ^K: the line and its line end
    s.send("\x15" "100000\x19");  // ^U 100000 ^Y
    s.send("\x07");
    ASSERT_TRUE(s.wait_for_text(s.rows() - 1, "[Aborted]"));
    s.send("\x15" "1\x18\x03");
    EXPECT_EQ(s.wait_exit().code, 1);
}
