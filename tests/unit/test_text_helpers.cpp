// The tests' own way of writing text with dot: load() and shown() agree
// with each other and with the buffer's lines; the other helpers do what
// they say and leave nothing behind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "text/records.h"
#include "text_helpers.h"

using namespace norvik;
using norvik_test::load;
using norvik_test::shown;

namespace {

class TextHelpers : public norvik_test::EditorTest {};

}  // namespace

TEST_F(TextHelpers, LoadAndShownAgree) {
    const struct {
        const char *marked;
        std::vector<std::string> lines;
        const char *shown;  // nullptr: the same as marked
    } cases[] = {
        {"ab|cd\n", {"abcd"}, nullptr},
        {"ab|cd", {"abcd"}, "ab|cd\n"},
        {"ab\ncd\n|", {"ab", "cd"}, nullptr},
        {"|ab\n\n", {"ab", ""}, nullptr},
        {"ab\n|\n", {"ab", ""}, nullptr},
        {"\n|", {""}, nullptr},
        {"|\n", {""}, nullptr},
        {"|", {}, nullptr},
        {"", {}, "|"},
        {"abc", {"abc"}, "|abc\n"},  // no "|": dot at the start
    };
    for (const auto &c : cases) {
        load(c.marked);
        EXPECT_EQ(norvik_test::lines_of(curbp), c.lines) << c.marked;
        EXPECT_EQ(shown(), c.shown != nullptr ? c.shown : c.marked) << c.marked;
        EXPECT_EQ(curbp->b_flag & BUF_CHANGED, 0) << c.marked;
    }
    load(std::string("a\0b|\n", 5));  // NUL bytes are text
    EXPECT_EQ(shown(), std::string("a\0b|\n", 5));
}

TEST_F(TextHelpers, DotByLineNumberAndModesByName) {
    load("a\nb|c\n");
    EXPECT_EQ(norvik_test::dot(), (norvik_test::Dot{2, 1}));
    norvik_test::put_dot(3, 0);  // the line after the last: the end
    EXPECT_EQ(shown(), "a\nbc\n|");
    norvik_test::add_modes(MODE_WRAP | MODE_EXACT);
    EXPECT_EQ(curbp->b_mode, MODE_WRAP | MODE_EXACT);
    norvik_test::delete_modes(MODE_WRAP);
    EXPECT_EQ(curbp->b_mode, MODE_EXACT);
    norvik_test::set_mark("a\n|bc\n");
    norvik_test::clear_mark();
    EXPECT_EQ(curwp->w_markp[0], nullptr);
}

// A scratch directory goes with what it holds, and the working directory
// and the environment come back as they were.
TEST(TestScaffolding, ScratchDirAndScopedEnvLeaveNothingBehind) {
    char before[4096], inside[4096];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    ASSERT_EQ(std::getenv("NORVIK_SCAFFOLD"), nullptr);
    std::string where;
    {
        norvik_test::ScratchDir scratch("helpers", true);
        where = scratch.dir();
        ASSERT_NE(getcwd(inside, sizeof inside), nullptr);
        EXPECT_EQ(inside, where);
        ASSERT_EQ(mkdir(scratch.path("sub").c_str(), 0755), 0);
        scratch.put("sub/f", std::string("x\0y", 3));
        EXPECT_EQ(scratch.get("sub/f"), std::string("x\0y", 3));

        norvik_test::ScopedEnv set("NORVIK_SCAFFOLD", "1");
        EXPECT_STREQ(std::getenv("NORVIK_SCAFFOLD"), "1");
        {
            norvik_test::ScopedEnv unset("NORVIK_SCAFFOLD", nullptr);
            EXPECT_EQ(std::getenv("NORVIK_SCAFFOLD"), nullptr);
        }
        EXPECT_STREQ(std::getenv("NORVIK_SCAFFOLD"), "1");
    }
    EXPECT_EQ(std::getenv("NORVIK_SCAFFOLD"), nullptr);
    EXPECT_NE(access(where.c_str(), F_OK), 0) << where;
    ASSERT_NE(getcwd(inside, sizeof inside), nullptr);
    EXPECT_STREQ(inside, before);
}
