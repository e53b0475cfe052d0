// MAGIC-mode patterns: anchors, any character, classes, repeats, escapes
// and groups in both directions, and the compile errors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "display/message.h"
#include "fake_terminal.h"
#include "search/magic.h"
#include "search/search.h"
#include "search_util.h"
#include "text/records.h"

using namespace norvik;
using search_test::dot;
using search_test::fill;
using search_test::set_dot;

namespace {

class Magic : public search_test::EditorTest {
protected:
    void fresh(const std::string &text, int modes = 0) { EditorTest::fresh(text, MODE_MAGIC | modes); }
};

struct MagicCase {
    const char *text;
    const char *pattern;
    int modes;
    char dir;
    long from;
    int n;
    int status;
    long to;
    const char *match;  // "$match" afterwards ("\n" a line end), or NULL
};

}  // namespace

TEST_F(Magic, PatternsMatchInBothDirections) {
    const MagicCase cases[] = {
        {"ab\nb", "^b", 0, 'F', 0, 1, TRUE, 4, "b"},         // only at a line start
        {"b\nab", "^b", 0, 'B', 5, 1, TRUE, 0, "b"},
        {"ba\nb", "b$", 0, 'F', 0, 1, TRUE, 4, "b"},         // only at a line end
        {"b\nba", "b$", 0, 'B', 5, 1, TRUE, 0, "b"},
        {"x a^b$c", "a^b$c", 0, 'F', 0, 1, TRUE, 7, "a^b$c"},  // elsewhere plain text
        {"ab", "$", 0, 'F', 0, 1, FALSE, 0, nullptr},         // not at the very end
        {"ab\ncd", "$", 0, 'F', 0, 1, TRUE, 2, ""},
        {"a\nb axb", "a.b", 0, 'F', 0, 1, TRUE, 7, "axb"},    // "." is no line end
        {"a\nx\nbb", "a[^z]*b", 0, 'F', 0, 1, TRUE, 6, "a\nx\nbb"},
        {"ab\nc", "b[^z]*", 0, 'F', 0, 1, TRUE, 5, "b\nc\n"},  // up to the buffer's end
        {"a\nbc", "[^z]*c", 0, 'B', 4, 1, TRUE, 0, "a\nbc"},   // back to its start
        {"aab", "a*", 0, 'F', 0, 1, TRUE, 2, "aa"},
        {"xyz", "a*", 0, 'F', 0, 3, TRUE, 2, ""},             // empty, one character on each
        {"xyz", "a*", 0, 'F', 3, 1, FALSE, 3, nullptr},       // at the end, also in MAGIC mode
        {"xBy", "[a-c]", 0, 'F', 0, 1, TRUE, 2, "B"},         // classes fold case
        {"xBy", "[a-c]", MODE_EXACT, 'F', 0, 1, FALSE, 0, nullptr},
        {"Bb", "[^a-c]", 0, 'F', 0, 1, FALSE, 0, nullptr},
        {"x-y", "[-q]", 0, 'F', 0, 1, TRUE, 2, "-"},          // "-" first or last is a member
        {"x-y", "[q-]", 0, 'F', 0, 1, TRUE, 2, "-"},
        {"bcd-", "[z-a]", 0, 'F', 0, 1, TRUE, 4, "-"},        // descending: z, "-" and a
        {"bcda", "[z-a]", 0, 'F', 0, 1, TRUE, 4, "a"},
        {"a]", "[\\]]", 0, 'F', 0, 1, TRUE, 2, "]"},
        {"a\xE9", "[\xE0-\xEF]", 0, 'F', 0, 1, TRUE, 2, "\xE9"},  // high bytes are codes too
        {"wd", "\\d", 0, 'F', 0, 1, TRUE, 2, "d"},            // no class shorthands
        {"aaa*b", "a**", 0, 'F', 0, 1, TRUE, 4, "aaa*"},      // then a literal star
        {"a*", "\\*", 0, 'F', 0, 1, TRUE, 2, "*"},
        {"*a", "*a", 0, 'F', 0, 1, TRUE, 2, "*a"},            // a leading star is literal
        {"a)", "\\)", 0, 'F', 0, 1, TRUE, 2, ")"},
        {"color colour", "colou?r", 0, 'F', 0, 2, TRUE, 12, "colour"},
        {"ac abbc", "ab+c", 0, 'F', 0, 1, TRUE, 7, "abbc"},
        {"ac abbc", "ab?c", 0, 'F', 0, 2, FALSE, 2, "ac"},
        {"a1a2", "a.", 0, 'F', 0, 2, TRUE, 4, "a2"},          // adjacent matches both count
        {"a1a2", "a.", 0, 'B', 4, 2, TRUE, 0, "a1"},
        {"two\none", "o\n", 0, 'F', 0, 1, TRUE, 4, "o\n"},    // a line end is a literal
        {"ab\ncd", "\n.", 0, 'F', 0, 1, TRUE, 4, "\nc"},
        {"ab\ncd", ".\n", 0, 'B', 5, 1, TRUE, 1, "b\n"},
        {"bb", "[^b]", 0, 'F', 0, 1, FALSE, 0, nullptr},     // no start at the buffer's end
        {"bb", "[^b]", 0, 'B', 2, 1, FALSE, 2, nullptr},     // nor at its start
        {"bb\nb", "[^b]b", 0, 'B', 4, 1, TRUE, 2, "\nb"},
    };
    for (const MagicCase &c : cases) {
        fresh(c.text, c.modes);
        set_pattern(c.pattern);
        set_dot(c.from);
        int status = c.dir == 'F' ? forwhunt(TRUE, c.n) : backhunt(TRUE, c.n);
        SCOPED_TRACE(::testing::Message() << c.text << " / " << c.pattern << " " << c.dir << c.n);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(dot(), c.to);
        if (c.match != nullptr) {
            EXPECT_EQ(std::string(patmatch ? patmatch : ""), search_test::with_line_ends(c.match));
        }
    }
}

