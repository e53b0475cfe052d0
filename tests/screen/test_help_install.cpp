// "help" in an installed layout: the help file beside the prefix of the
// running binary is found, wherever that prefix is.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

#include "session.h"

using norvik_test::Session;
using norvik_test::SessionOptions;

namespace {

void copy_file(const std::string &from, const std::string &to, mode_t mode) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
    out.close();
    chmod(to.c_str(), mode);
}

}  // namespace

TEST(ScreenHelp, FoundInAMovedPrefix) {
    Session probe;  // only for its temporary directory
    std::string prefix = probe.dir() + "/prefix";
    ASSERT_EQ(mkdir(prefix.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((prefix + "/bin").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((prefix + "/share").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((prefix + "/share/norvik").c_str(), 0755), 0);
    copy_file(norvik_test::norvik_binary(), prefix + "/bin/norvik", 0755);
    copy_file(std::string(NORVIK_SOURCE_DIR) + "/data/vedra.hlp",
              prefix + "/share/norvik/vedra.hlp", 0644);

    SessionOptions opts;
    opts.program = prefix + "/bin/norvik";
    opts.cols = 200;  // room for the file name on the mode line
    Session s(opts);
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.wait_for_text("Norvik 3.12"));
    s.send("\x1b?");  // M-?
    ASSERT_TRUE(s.wait_for_text("(VIEW) == vedra.hlp"));
    EXPECT_GE(s.find_row("NORVIK QUICK HELP"), 0) << s.dump();
    // The copy beside the binary, not the build tree's, was read.
    EXPECT_GE(s.find_row("File: " + prefix + "/share/norvik/vedra.hlp"), 0) << s.dump();
    s.send("\x15" "2\x18\x03");  // ^U 2 ^X^C
    EXPECT_EQ(s.wait_exit().code, 2);
}
