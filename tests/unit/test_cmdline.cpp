// The command line: options of either case, +line, @file, file names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "command/loop.h"
#include "display/message.h"
#include "fake_terminal.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text_helpers.h"

using namespace norvik;

namespace {

// The order of the members matters, as they are built from top to bottom: dir refers into scratch,
// and home reads dir to point HOME at the scratch directory.
class CommandLine : public norvik_test::EditorTest {
protected:
    norvik_test::ScratchDir scratch{"cmdline"};
    const std::string &dir = scratch.dir();
    norvik_test::ScopedEnv home{"HOME", dir.c_str()};

    void SetUp() override {
        // The base set-up is named explicitly because this override replaces it; the files are
        // written after it.
        EditorTest::SetUp();
        write("a.txt", "first\nsecond line\nthird\n");
        write("b.txt", "bee\n");
    }

    void write(const std::string &name, const std::string &text) { scratch.put(name, text); }
    std::string path(const std::string &name) { return scratch.path(name); }

    // Start with the arguments; "{d}" stands for the fixture directory.
    void start(std::vector<std::string> args) {
        // The arguments come by value, so the caller's table keeps its "{d}". Only the first one
        // in each argument is replaced, and 3 is its length.
        for (std::string &a : args) {
            size_t at = a.find("{d}");
            if (at != std::string::npos) a.replace(at, 3, dir);
        }
        // The class name is needed, since a plain start(args) would call this method again without
        // end.
        EditorTest::start(args);
    }

    static long line_number() { return norvik_test::dot().line; }
};

}  // namespace

// Only the first file is read at start. The others get a buffer and a file name, and their text
// waits until they are shown.
TEST_F(CommandLine, FirstFileIsShownAndMainDeleted) {
    start({"{d}/a.txt", "{d}/b.txt"});
    EXPECT_STREQ(curbp->b_bname, "a.txt");
    EXPECT_TRUE(curbp->b_active);
    // Exactly 5 characters are taken, so the check does not depend on a zero byte after the line's
    // text.
    EXPECT_EQ(std::string((char *)lforw(curbp->b_linep)->l_text, 5), "first");
    EXPECT_EQ(bfind("main", FALSE, 0), nullptr);
    BUFFER *b = bfind("b.txt", FALSE, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->b_active);  // read when first shown
    EXPECT_STREQ(b->b_fname, path("b.txt").c_str());
    EXPECT_STREQ(lastmesg, "[Read 3 lines]");
}

TEST_F(CommandLine, SameNameTwiceGetsUniqueBuffers) {
    start({"{d}/a.txt", "{d}/a.txt"});
    EXPECT_NE(bfind("a.txt", FALSE, 0), nullptr);
    // The buffer name is the last part of the path. As "a.txt" is already taken, the second one
    // gets a "0" added.
    EXPECT_NE(bfind("a.txt0", FALSE, 0), nullptr);
}

TEST_F(CommandLine, ViewAndEditableFlagsApplyToLaterFiles) {
    // Options are worked through from left to right, so -c lifts the view mode for b.txt but
    // leaves a.txt as it was opened.
    start({"-V", "{d}/a.txt", "-c", "{d}/b.txt"});
    EXPECT_TRUE(bfind("a.txt", FALSE, 0)->b_mode & MODE_VIEW);
    EXPECT_FALSE(bfind("b.txt", FALSE, 0)->b_mode & MODE_VIEW);
}