TEST_F(Magic, GroupsKeepTheirNumbersBothWays) {
    for (char dir : {'F', 'B'}) {
        fresh("x aa-bbb y");
        set_pattern("\\(a+\\)-\\(b\\(b*\\)\\)");
        set_dot(dir == 'F' ? 0 : 10);
        ASSERT_EQ(dir == 'F' ? forwhunt(FALSE, 1) : backhunt(FALSE, 1), TRUE) << dir;
        EXPECT_EQ(group_count, 3);
        EXPECT_STREQ(patmatch, "aa-bbb") << dir;
        EXPECT_STREQ(grpmatch[1], "aa") << dir;
        EXPECT_STREQ(grpmatch[2], "bbb") << dir;
        EXPECT_STREQ(grpmatch[3], "bb") << dir;
    }

    // A group that gives characters back to what follows it.
    fresh("aaab");
    set_pattern("\\(a*\\)\\(ab\\)");
    ASSERT_EQ(forwhunt(FALSE, 1), TRUE);
    EXPECT_STREQ(grpmatch[1], "aa");
    EXPECT_STREQ(grpmatch[2], "ab");
}

TEST_F(Magic, PlainMatchesRecordNoGroups) {
    fresh("ab ab");
    set_pattern("\\(a\\)b");
    ASSERT_EQ(forwhunt(FALSE, 1), TRUE);
    ASSERT_STREQ(grpmatch[1], "a");
    // The same compiled pattern, but searched as plain text outside MAGIC
    // mode: the group positions recorded before describe nothing now.
    curbp->b_mode &= ~MODE_MAGIC;
    std::memcpy(pat, "ab", 3);
    setjtable();
    ASSERT_EQ(forwhunt(FALSE, 1), TRUE);
    EXPECT_STREQ(patmatch, "ab");
    EXPECT_EQ(grpmatch[1], nullptr);
}

TEST_F(Magic, CompileErrorsLeaveNoPattern) {
    const struct {
        const char *pattern;
        const char *message;
    } cases[] = {
        {"\\(a", "Group not ended"},
        {"\\(\\(\\(\\(\\(\\(\\(\\(\\(\\(a\\)\\)\\)\\)\\)\\)\\)\\)\\)\\)", "Too many groups"},
        {"[]", "%No characters in character class"},
        {"x[^]", "%No characters in character class"},
        {"[abc", "%Character class not ended"},
        {"[a\\", "%Character class not ended"},
    };
    for (const auto &c : cases) {
        fresh("some text");
        set_pattern(c.pattern);
        EXPECT_EQ(forwhunt(FALSE, 1), FALSE) << c.pattern;
        EXPECT_STREQ(lastmesg, c.message) << c.pattern;
        EXPECT_EQ(mcpat[0].mc_type, MC_END) << c.pattern;
        EXPECT_EQ(magical, FALSE) << c.pattern;
        lastmesg[0] = '\0';
        EXPECT_EQ(backhunt(FALSE, 1), FALSE) << c.pattern;  // tried again, reported again
        EXPECT_STREQ(lastmesg, c.message) << c.pattern;
    }

    // Nine groups are allowed.
    fresh("abcdefghi");
    set_pattern("\\(a\\)\\(b\\)\\(c\\)\\(d\\)\\(e\\)\\(f\\)\\(g\\)\\(h\\)\\(i\\)");
    ASSERT_EQ(forwhunt(FALSE, 1), TRUE);
    EXPECT_STREQ(grpmatch[9], "i");
}

// Closures one after another can split a run of text in exponentially many
// ways; the matcher remembers what failed, so such a search takes steps in
// proportion to the line, in both directions, found or not.
TEST_F(Magic, NestedClosuresAnswerAtOnce) {
    std::string fourteen;
    for (int i = 0; i < 14; ++i) fourteen += "a*";
    const struct {
        std::string pattern;
        int line;      // length of the run of a's
        const char *tail;  // what follows the run
        int status;
    } cases[] = {
        {fourteen + "c", 30, "", FALSE},
        {fourteen + "c", 30000, "", FALSE},
        {fourteen + "c", 30000, "c", TRUE},
        {"\\(a*\\)*b", 5000, "", FALSE},  // "*" after a group is a plain star
        {"a+a+a+a+a+b", 50000, "", FALSE},
        {"[a-z]*[ab]*a*x", 50000, "x", TRUE},
    };
    for (const auto &c : cases) {
        for (char dir : {'F', 'B'}) {
            fresh("z\n" + std::string((size_t)c.line, 'a') + c.tail + "\nz");
            if (dir == 'B') set_dot(search_test::text().size());
            set_pattern(c.pattern);
            int status = dir == 'F' ? forwhunt(FALSE, 1) : backhunt(FALSE, 1);
            EXPECT_EQ(status, c.status) << c.pattern << " " << c.line << dir;
            if (c.status == FALSE) {
                EXPECT_STREQ(lastmesg, "Not found ") << c.pattern << dir;
            }
            // Work in proportion to the text (old: exponential in the closures).
            EXPECT_LE(last_scan_steps, 4LL * (long long)c.pattern.size() * (c.line + 5)) << c.pattern << dir;
        }
    }
}
