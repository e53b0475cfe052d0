// The message line: mlwrite's own directives, what is recorded in
// lastmesg, and how the bottom row is written and erased.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "display/message.h"
#include "display/redisplay.h"
#include "fake_terminal.h"
#include "text_helpers.h"
#include "terminal/term.h"

using namespace norvik;
using norvik_test::fake;
using norvik_test::screen_row;

namespace {

// The fake terminal outlives a test, so whatever a test changes on it, such as has_eol, goes
// before start() and is put back in TearDown.
class Message : public norvik_test::EditorTest {
protected:
    // Start again (on the terminal as the test has set it up) and draw.
    void start() {
        EditorTest::start();
        update(TRUE);
        // Discards the bytes of the first full drawing, so that a later take_output() holds only
        // what the test itself caused.
        fake().take_output();
    }
    void TearDown() override {
        EditorTest::TearDown();
        // Put back here rather than at the end of the test, so that a failed assertion cannot
        // leave later tests without erase to end of line.
        fake().has_eol = true;
    }
};

// Screen rows come padded with blanks to their full width; a message that itself ended in a space
// would lose it here too.
std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Each case wraps its own call because the arguments of mlwrite differ in number and type from
// case to case.
struct FormatCase {
    const char *name;
    std::function<void()> write;
    std::string shown;
};

TEST_F(Message, Directives) {
    // A directive is the single character after the percent sign, with no widths or flags. In
    // "%5d" the 5 is unknown and written as it stands, then "d" is plain text, giving "5d" with
    // the 7 unused. "%f" takes an int of hundredths: 1234 shows as 12.34 and 5 as 0.05.
    const FormatCase cases[] = {
        {"percent", [] { mlwrite("%d%%", 50); }, "50%"},
        {"negative decimal", [] { mlwrite("%d", -12); }, "-12"},
        {"hex upper case", [] { mlwrite("%x", 255); }, "FF"},
        {"negative hex", [] { mlwrite("%x", -26); }, "-1A"},
        {"octal", [] { mlwrite("%o", 8); }, "10"},
        {"long", [] { mlwrite("%D lines", 1234567890123L); }, "1234567890123 lines"},
        {"smallest int", [] { mlwrite("%d", -2147483647 - 1); }, "-2147483648"},
        {"scaled", [] { mlwrite("%f", 1234); }, "12.34"},
        {"scaled small", [] { mlwrite("%f", 5); }, "0.05"},
        {"strings", [] { mlwrite("[%s|%s]", "ab", ""); }, "[ab|]"},
        {"unknown directive", [] { mlwrite("%q%c%5d", 7); }, "qc5d"},
        {"percent at the end", [] { mlwrite("abc%"); }, "abc"},
        {"no printf width", [] { mlwrite("%3d|%-s", 4, "x"); }, "3d|-s"},
        {"mixed", [] { mlwrite("[Wrote %d lines to %s]", 3, "a%b"); }, "[Wrote 3 lines to a%b]"},
    };
    start();
    for (const FormatCase &c : cases) {
        SCOPED_TRACE(c.name);
        c.write();
        EXPECT_EQ(rtrim(screen_row(23)), c.shown);
        EXPECT_EQ(std::string(lastmesg), c.shown);
        EXPECT_TRUE(mpresf);
    }
    // Three characters are written from column 0, so the sign has to be counted in ttcol as well.
    mlwrite("%d", -12);
    EXPECT_EQ(ttcol, 3);
}

TEST_F(Message, LongMessagesAreCutOnScreenAndInLastmesg) {
    start();
    std::string text(100, 'x');
    mlwrite("%s", text.c_str());
    EXPECT_EQ(screen_row(23), std::string(79, 'x') + " ");
    EXPECT_EQ(std::string(lastmesg), text);
    // 200 characters are offered, but lastmesg keeps the first 127; the 100 above still fitted
    // whole.
    mlwrite("%s%s", text.c_str(), text.c_str());
    EXPECT_EQ(std::string(lastmesg), std::string(127, 'x'));
    // Nothing was ever sent to the last column, so the terminal never wrapped.
    EXPECT_EQ(fake().cursor_row, 23);
    EXPECT_LE(fake().cursor_col, 79);
}

TEST_F(Message, DiscmdOffKeepsTheLineAndLastmesg) {
    start();
    mlwrite("first");
    norvik_test::set_variable("$discmd", "FALSE");
    fake().take_output();
    mlwrite("second %d", 2);
    mlerase();
    EXPECT_EQ(rtrim(screen_row(23)), "first");
    EXPECT_EQ(std::string(lastmesg), "first");
    // Forced output ignores $discmd being FALSE and must leave it FALSE afterwards.
    mlforce("%%Forced");
    EXPECT_EQ(rtrim(screen_row(23)), "%Forced");
    EXPECT_EQ(std::string(lastmesg), "%Forced");
    EXPECT_FALSE(discmd);
    // A forced text has no arguments: a directive that would take one
    // writes nothing rather than reading garbage.
    mlforce("a%sb%dc");
    EXPECT_EQ(std::string(lastmesg), "abc");
    mlferase();
    EXPECT_EQ(rtrim(screen_row(23)), "");
    EXPECT_FALSE(mpresf);
    EXPECT_FALSE(discmd);
}

TEST_F(Message, EraseAndEchoEditing) {
    start();
    mlwrite("abc");
    mlout('\b');
    mlout('d');
    EXPECT_EQ(std::string(lastmesg), "abd");
    mlerase();
    EXPECT_EQ(rtrim(screen_row(23)), "");
    EXPECT_FALSE(mpresf);
    EXPECT_EQ(std::string(lastmesg), "abd");  // erasing keeps the record
    mlwrite("x");
    // One character and five backspaces: the extra four must stop at the empty record, not step
    // before its start.
    for (int i = 0; i < 5; ++i) mlout('\b');
    EXPECT_EQ(std::string(lastmesg), "");
}

TEST_F(Message, TerminalWithoutEraseToEndOfLine) {
    fake().has_eol = false;
    start();
    mlwrite("a longer message");
    std::string out = fake().take_output();
    EXPECT_EQ(out.find("\x1b[K"), std::string::npos);
    // The row is cleared with 79 blanks rather than 80, which keeps the cursor out of the last
    // column.
    EXPECT_NE(out.find(std::string(79, ' ')), std::string::npos);
    mlwrite("short");
    EXPECT_EQ(rtrim(screen_row(23)), "short");
    mlerase();
    EXPECT_EQ(rtrim(screen_row(23)), "");
    EXPECT_EQ(fake().cursor_col, 0);
    EXPECT_EQ(fake().take_output().find("\x1b[K"), std::string::npos);
}

}  // namespace
