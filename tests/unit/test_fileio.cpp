// The line-by-line file layer: line splitting at every kind of line end,
// lines crossing the read block, terminators on writing, write failures.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "display/message.h"
#include "fake_terminal.h"
#include "text_helpers.h"
#include "files/fileio.h"

using namespace norvik;
using namespace std::string_literals;

namespace {

// These tests check a layer that reads and writes files one line at a time through a single
// current file: the open calls return only a status, and ffgetline, ffputline and ffclose take no
// handle. Reading tests put raw bytes on disk with a standard stream and collect the lines the
// layer returns; writing tests go the other way and compare the raw bytes. An open must therefore
// be paired with ffclose before the next file is used.
constexpr int BLOCK = 64 * 1024;  // the layer's read block

class FileIO : public norvik_test::EditorTest {
protected:
    norvik_test::ScratchDir scratch{"fileio"};
    // The reference is initialised from scratch, so scratch must stay declared before it.
    const std::string &dir = scratch.dir();

    // A failed ASSERT leaves a test early with its file still open, so the layer is closed here
    // before the base fixture is torn down. The status is ignored because often nothing is open.
    void TearDown() override {
        ffclose();
        EditorTest::TearDown();
    }

    std::string path(const char *name) { return scratch.path(name); }

    void put(const std::string &file, const std::string &bytes) {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the layer opens it.
        std::ofstream(file, std::ios::binary) << bytes;
    }
    std::string get(const std::string &file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // Every line of a file, and the status that ended the reading.
    std::vector<std::string> lines_of(const std::string &file, int *last = nullptr) {
        std::vector<std::string> lines;
        // The checks here are EXPECT because gtest's ASSERT macros cannot be used in a function
        // that returns a value.
        EXPECT_EQ(ffropen(file.c_str()), FIO_SUCCESS);
        int n, s;
        while ((s = ffgetline(&n)) == FIO_SUCCESS) {
            EXPECT_EQ(ffline()[n], '\0');
            // The length comes from n, not from the terminating NUL, so lines holding NUL bytes
            // arrive whole.
            lines.emplace_back(ffline(), n);
        }
        if (last) *last = s;
        if (s == FIO_END) {
            EXPECT_EQ(ffgetline(&n), FIO_END);  // the end stays the end
        }
        EXPECT_EQ(ffclose(), FIO_SUCCESS);
        return lines;
    }
};

struct ReadCase {
    const char *what;
    std::string bytes;
    std::vector<std::string> lines;
};

}  // namespace

TEST_F(FileIO, SplitsLinesAtEveryKindOfLineEnd) {
    const std::string mega(1 << 20, 'm');
    // With 65535 bytes in b1, the next byte is the last of the first block; b0 fills the block, so
    // the next byte opens the second.
    const std::string b1(BLOCK - 1, 'x'), b0(BLOCK, 'y');
    const ReadCase cases[] = {
        {"empty file", "", {}},
        {"final newline", "a\nb\n", {"a", "b"}},
        {"no final newline", "a\nb", {"a", "b"}},
        {"only a newline", "\n", {""}},
        {"blank lines kept", "\n\na\n\n", {"", "", "a", ""}},
        {"CR LF", "abc\r\n", {"abc"}},
        {"CR CR LF", "abc\r\r\n", {"abc"}},
        {"CR LF alone is an empty line", "\r\nz\n", {"", "z"}},
        {"lone CR inside a line", "a\rb\n", {"a\rb"}},
        {"CR at the very end", "abc\r", {"abc"}},
        {"trailing CR only after the last newline", "a\n\r", {"a"}},
        {"NUL bytes", "a\0b\n\0\n"s, {"a\0b"s, "\0"s}},
        {"1 MB line", mega + "\nz", {mega, "z"}},
        {"newline last byte of a block", b1 + "\nq\n", {b1, "q"}},
        {"newline first byte of the next block", b0 + "\nq\n", {b0, "q"}},
        {"CR and LF in different blocks", b1 + "\r\nq", {b1, "q"}},
        {"CR CR LF across blocks", std::string(BLOCK - 2, 'w') + "\r\r\nq\n",
         {std::string(BLOCK - 2, 'w'), "q"}},
    };
    for (const ReadCase &c : cases) {
        std::string f = path("in");
        put(f, c.bytes);
        int last;
        std::vector<std::string> got = lines_of(f, &last);
        EXPECT_EQ(last, FIO_END) << c.what;
        EXPECT_EQ(got.size(), c.lines.size()) << c.what;
        // Comparing inside EXPECT_TRUE keeps a failure from printing megabyte lines.
        EXPECT_TRUE(got == c.lines) << c.what;
    }
}

TEST_F(FileIO, ManyLinesCrossingBlocksComeBackInOrder) {
    std::string bytes;
    std::vector<std::string> want;
    for (int i = 0; bytes.size() < 5u * BLOCK; ++i) {
        // Lengths run from 0 to 999: i = 3 gives 21 times 'd', and i = 143 wraps to length 1.
        std::string line(i * 7 % 1000, (char)('a' + i % 26));
        if (i % 5 == 0) line += '\r';  // some lines end in CR LF
        bytes += line + "\n";
        // Reading drops a CR before the newline, so the expected line loses it too. At i = 0 the
        // line is a lone CR and becomes empty.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        want.push_back(line);
    }
    put(path("big"), bytes);
    EXPECT_TRUE(lines_of(path("big")) == want);
}

TEST_F(FileIO, WritesTerminatorsAndReadsThemBack) {
    // No line here may end in CR, since reading would strip it and the round trip would differ.
    const std::vector<std::string> lines = {"a", "", "b\0c"s, std::string(3 * BLOCK, 'L'), "end"};
    const struct {
        const char *lterm;
        const char *term;
    } cases[] = {{"", "\n"}, {"\r\n", "\r\n"}};
    for (const auto &c : cases) {
        std::snprintf(lterm, sizeof lterm, "%s", c.lterm);
        std::string f = path("out");
        ASSERT_EQ(ffwopen(f.c_str(), "w"), FIO_SUCCESS);
        for (const std::string &l : lines) ASSERT_EQ(ffputline(l.data(), (int)l.size()), FIO_SUCCESS);
        ASSERT_EQ(ffclose(), FIO_SUCCESS);
        std::string want;
        for (const std::string &l : lines) want += l + c.term;
        EXPECT_TRUE(get(f) == want) << "lterm \"" << c.lterm << "\"";
        EXPECT_TRUE(lines_of(f) == lines) << "lterm \"" << c.lterm << "\"";
    }
}

TEST_F(FileIO, AppendKeepsWhatIsThere) {
    put(path("log"), "old\n");
    ASSERT_EQ(ffwopen(path("log").c_str(), "a"), FIO_SUCCESS);
    ASSERT_EQ(ffputline("new", 3), FIO_SUCCESS);
    ASSERT_EQ(ffclose(), FIO_SUCCESS);
    EXPECT_EQ(get(path("log")), "old\nnew\n");
}

TEST_F(FileIO, FailuresAreReported) {
    EXPECT_EQ(ffropen(path("missing").c_str()), FIO_NOT_FOUND);
    EXPECT_FALSE(fexist(path("missing").c_str()));

    EXPECT_EQ(ffwopen(dir.c_str(), "w"), FIO_ERROR);
    EXPECT_STREQ(lastmesg, "Cannot open file for writing");

    // Reading a directory fails at the first read.
    ASSERT_EQ(ffropen(dir.c_str()), FIO_SUCCESS);
    int n;
    EXPECT_EQ(ffgetline(&n), FIO_ERROR);
    EXPECT_STREQ(lastmesg, "File read error");
    ffclose();

    // The skip leaves the test at this point, so the checks above have already run.
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    // A small write fails when the output is flushed at the close, and
    // is named a write error, with its reason...
    ASSERT_EQ(ffwopen("/dev/full", "w"), FIO_SUCCESS);
    EXPECT_EQ(ffputline("x", 1), FIO_SUCCESS);
    EXPECT_EQ(ffclose(), FIO_ERROR);
    EXPECT_STREQ(lastmesg, "Write I/O error");
    // The error number must still be readable after the close that failed.
    EXPECT_EQ(fferrno(), ENOSPC);
    // ...a large one at the line that fills the block.
    const std::string big(2 * BLOCK, 'b');
    ASSERT_EQ(ffwopen("/dev/full", "w"), FIO_SUCCESS);
    EXPECT_EQ(ffputline(big.data(), (int)big.size()), FIO_ERROR);
    EXPECT_STREQ(lastmesg, "Write I/O error");
    // The close repeats the failure of the earlier write, so a caller that checks only ffclose
    // still learns of it.
    EXPECT_EQ(ffclose(), FIO_ERROR);
}

TEST_F(FileIO, TemporaryFilesAreNeverShared) {
    std::string t = path("t1");
    ASSERT_EQ(ffwcreate(t.c_str()), FIO_SUCCESS);
    ASSERT_EQ(ffputline("x", 1), FIO_SUCCESS);
    ASSERT_EQ(ffclose(), FIO_SUCCESS);
    EXPECT_EQ(ffwcreate(t.c_str()), FIO_EXISTS);
    // The refused second create must leave the first file's content untouched.
    EXPECT_EQ(get(t), "x\n");
}
