// UTF-8 mode on a UTF-8 terminal: characters drawn in their width, bytes
// that form no character escaped, the cursor where typed text goes, and
// typed and prompted characters taken whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session.h"

using norvik_test::Session;
using norvik_test::SessionOptions;

namespace {

constexpr int MODE = 22;
constexpr int MSG = 23;

SessionOptions utf8_options(std::vector<std::string> args) {
    SessionOptions o;
    o.utf8 = true;
    o.env = {{"LANG", "C.UTF-8"}};
    o.args = std::move(args);
    return o;
}

::testing::AssertionResult started(Session &s) {
    ::testing::AssertionResult r = s.start();
    if (!r) return r;
    return s.wait_for_text(MODE, "Norvik");
}

std::string repeat(const std::string &s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

void quit(Session &s, bool changed = false) { s.send(changed ? "\x18\x03y" : "\x18\x03"); }

}  // namespace

TEST(ScreenUtf8, CharactersTakeTheirWidthAndTheCursorFollows) {
    struct Case {
        const char *what;
        std::string line;
        std::string shown;  // row 0 as the terminal shows it
        int marker;         // column of the cell holding "E", -1 none
        int endcol;         // cursor column after end-of-line, -1 not checked
    } cases[] = {
        {"narrow", "caf\xc3\xa9 na\xc3\xafve E", "caf\xc3\xa9 na\xc3\xafve E", 11, 12},
        {"the report's line", "caf\xc3\xa9 na\xc3\xafve \xe6\x97\xa5\xe6\x9c\xac end",
         "caf\xc3\xa9 na\xc3\xafve \xe6\x97\xa5\xe6\x9c\xac end", -1, 19},
        {"wide", "\xe6\x97\xa5\xe6\x9c\xac" "E", "\xe6\x97\xa5\xe6\x9c\xac" "E", 4, 5},
        {"combining", "e\xcc\x81tE", "e\xcc\x81tE", 2, 3},
        {"mark with nothing to join", "\t\xcc\x81" "E", "         \xcc\x81" "E", 9, 10},
        {"stray lead byte", "\xc3(E", "^!C(E", 4, 5},
        {"overlong", "\xc0\xaf" "E", "^!@^!/E", 6, 7},
        {"surrogate", "\xed\xa0\x80" "E", "^!m^! ^!^@E", 10, 11},
        {"lone continuation", "\x80" "E", "^!^@E", 4, 5},
        {"truncated at the end", "ab\xe6\x97", "ab^!f^!^W", -1, 9},
        {"C1 control", "\xc2\x85" "E", "^!B^!^EE", 7, 8},
        {"control", "a\x01" "E", "a^AE", 3, 4},
        {"tab after wide", "\xe6\x97\xa5\tE", "\xe6\x97\xa5      E", 8, 9},
        {"tab after narrow", "\t\xc3\xa9\tE", "        \xc3\xa9       E", 16, 17},
        {"wide fits at the edge", repeat("a", 78) + "\xe6\x97\xa5", repeat("a", 78) + "\xe6\x97\xa5", -1, -1},
        {"wide does not fit", repeat("a", 79) + "\xe6\x97\xa5", repeat("a", 79) + "$", -1, -1},
        {"wide at the edge, more after", repeat("a", 78) + "\xe6\x97\xa5" "b", repeat("a", 78) + " $", -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Session s(utf8_options({"a.txt"}));
        s.write_file("a.txt", c.line + "\nnext\n");
        ASSERT_TRUE(started(s));
        ASSERT_TRUE(s.wait_for_text(1, "next"));
        EXPECT_EQ(s.row(0), c.shown);
        if (c.marker >= 0) {
            EXPECT_EQ(s.cell(0, c.marker).text, "E");
        }
        if (c.endcol >= 0) {
            s.send("\x05");
            EXPECT_TRUE(s.wait_for_cursor(0, c.endcol));
        }
        quit(s);
        EXPECT_TRUE(s.wait_exit().ended);
        EXPECT_EQ(s.read_file("a.txt"), c.line + "\nnext\n");
    }
}

// Sideways scrolling counts columns: the cursor stays on a character's
// first column and the row shows whole characters.
TEST(ScreenUtf8, SidewaysScrollingCountsColumns) {
    for (const char *hscroll : {"TRUE", "FALSE"}) {
        SCOPED_TRACE(hscroll);
        Session s(utf8_options({"-i$hscroll", hscroll, "a.txt"}));
        std::string line = repeat("\xe6\x97\xa5", 60) + "E";  // 120 columns, then E
        s.write_file("a.txt", line + "\n");
        ASSERT_TRUE(started(s));
        s.send("\x05");
        ASSERT_TRUE(s.wait_until([&] { return s.row(0).find("E") != std::string::npos; }, "the line's end"));
        auto [row, col] = s.cursor();
        EXPECT_EQ(row, 0);
        EXPECT_EQ(s.cell(0, col - 1).text, "E");
        EXPECT_EQ(s.cell(0, col - 3).text, "\xe6\x97\xa5");
        s.send("\x02\x02");  // back over E and one wide character
        EXPECT_TRUE(s.wait_for_cursor(0, col - 3));
        quit(s);
        EXPECT_TRUE(s.wait_exit().ended);
    }
}

// Typed characters go in whole; the mode line's file name and a prompt's
// answer show them; a search for one finds it.
TEST(ScreenUtf8, TypedAndPromptedCharactersAreWhole) {
    Session s(utf8_options({"caf\xc3\xa9.txt"}));
    s.write_file("caf\xc3\xa9.txt", "one caf\xc3\xa9 two\n");
    ASSERT_TRUE(started(s));
    EXPECT_TRUE(s.wait_for_text(MODE, "File: caf\xc3\xa9.txt"));
    s.send("\x13");  // search forward
    // The whole prompt, so that the cursor has come to rest after it.
    ASSERT_TRUE(s.wait_for_text(MSG, "Search <META>: "));
    ASSERT_TRUE(s.wait_for_cursor(MSG, 15));
    int start = s.cursor().second;
    s.send("caf\xc3\xa9");
    ASSERT_TRUE(s.wait_for_text(MSG, "caf\xc3\xa9"));
    EXPECT_TRUE(s.wait_for_cursor(MSG, start + 4));
    s.send("\xe6\x97\xa5");
    EXPECT_TRUE(s.wait_for_cursor(MSG, start + 6));
    s.send("\x7f");  // rubs out the whole character
    EXPECT_TRUE(s.wait_for_cursor(MSG, start + 4));
    s.send("\x1b");
    EXPECT_TRUE(s.wait_for_cursor(0, 8));
    s.send("\xe6\x97\xa5");
    ASSERT_TRUE(s.wait_for_text(0, "one caf\xc3\xa9\xe6\x97\xa5 two"));
    EXPECT_TRUE(s.wait_for_cursor(0, 10));
    s.send("\x02\x7f");  // back over it and delete the one before: the accented e
    ASSERT_TRUE(s.wait_for_text(0, "one caf\xe6\x97\xa5 two"));
    EXPECT_TRUE(s.wait_for_cursor(0, 7));
    s.send("\x18\x13");
    ASSERT_TRUE(s.wait_for_text(MSG, "[Wrote 1 line]"));
    EXPECT_EQ(s.read_file("caf\xc3\xa9.txt"), "one caf\xe6\x97\xa5 two\n");
    quit(s);
    EXPECT_TRUE(s.wait_exit().ended);
}

// The option and the variable choose the mode whatever the locale says;
// the option wins. Byte mode sends each byte as it is, one per column.
TEST(ScreenUtf8, OptionAndVariableForceTheMode) {
    struct {
        const char *lang;  // nullptr: no locale variable
        const char *variable;
        const char *option;
        bool utf8;
    } cases[] = {
        {nullptr, nullptr, "--utf8", true},
        {nullptr, "1", nullptr, true},
        {"C.UTF-8", nullptr, "--no-utf8", false},
        {"C.UTF-8", "0", nullptr, false},
        {"C.UTF-8", "0", "--utf8", true},
        {nullptr, nullptr, nullptr, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.lang ? c.lang : "-") + " " + (c.variable ? c.variable : "-") + " " +
                     (c.option ? c.option : "-"));
        SessionOptions o;
        o.utf8 = c.utf8;
        if (c.lang != nullptr) o.env.push_back({"LANG", c.lang});
        if (c.variable != nullptr) o.env.push_back({"NORVIK_UTF8", c.variable});
        if (c.option != nullptr) o.args.push_back(c.option);
        o.args.push_back("a.txt");
        Session s(o);
        s.write_file("a.txt", "\xc3\xa9" "E\n");
        ASSERT_TRUE(started(s));
        if (c.utf8) {
            EXPECT_TRUE(s.wait_for_text(0, "\xc3\xa9" "E"));
            EXPECT_EQ(s.cell(0, 1).text, "E");
        } else {
            EXPECT_TRUE(s.wait_until([&] { return s.row_latin1(0) == "\xc3\xa9" "E"; }, "the bytes"));
        }
        quit(s);
        EXPECT_TRUE(s.wait_exit().ended);
    }
}

// An incremental search takes a typed character whole and finds its other
// case; the cursor never stops inside a character.
TEST(ScreenUtf8, IncrementalSearchTakesCharactersWhole) {
    Session s(utf8_options({"a.txt"}));
    s.write_file("a.txt", "x \xc3\x89" "COLE\n");
    ASSERT_TRUE(started(s));
    s.send("\x18" "s");  // ^X S
    ASSERT_TRUE(s.wait_for_text(MSG, "ISearch"));
    s.send("\xc3\xa9" "c");
    s.send("\x1b");
    EXPECT_TRUE(s.wait_for_cursor(0, 4));  // after the E acute and the C
    quit(s);
    EXPECT_TRUE(s.wait_exit().ended);
}
