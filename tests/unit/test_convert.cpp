// Decimal text to numbers and back.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "macro/convert.h"

using namespace norvik;

TEST(Convert, ReadingANumber) {
    struct {
        const char *text;
        int value;
    } cases[] = {
        {"12abc", 12}, {"abc", 0},     {"", 0},       {"-", 0},         {"-+5", -5},
        {"+5", 5},     {" \t-42", -42}, {"- 5", 0},    {"+-5", 0},       {"007", 7},
        {"2147483647", INT_MAX},        {"-2147483648", INT_MIN},
    };
    for (const auto &c : cases) EXPECT_EQ(asc_int(c.text), c.value) << "'" << c.text << "'";
}

TEST(Convert, WritingANumber) {
    EXPECT_STREQ(int_asc(0), "0");
    EXPECT_STREQ(int_asc(-17), "-17");
    EXPECT_STREQ(int_asc(INT_MAX), "2147483647");
    EXPECT_STREQ(int_asc(INT_MIN), "-2147483648");
    EXPECT_STREQ(long_asc(LONG_MIN), std::to_string(LONG_MIN).c_str());
    // The two results live in areas of their own.
    const char *i = int_asc(5);
    const char *l = long_asc(123456789012L);
    EXPECT_STREQ(i, "5");
    EXPECT_STREQ(l, "123456789012");
}
