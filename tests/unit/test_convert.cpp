// Decimal and logical text, the string helpers and the random generator.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "base/limits.h"
#include "macro/convert.h"
#include "text/chars.h"

using namespace norvik;

TEST(Convert, ReadingANumber) {
    struct {
        const char *text;
        int value;
    } cases[] = {
        {"12abc", 12}, {"abc", 0},     {"", 0},       {"-", 0},         {"-+5", -5},
        {"+5", 5},     {" \t-42", -42}, {"- 5", 0},    {"+-5", 0},       {"007", 7},
        {"2147483647", INT_MAX},        {"-2147483648", INT_MIN},
        // Past the range the value wraps (and the sanitizer sees no overflow).
        {"2147483648", INT_MIN},        {"4294967297", 1},
        {"99999999999999999999", 1661992959},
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

TEST(Convert, LogicalValues) {
    struct {
        const char *text;
        int value;
    } cases[] = {
        {"TRUE", TRUE}, {"T", TRUE},   {"Tomorrow", TRUE}, {"7", TRUE},  {"-1", TRUE},
        {"FALSE", FALSE}, {"F7", FALSE}, {"true", FALSE},  {"false", FALSE}, {"0", FALSE},
        {"", FALSE},    {"abc", FALSE},
    };
    for (const auto &c : cases) EXPECT_EQ(stol(c.text), c.value) << "'" << c.text << "'";
    EXPECT_STREQ(ltos(0), "FALSE");
    EXPECT_STREQ(ltos(-3), "TRUE");
}

TEST(Convert, RecognisingANumber) {
    struct {
        const char *text;
        int value;
    } cases[] = {
        {"12", TRUE},   {" -3 ", TRUE},  {"1.5", TRUE},  {".", TRUE},   {"", TRUE},
        {"-", TRUE},    {"   ", TRUE},   {"+7\t", TRUE}, {"1.5.2", FALSE}, {"1e5", FALSE},
        {"abc", FALSE}, {"--1", FALSE},  {"1 2", FALSE},
    };
    for (const auto &c : cases) EXPECT_EQ(is_num(c.text), c.value) << "'" << c.text << "'";
}

TEST(Convert, RandomNumbersFollowTheMinimalStandardGenerator) {
    seed = 1;
    // The published first values of the generator from seed 1.
    EXPECT_EQ(ernd(), 16807);
    EXPECT_EQ(ernd(), 282475249);
    EXPECT_EQ(ernd(), 1622650073);
    EXPECT_EQ(seed, 1622650073);
    // The largest seed stays in range (no overflow in the products).
    seed = INT_MAX - 1;
    int r = ernd();
    EXPECT_GT(r, 0);
    seed = INT_MIN;  // never set by "$seed", but survives
    EXPECT_GT(ernd(), 0);
    seed = 1;
}

TEST(Convert, StringHelpers) {
    initchars();
    char a[] = "Hello, World 1";
    EXPECT_STREQ(mkupper(a), "HELLO, WORLD 1");
    EXPECT_STREQ(mklower(a), "hello, world 1");
    char t[] = "ab \t \t";
    EXPECT_STREQ(trimstr(t), "ab");
    char e[] = " \t";
    EXPECT_STREQ(trimstr(e), "");
    EXPECT_EQ(absv(-3), 3);
    EXPECT_EQ(absv(INT_MIN), INT_MIN);  // no positive counterpart: unchanged
}
