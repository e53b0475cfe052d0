// Reading what is not a plain file, seen on the screen.
#include <sys/stat.h>

#include <string>

#include "session.h"

using namespace norvik_test;

namespace {

// A named pipe nobody writes to: the read shows itself and ^G ends it.
TEST(FileReads, APipeWithoutAWriterWaitsVisiblyUntilTheAbortKey) {
    Session s;
    ASSERT_EQ(mkfifo(s.path("pipe").c_str(), 0600), 0);
    s.options.args = {"pipe"};
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.wait_for_text(s.rows() - 1, "[Reading file]"));
    s.send("\x07");
    EXPECT_TRUE(s.wait_for_text(s.rows() - 1, "[Aborted, Read 0 line]"));
    s.send("\x18\x03");
    EXPECT_EQ(s.wait_exit().code, 0);
}

}  // namespace
