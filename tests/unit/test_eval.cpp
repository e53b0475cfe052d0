// Functions of the macro language, evaluated from command-line text the
// way a macro line evaluates them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "command/keys.h"
#include "display/message.h"
#include "display/modeline.h"
#include "fake_terminal.h"
#include "text_helpers.h"
#include "macro/convert.h"
#include "macro/eval.h"
#include "macro/exec.h"
#include "text/buffer.h"
#include "text/chars.h"
#include "text/kill_ring.h"
#include "text/line.h"

using namespace norvik;

namespace {

class Eval : public norvik_test::EditorTest {
protected:
    // The value of the first token of expr, its arguments taken from the
    // tokens after it; "<none>" when it cannot be evaluated.
    std::string value(const std::string &expr) {
        const char *saved = execstr;
        execstr = expr.c_str();
        char buf[NSTRING];
        int status = macarg(buf);
        execstr = saved;
        return status == TRUE ? std::string(buf) : std::string("<none>");
    }
};

TEST_F(Eval, Functions) {
    struct {
        const char *expr, *value;
    } cases[] = {
        // Arithmetic, nesting in prefix form.
        {"&add &tim 2 3 4", "10"},
        {"&add &add 1 2 3", "6"},
        {"&sub 3 10", "-7"},
        {"&div -7 2", "-3"},
        {"&mod -7 2", "-1"},
        {"&mod 7 -2", "1"},
        {"&neg 5", "-5"},
        {"&abs -3", "3"},
        {"&Abs -3", "3"},
        {"&absolute -3", "3"},
        {"&ADD 1 1", "2"},
        {"&ban 12 10", "8"},
        {"&bor 12 10", "14"},
        {"&bxo 12 10", "6"},
        {"&bno 0", "-1"},
        // Overflow wraps as 32-bit two's complement.
        {"&add 2147483647 1", "-2147483648"},
        {"&sub -2147483648 1", "2147483647"},
        {"&tim 65536 65536", "0"},
        {"&tim 2147483647 2", "-2"},
        {"&neg -2147483648", "-2147483648"},
        {"&abs -2147483648", "-2147483648"},
        {"&div -2147483648 -1", "-2147483648"},
        {"&mod -2147483648 -1", "0"},
        // Comparison and logic.
        {"&equ 3 03", "TRUE"},
        {"&gre 3 2", "TRUE"},
        {"&les 3 2", "FALSE"},
        {"&and TRUE 1", "TRUE"},
        {"&and TRUE 0", "FALSE"},
        {"&or FALSE 0", "FALSE"},
        {"&or FALSE T", "TRUE"},
        {"&not 0", "TRUE"},
        {"&not FALSE", "TRUE"},
        {"&not true", "TRUE"},
        {"&not 7", "FALSE"},
        {"&tru 42", "TRUE"},
        {"&tru 41", "FALSE"},
        {"&seq abc ABC", "FALSE"},
        {"&seq abc abc", "TRUE"},
        {"&sgr b a", "TRUE"},
        {"&sle a b", "TRUE"},
        {"&sle b a", "FALSE"},
        {"&isn \"\"", "TRUE"},
        {"&isn 1.5", "TRUE"},
        {"&isn 1.5.2", "FALSE"},
        // Strings.
        {"&mid abcdef 2 3", "bcd"},
        {"&mid abc 5 2", "c"},
        {"&mid abc -1 2", "c"},
        {"&mid abc 0 2", "ab"},
        {"&mid abc 2 0", ""},
        {"&mid \"\" 1 1", ""},
        {"&lef abc 5", "abc"},
        {"&lef abc 2", "ab"},
        {"&lef abc -1", ""},
        {"&rig abcdef 2", "ef"},
        {"&rig abc -1", "abc"},
        {"&rig abc 0", ""},
        {"&xla hello lo 01", "he001"},
        {"&xla hello lo 0", "he00"},  // no translation for "o": dropped
        {"&rev abc", "cba"},
        {"&rev \"\"", ""},
        {"&tri \"ab  \"", "ab"},
        {"&chr 65", "A"},
        {"&chr 321", "A"},  // the low byte
        {"&chr 0", ""},
        {"&asc A", "65"},
        {"&asc \"\"", "0"},
        {"&asc \"\xe9\"", "233"},  // bytes count unsigned
        {"&len hello", "5"},
        {"&cat ab cd", "abcd"},
        {"&cat ERROR x", "ERRORx"},
        {"&upp \"mixed Case\"", "MIXED CASE"},
        {"&low \"mixed Case\"", "mixed case"},
        {"&sin Hello LL", "3"},
        {"&sin Hello xyz", "0"},
        {"&sin Hello \"\"", "1"},
        {"&sin \"\" a", "0"},
        // Missing arguments are empty, not errors.
        {"&cat abc", "abc"},
        {"&len", "0"},
        // Bindings.
        {"&bin ^F", "forward-character"},
        {"&bin ^X^F", "find-file"},
        {"&bin FN9", "ERROR"},
        // Groups of the last match; none yet.
        {"&gro 0", ""},
        {"&gro 10", "ERROR"},
        {"&gro -1", "ERROR"},
        {"&rnd 0", "0"},
    };
    for (const auto &c : cases) EXPECT_EQ(value(c.expr), c.value) << c.expr;
}

TEST_F(Eval, Errors) {
    EXPECT_EQ(value("&div 1 0"), "ERROR");
    EXPECT_STREQ(lastmesg, "%Division by Zero is illegal");
    lastmesg[0] = '\0';
    EXPECT_EQ(value("&mod 1 0"), "ERROR");
    EXPECT_STREQ(lastmesg, "%Division by Zero is illegal");
    EXPECT_EQ(value("&Xyzzy 1"), "ERROR");
    EXPECT_STREQ(lastmesg, "%No such function as 'xyz'");
    // An argument without a value: the error value, silently.
    lastmesg[0] = '\0';
    EXPECT_EQ(value("&abs !x"), "ERROR");
    EXPECT_EQ(value("&cat a *label"), "ERROR");
    EXPECT_STREQ(lastmesg, "");
}

TEST_F(Eval, ArgumentsAreTakenFromTheLine) {
    // Both arguments of "and" are evaluated even when the first decides.
    ASSERT_EQ(docmd("set %t &and FALSE &cat a b"), TRUE);
    EXPECT_STREQ(gtusr("t"), "FALSE");
    // The function consumed its two arguments: nothing was left over.
    ASSERT_EQ(docmd("set %r &cat x y"), TRUE);
    EXPECT_STREQ(gtusr("r"), "xy");
    // "ind": the value of the variable named by the argument's value.
    ASSERT_EQ(docmd("set %name \"%r\""), TRUE);
    EXPECT_EQ(value("&ind %name"), "xy");
    EXPECT_EQ(value("&ind \"$version\""), "3.12");
    // A failed function fails the assignment.
    EXPECT_EQ(docmd("set %f &div 1 0"), FALSE);
}

TEST_F(Eval, RandomNumbersFromTheSeed) {
    EXPECT_EQ(value("$seed"), "1");
    EXPECT_EQ(value("&rnd 10"), "8");
    EXPECT_EQ(value("$seed"), "16807");
    for (int i = 0; i < 50; ++i) {
        int r = std::atoi(value("&rnd -6").c_str());
        EXPECT_GE(r, 1);
        EXPECT_LE(r, 6);
    }
    // The largest range draws without overflow.
    int r = std::atoi(value("&rnd -2147483648").c_str());
    EXPECT_GE(r, 1);
}

TEST_F(Eval, SearchComparisonFollowsExactMode) {
    norvik_test::add_modes(MODE_EXACT);
    EXPECT_EQ(value("&sin Hello LL"), "0");
    EXPECT_EQ(value("&sin Hello ll"), "3");
}

TEST_F(Eval, CaseTables) {
    // 0xFE and 0xDE are not letters until a macro says so.
    EXPECT_EQ(value("&upp \"\xfe\""), "\xfe");
    EXPECT_EQ(value("&slo \"\xfe\" \"\xde\""), "");
    EXPECT_EQ(value("&upp \"\xfe\""), "\xde");
    EXPECT_EQ(value("&low \"\xde\""), "\xde");  // the other table is its own
    EXPECT_EQ(value("&sup \"\xde\" \"\xfe\""), "");
    EXPECT_EQ(value("&low \"\xde\""), "\xfe");
    // Character 0 ends every string: it cannot be given a case.
    EXPECT_EQ(value("&sup \"\" x"), "");
    EXPECT_EQ(upcase[0], 0);
}

TEST_F(Eval, KeysReadByFunctions) {
    norvik_test::fake().keys({"x", "^X", "^F"});
    EXPECT_EQ(value("&gtk"), "x");
    EXPECT_EQ(value("&gtc"), "^X^F");
}

TEST_F(Eval, Environment) {
    setenv("NORVIK_TEST_VALUE", "hello there", 1);
    EXPECT_EQ(value("&env NORVIK_TEST_VALUE"), "hello there");
    unsetenv("NORVIK_TEST_VALUE");
    EXPECT_EQ(value("&env NORVIK_TEST_VALUE"), "");

    char path[] = "/tmp/norvik-eval-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(value(std::string("&exi ") + path), "TRUE");
    EXPECT_EQ(value(std::string("&fin ") + path), path);
    std::remove(path);
    EXPECT_EQ(value(std::string("&exi ") + path), "FALSE");
    EXPECT_EQ(value(std::string("&fin ") + path), "");
}

TEST_F(Eval, KillRingText) {
    EXPECT_STREQ(gtenv("kill"), "");
    // Text that spans chunks is read across them, cut to 127 characters.
    std::string killed;
    for (int i = 0; i < 300; ++i) killed += (char)('a' + i % 26);
    for (char c : killed) ASSERT_EQ(kinsert(0, c), TRUE);
    EXPECT_EQ(std::string(gtenv("kill")), killed.substr(0, 127));
    // Text added in front starts inside the first chunk.
    kdelete();
    ASSERT_EQ(kinsert(0, 'c'), TRUE);
    ASSERT_EQ(kinsert(1, 'b'), TRUE);
    ASSERT_EQ(kinsert(1, 'a'), TRUE);
    EXPECT_STREQ(gtenv("kill"), "abc");
}

TEST_F(Eval, ListOfFunctions) {
    norvik_test::set_variable("$popflag", "FALSE");  // shown in a window, not paged
    ASSERT_EQ(desfunc(FALSE, 1), TRUE);
    BUFFER *bp = bfind("Function list", FALSE, 0);
    ASSERT_NE(bp, nullptr);
    std::vector<std::string> lines;
    for (LINE *lp = lforw(bp->b_linep); lp != bp->b_linep; lp = lforw(lp))
        lines.emplace_back((const char *)lp->l_text, (size_t)llength(lp));
    ASSERT_EQ(lines.size(), (size_t)NFUNCS + 1);
    EXPECT_EQ(lines[0], "&abs");
    EXPECT_EQ(lines[30], "&or");
    EXPECT_EQ(lines[NFUNCS - 1], "&xla");
    EXPECT_EQ(lines[NFUNCS], "");
    for (int i = 0; i + 1 < NFUNCS; ++i) EXPECT_LT(std::strcmp(funval(i), funval(i + 1)), 0);
}

}  // namespace