TEST_F(CommandLine, GotoLineAndColumn) {
    struct {
        std::vector<std::string> args;
        int line, offset;
        const char *message;
    } cases[] = {
        {{"+2", "{d}/a.txt"}, 2, 0, nullptr},
        {{"-g3", "{d}/a.txt"}, 3, 0, nullptr},
        {{"-G2", "-p4", "{d}/a.txt"}, 2, 3, nullptr},
        {{"-p3", "{d}/a.txt"}, 1, 2, nullptr},
        {{"+9", "{d}/a.txt"}, 4, 0, nullptr},  // past the end: end of buffer
        {{"-g2", "-p40", "{d}/a.txt"}, 4, 0, "[Bogus goto argument]"},
        {{"+2", "-sline", "{d}/a.txt"}, 1, 0, "[Can not search and goto at the same time!]"},
    };
    for (const auto &c : cases) {
        start(c.args);
        EXPECT_EQ(line_number(), c.line) << ::testing::PrintToString(c.args);
        // Rows that expect a message are checked by line and message, the others by line and
        // offset.
        if (c.message == nullptr) {
            EXPECT_EQ(curwp->w_doto, c.offset) << ::testing::PrintToString(c.args);
        } else {
            EXPECT_STREQ(lastmesg, c.message) << ::testing::PrintToString(c.args);
        }
        // Ends this run, so that the next row starts a new editor without the buffers and position
        // of the last one.
        norvik_test::stop_editor();
    }
}

TEST_F(CommandLine, SearchOption) {
    start({"-sline", "{d}/a.txt"});
    EXPECT_EQ(line_number(), 2);
    // In "second line" the match begins at offset 7 and is 4 characters long: 7 + 4 = 11.
    EXPECT_EQ(curwp->w_doto, 11);  // just after the match
    norvik_test::stop_editor();

    start({"-Snowhere", "{d}/a.txt"});
    // A search that finds nothing leaves the dot at the start of the file.
    EXPECT_EQ(line_number(), 1);
    EXPECT_EQ(curwp->w_doto, 0);
}

TEST_F(CommandLine, SetVariableOption) {
    // The variable's value is the argument after the option, so "40" is used up here and not
    // opened as a file.
    start({"-i$fillcol", "40", "{d}/a.txt"});
    EXPECT_EQ(fillcol, 40);
    EXPECT_STREQ(curbp->b_bname, "a.txt");
    norvik_test::stop_editor();

    // An unknown variable does not consume the next argument: it is a file.
    start({"-I$nosuch", "{d}/b.txt"});
    EXPECT_STREQ(curbp->b_bname, "b.txt");
    norvik_test::stop_editor();

    // The value is missing: the option is dropped with a message.
    start({"-i$fillcol"});
    // The 40 set by the first run is gone as well: the new start put fillcol back to 72.
    EXPECT_EQ(fillcol, 72);
    EXPECT_STREQ(lastmesg, "%No value given for '$fillcol'");
}

TEST_F(CommandLine, UnknownVariableMessage) {
    start({"-i$nosuch", "{d}/x"});
    // The message of the option is replaced by the read summary of "x".
    EXPECT_STREQ(curbp->b_bname, "x");
    norvik_test::stop_editor();
    // Without a file there is no read summary to replace the message, so it can be checked here.
    start({"-i$nosuch"});
    EXPECT_STREQ(lastmesg, "%No such variable as '$nosuch'");
}

TEST_F(CommandLine, RestrictedAndIgnoredOptions) {
    start({"-r", "-x", "-Q"});
    // Only -r has an effect; -x and -Q are passed over and not taken for file names, so main stays
    // the current buffer.
    EXPECT_TRUE(restflag);
    EXPECT_STREQ(curbp->b_bname, "main");
}

TEST_F(CommandLine, OverlongFileNameIsRefused) {
    std::string longname = dir + "/" + std::string(300, 'n');
    start({longname});
    EXPECT_STREQ(curbp->b_bname, "main");
    // Compares just the 19 characters of the fixed text and leaves open what follows it.
    EXPECT_EQ(std::strncmp(lastmesg, "%File name too long", 19), 0);
}

TEST_F(CommandLine, ExitCodeComesFromTheLoop) {
    start({});
    // The keys build the argument 42, which the exit command hands on as the loop's result.
    norvik_test::fake().keys({"^U", "4", "2", "^X^C"});
    EXPECT_EQ(norvik_test::run_editor(), 42);
}
