// Directory scans: names come back as paths, directories with a "/",
// devices and FIFOs left out, and nothing longer than a file name area.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/limits.h"
#include "host/dirscan.h"
#include "text_helpers.h"

using namespace norvik;

namespace {

class DirScan : public ::testing::Test {
protected:
    norvik_test::ScratchDir scratch{"dirscan", true};  // the working directory, tests may leave it
    const std::string &root = scratch.dir();

    void TearDown() override { dirscan_reset(); }
    void touch(const std::string &path) {
        int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0) << path;
        close(fd);
    }
    static std::vector<std::string> scan(const std::string &spec) {
        std::vector<std::string> got;
        for (const char *p = getffile(spec.c_str()); p != nullptr; p = getnfile()) got.push_back(p);
        std::sort(got.begin(), got.end());
        return got;
    }
};

}  // namespace

TEST_F(DirScan, FilesAndDirectoriesAsPaths) {
    touch(root + "/main.c");
    ASSERT_EQ(mkdir((root + "/lib").c_str(), 0755), 0);
    touch(root + "/lib/inner");
    ASSERT_EQ(mkfifo((root + "/pipe").c_str(), 0644), 0);
    ASSERT_EQ(symlink("main.c", (root + "/link").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (root + "/dangling").c_str()), 0);

    std::string d = root + "/";
    std::vector<std::string> want = {d + "../", d + "./", d + "lib/", d + "link", d + "main.c"};
    // The part after the directory does not select names.
    EXPECT_EQ(scan(d), want);
    EXPECT_EQ(scan(d + "ma"), want);
    EXPECT_EQ(scan(root + "/lib/x"), (std::vector<std::string>{d + "lib/../", d + "lib/./", d + "lib/inner"}));

    // Without a directory part the current directory is scanned, bare names.
    ASSERT_EQ(chdir(root.c_str()), 0);
    EXPECT_EQ(scan("main"), (std::vector<std::string>{"../", "./", "lib/", "link", "main.c"}));
}

TEST_F(DirScan, EndsAndRestarts) {
    EXPECT_EQ(getffile((root + "/missing/").c_str()), nullptr);
    EXPECT_EQ(getnfile(), nullptr);
    touch(root + "/a");
    ASSERT_NE(getffile((root + "/").c_str()), nullptr);
    while (getnfile() != nullptr) {
    }
    EXPECT_EQ(getnfile(), nullptr);
    // A new scan starts over, closing the old one.
    EXPECT_EQ(scan(root + "/").size(), 3u);
    EXPECT_EQ(scan(root + "/").size(), 3u);
}

// A path that would not fit the 256-byte name area is skipped whole, never
// cut into the name of some other file.
TEST_F(DirScan, LongPathsAreSkipped) {
    std::string d = root + "/";
    int room = NFILEN - 1 - (int)d.size();  // characters left for an entry
    std::string fits(room, 'f');            // exactly 255 with the directory
    std::string dir_fits(room - 1, 'd');    // 254 + "/" = 255
    std::string too_long(room + 1, 'x');
    std::string dir_too_long(room, 'e');    // needs a "/" more
    touch(d + fits);
    touch(d + too_long);
    ASSERT_EQ(mkdir((d + dir_fits).c_str(), 0755), 0);
    ASSERT_EQ(mkdir((d + dir_too_long).c_str(), 0755), 0);
    std::vector<std::string> got = scan(d);
    std::vector<std::string> want = {d + "../", d + "./", d + dir_fits + "/", d + fits};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    for (const std::string &p : got) EXPECT_LE((int)p.size(), NFILEN - 1);

    // A directory part that does not fit cannot be scanned.
    std::string huge = "/" + std::string(NFILEN, 'z') + "/";
    EXPECT_EQ(getffile(huge.c_str()), nullptr);
}

TEST(HostPaths, SameDirectoryAndUserHomes) {
    EXPECT_TRUE(same_directory("/tmp", "/tmp/"));
    EXPECT_TRUE(same_directory("/", "/tmp/.."));
    EXPECT_FALSE(same_directory("/", "/tmp"));
    EXPECT_FALSE(same_directory("/nonexistent-norvik", "/nonexistent-norvik"));
    EXPECT_FALSE(same_directory("/etc/passwd", "/etc/passwd"));  // not a directory
    ASSERT_NE(user_home("root"), nullptr);
    EXPECT_STREQ(user_home("root"), "/root");
    EXPECT_EQ(user_home("no-such-user-norvik"), nullptr);
}
