// Case tables and the string reversal.
#include <gtest/gtest.h>

#include <cstring>

#include "base/limits.h"
#include "text/chars.h"

using namespace norvik;

// Partners lie 0x20 apart in both halves: 0xE9 - 0x20 = 0xC9. The rule goes by position, so 0xF7
// and 0xD7 count as letters too, although they are signs in Latin-1. The pairs end at 0xFD and
// 0xDD.
TEST(CaseTables, StartValuesCoverAsciiAndTheUpperHalf) {
    initchars();
    struct {
        int c;
        int upper, lower;
        bool letter;
    } cases[] = {
        {'a', 'A', 'a', true},    {'Z', 'Z', 'z', true},    {'m', 'M', 'm', true},
        {0xE9, 0xC9, 0xE9, true}, {0xC9, 0xC9, 0xE9, true}, {0xF7, 0xD7, 0xF7, true},
        {0xFD, 0xDD, 0xFD, true}, {0xDE, 0xDE, 0xDE, false}, {0xDF, 0xDF, 0xDF, false},
        {0xFE, 0xFE, 0xFE, false}, {0xFF, 0xFF, 0xFF, false}, {'1', '1', '1', false},
        {'@', '@', '@', false},   {'[', '[', '[', false},   {0x7F, 0x7F, 0x7F, false},
    };
    for (const auto &k : cases) {
        EXPECT_EQ(upperc(k.c), k.upper) << std::hex << k.c;
        EXPECT_EQ(lowerc(k.c), k.lower) << std::hex << k.c;
        EXPECT_EQ(isletter(k.c) == TRUE, k.letter) << std::hex << k.c;
    }
    EXPECT_EQ(chcase(0x41), 0x61);
    EXPECT_EQ(chcase(0x61), 0x41);
    EXPECT_EQ(chcase(0x31), 0x31);
    // A signed char carrying a high byte is taken as its unsigned value.
    EXPECT_EQ(is_lower((char)0xE9), TRUE);
}

TEST(CaseTables, InPlaceConversionTouchesOnlyLetters) {
    initchars();
    // The literal is split before "1" because a hex escape takes in every hex digit that follows;
    // unsplit, it would read as \xDF1.
    unsigned char text[] = "aZ\xE9\xDF" "1";
    for (unsigned char *p = text; *p; ++p) uppercase(p);
    EXPECT_STREQ((char *)text, "AZ\xC9\xDF" "1");
    for (unsigned char *p = text; *p; ++p) lowercase(p);
    EXPECT_STREQ((char *)text, "az\xE9\xDF" "1");
}

TEST(CaseTables, RedefiningOneTableLeavesTheOther) {
    initchars();
    // Changes only the lower-to-upper direction: 'x' now gives 'Y', while 'Y' still gives 'y'.
    setlower("x", "Y");
    EXPECT_EQ(is_lower('x'), TRUE);
    EXPECT_EQ(upperc('x'), 'Y');
    EXPECT_EQ(lowerc('Y'), 'y');  // upcase unchanged
    setlower("x", "");
    EXPECT_EQ(is_lower('x'), FALSE);
    EXPECT_EQ(isletter('x'), FALSE);
    // The same in the other direction: 0xDE gains a lower partner, but 0xFE gains no upper one and
    // maps to itself.
    setupper("\xDE", "\xFE");
    EXPECT_EQ(lowerc(0xDE), 0xFE);
    EXPECT_EQ(is_upper(0xDE), TRUE);
    EXPECT_EQ(upperc(0xFE), 0xFE);
    initchars();
    EXPECT_EQ(upperc('x'), 'X');
    EXPECT_EQ(is_upper(0xDE), FALSE);
}

TEST(StringReverse, SwapsInwards) {
    const char *cases[][2] = {{"abc", "cba"}, {"", ""}, {"a", "a"}, {"ab", "ba"}, {"abcd", "dcba"}};
    for (auto &c : cases) {
        char buf[16];
        // The reversal works in place, so each literal is copied to a writable array first.
        std::snprintf(buf, sizeof buf, "%s", c[0]);
        EXPECT_EQ(strrev(buf), buf);
        EXPECT_STREQ(buf, c[1]);
    }
}
