// The tests' own way of writing text with dot: load() and shown() agree
// with each other and with the buffer's lines.
#include <gtest/gtest.h>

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
