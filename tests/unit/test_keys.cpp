// Key codes: the printed form and the parser back, and key reading.
#include <gtest/gtest.h>

#include <string>

#include "base/limits.h"
#include "command/keys.h"
#include "fake_terminal.h"
#include "text_helpers.h"
#include "text/chars.h"

using namespace norvik;

namespace {

// cmdstr() writes into seq, which dies with this call, so the result is copied into a std::string
// on return.
std::string printed(int code) {
    char seq[NKEYSTR];
    return cmdstr(code, seq);
}

// stock() gets a local, writable copy, cut to 31 characters plus the NUL; the longest name in
// these tables has 14.
int parsed(const std::string &name) {
    char buf[32];
    snprintf(buf, sizeof buf, "%s", name.c_str());
    return stock(buf);
}

struct RoundTrip {
    int code;
    const char *text;
};

// Codes whose printed form parses back to the same code.
const RoundTrip round_trips[] = {
    {0x147, "^G"},
    {0x120, "^@"},
    {0x13F, "^?"},
    {0x458, "^XX"},
    {0x541, "^X^A"},
    {0x558, "^X^X"},
    {0x243, "M-C"},
    {0x35C, "M-^\\"},
    {0x33F, "M-^?"},
    {0x4042, "A-B"},
    {0x850, "FNP"},
    {0x942, "FN^B"},
    {0x2831, "S-FN1"},
    {0x2958, "S-FN^X"},
    {0x41, "A"},
    {0x5E, "^"},
    {0xE9, "\xE9"},
    {0x1000 | 'a', "MSa"},
    {KEY_CTLX | KEY_ALT | KEY_SHIFT | KEY_MOUSE | KEY_META | KEY_FN | KEY_CTRL | 'A',
     "^XA-S-MSM-FN^A"},
};

}  // namespace

TEST(KeyNames, PrintAndParseRoundTrip) {
    initchars();
    for (const RoundTrip &rt : round_trips) {
        EXPECT_EQ(printed(rt.code), rt.text) << std::hex << rt.code;
        EXPECT_EQ(parsed(rt.text), rt.code) << rt.text;
    }
}

// With all seven flags set the text is "^XA-S-MSM-FN^A": seven pairs of characters, 14 in all, and
// the terminating NUL fills the buffer exactly. A new prefix needs a larger NKEYSTR.
TEST(KeyNames, LongestFormFitsItsBuffer) {
    int all = KEY_CTLX | KEY_ALT | KEY_SHIFT | KEY_MOUSE | KEY_META | KEY_FN | KEY_CTRL | 'A';
    EXPECT_EQ(printed(all).size(), (size_t)NKEYSTR - 1);
}

// After M- or ^X the letter is raised, so "M-x" gives 0x200 | 0x58 = 0x258. After ^ or FN it keeps
// its case: "FN^b" gives 0x800 | 0x100 | 0x62 = 0x962. A bare "^X" with no key after it is
// control-X itself, and of "abc" just the first character counts.
TEST(KeyNames, ParserNormalisesCaseOnlyForPrefixes) {
    initchars();
    struct {
        const char *text;
        int code;
    } cases[] = {
        {"M-x", 0x258},   {"M-X", 0x258},         {"^Xa", 0x441}, {"^XA", 0x441},
        {"^a", KEY_CTRL | 'a'}, {"FNa", KEY_FN | 'a'}, {"FN^b", 0x962}, {"^X", 0x158},
        {"\x01", KEY_CTRL | 'A'}, {"^@", 0x120},       {"abc", 'a'},   {"S-FNa", 0x2800 | 'a'},
    };
    for (const auto &c : cases) EXPECT_EQ(parsed(c.text), c.code) << c.text;
}

// A control byte gains 0x40 and the control flag: 7 becomes 0x147. NUL is the exception, 0x120
// rather than 0x140. On the way back the function-key flag is dropped, but a meta code returns
// unchanged.
TEST(KeyNames, RawByteConversions) {
    EXPECT_EQ(ctoec(0), 0x120);
    EXPECT_EQ(ctoec(7), 0x147);
    EXPECT_EQ(ctoec(0x7F), 0x13F);
    EXPECT_EQ(ctoec('a'), 'a');
    EXPECT_EQ(ectoc(0x120), 0);
    EXPECT_EQ(ectoc(0x147), 7);
    EXPECT_EQ(ectoc(0x14D), 13);
    EXPECT_EQ(ectoc(0x13F), 0x7F);
    EXPECT_EQ(ectoc(KEY_FN | 'P'), 'P');
    EXPECT_EQ(ectoc(KEY_META | 'X'), KEY_META | 'X');
}

class KeyInput : public norvik_test::EditorTest {};

// A zero byte opens an extended form. The next byte holds the flags shifted down by eight, so 0,
// 0x08, 'P' reads as 0x850. A control character after it is converted too: 2 becomes 0x142, and
// with 0x800 gives 0x942.
TEST_F(KeyInput, ExtendedFormsBecomeKeyCodes) {
    auto &t = norvik_test::fake();
    t.input = {0, 0x01, 0x20,          // NUL from the keyboard
               0, 0x08, 'P',           // a function key
               0, 0x08, 0x02,          // a function key whose character is ^B
               0, 0x10, 12, 5, 'a',    // a mouse event at column 12, row 5
               0x7F, 'x'};
    EXPECT_EQ(getkey(), 0x120);
    EXPECT_EQ(getkey(), 0x850);
    EXPECT_EQ(getkey(), 0x942);
    EXPECT_EQ(getkey(), KEY_MOUSE | 'a');
    EXPECT_EQ(xpos, 12);
    EXPECT_EQ(ypos, 5);
    EXPECT_EQ(getkey(), 0x13F);
    EXPECT_EQ(getkey(), 'x');
}

// Ten bytes make five commands of two bytes each, so a call that took one byte too many or too few
// would upset every result after it.
TEST_F(KeyInput, GetcmdCombinesOnePrefix) {
    auto &t = norvik_test::fake();
    t.type("\x1bx\x1b\x16\x18\x06\x18\x18\x1b\x1b");
    EXPECT_EQ(getcmd(), 0x258);   // ESC x is M-X
    EXPECT_EQ(getcmd(), 0x356);   // ESC ^V is M-^V
    EXPECT_EQ(getcmd(), 0x546);   // ^X ^F
    EXPECT_EQ(getcmd(), 0x558);   // ^X ^X: the second prefix is just a key
    EXPECT_EQ(getcmd(), 0x35B);   // ESC ESC
}

// The second read returning 'b' shows that delivering the pending key also clears cpending.
TEST_F(KeyInput, PushedBackKeyComesFirst) {
    auto &t = norvik_test::fake();
    t.type("b");
    cpending = TRUE;
    charpending = 'a';
    EXPECT_EQ(tgetc(), 'a');
    EXPECT_EQ(lastkey, 'a');
    EXPECT_EQ(tgetc(), 'b');
}
