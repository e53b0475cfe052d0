// Tokens of command lines: cutting, kinds, and evaluation of each kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/strings.h"
#include "fake_terminal.h"
#include "macro/exec.h"
#include "macro/token.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text_helpers.h"

using namespace norvik;
using norvik_test::fake;

namespace {

// Every token of line up to the first empty one.
std::vector<std::string> cut(const char *line) {
    std::vector<std::string> toks;
    char tok[NSTRING];
    const char *p = line;
    for (int guard = 0; guard < 100; ++guard) {
        p = token(p, tok, NSTRING);
        if (tok[0] == '\0') break;
        toks.emplace_back(tok);
    }
    return toks;
}

using V = std::vector<std::string>;

}  // namespace

TEST(Token, Cutting) {
    struct Case {
        const char *line;
        V tokens;
    } cases[] = {
        {"insert-string \"a b\"", {"insert-string", "\"a b"}},
        {"insert-string a b", {"insert-string", "a", "b"}},
        {" \t 3\tforward-character  ", {"3", "forward-character"}},
        // A quote in a word starts quoted mode from there.
        {"ab\"c d\" e", {"ab\"c d", "e"}},
        {"\"unclosed text", {"\"unclosed text"}},
        {"\"\" x", {"\"", "x"}},
        // Escapes: the tilde's character is stored and ends nothing.
        {"\"x~\"y\"", {"\"x\"y"}},
        {"a~ b c", {"a b", "c"}},
        {"~n~r~l~t~b~f~~~q", {"\r\r\n\t\b\f~q"}},
        {"end~", {"end"}},
    };
    for (const Case &c : cases) EXPECT_EQ(cut(c.line), c.tokens) << c.line;
}

TEST(Token, LongTokensAreCutNotOverflowed) {
    std::string line = std::string(200, 'a') + " next";
    V toks = cut(line.c_str());
    ASSERT_EQ(toks.size(), 2u);
    EXPECT_EQ(toks[0], std::string(127, 'a'));
    EXPECT_EQ(toks[1], "next");

    // A smaller area keeps size - 1; the rest of the token is consumed.
    char small[5] = {'x', 'x', 'x', 'x', 'x'};
    const char *rest = token("abcdefgh ij", small, 4);
    EXPECT_STREQ(small, "abc");
    EXPECT_STREQ(rest, "ij");
    // Escapes count against the room as well.
    rest = token("~n~n~n~n~n", small, 3);
    EXPECT_STREQ(small, "\r\r");
    EXPECT_STREQ(rest, "");
}

TEST(Token, Kinds) {
    struct Case {
        const char *tok;
        int kind;
    } cases[] = {
        {"", TKNUL}, {"@Name? ", TKARG}, {"#buf", TKBUF}, {"%x", TKVAR}, {"$fillcol", TKENV},
        {"&add", TKFUN}, {"!if", TKDIR}, {"*label", TKLBL}, {"0", TKLIT}, {"9x", TKLIT},
        {"\"str", TKSTR}, {"-3", TKCMD}, {"forward-character", TKCMD}, {"\xe9t\xe9", TKCMD},
    };
    for (const Case &c : cases) EXPECT_EQ(gettyp(c.tok), c.kind) << c.tok;
}

class Evaluate : public norvik_test::EditorTest {
protected:
    void TearDown() override {
        clexec = FALSE;
        EditorTest::TearDown();
    }
    // The value of tok, "(null)" when it has none.
    static std::string value(const std::string &tok) {
        char buf[NSTRING];
        bytecopy(buf, tok.c_str(), NSTRING - 1);
        const char *v = getval(buf);
        return v == nullptr ? "(null)" : v;
    }
};

TEST_F(Evaluate, LiteralsAndUnevaluable) {
    struct Case {
        const char *tok;
        const char *value;
    } cases[] = {
        {"", ""}, {"007", "007"}, {"word", "word"}, {"\"a b", "a b"}, {"\"", ""},
        {"!if", "(null)"}, {"*label", "(null)"}, {"%neverset", "ERROR"}, {"$nosuchvar", "ERROR"},
        {"$progname", "Norvik"},
    };
    for (const Case &c : cases) EXPECT_EQ(value(c.tok), c.value) << c.tok;
    EXPECT_STREQ(fixnull(nullptr), "");
}

// A function takes its arguments from the rest of the executing line.
TEST_F(Evaluate, FunctionArgumentsComeFromTheLine) {
    execstr = "&tim 2 3 4 rest";
    EXPECT_EQ(value("&add"), "10");
    EXPECT_STREQ(execstr, "rest");

    // Nesting far beyond any real expression ends with a value, not with
    // the stack.
    std::string deep;
    for (int i = 0; i < 20000; ++i) deep += "&abs ";
    execstr = deep.c_str();
    EXPECT_NE(value("&abs"), "(null)");
}

TEST_F(Evaluate, BufferTokenReadsSuccessiveLines) {
    BUFFER *bp = bfind("data", TRUE, 0);
    ASSERT_NE(bp, nullptr);
    ASSERT_EQ(addline(bp, "first line"), TRUE);
    ASSERT_EQ(addline(bp, std::string(300, 'x').c_str()), TRUE);
    EXPECT_EQ(value("#data"), "first line");
    EXPECT_EQ(value("#data"), std::string(127, 'x'));
    EXPECT_EQ(value("#data"), "<END>");
    EXPECT_EQ(value("#data"), "<END>");
    EXPECT_EQ(value("#nosuchbuffer"), "(null)");

    // The rest of the token is evaluated for the name.
    execstr = "da ta";
    EXPECT_EQ(value("#&cat"), "<END>");

    // The current buffer is read at the window's dot, which moves along.
    ASSERT_EQ(linstr("one"), TRUE);
    ASSERT_EQ(lnewline(), TRUE);
    ASSERT_EQ(linstr("two"), TRUE);
    curwp->w_dotp = lforw(curbp->b_linep);
    curwp->w_doto = 1;
    EXPECT_EQ(value("#main"), "ne");
    EXPECT_EQ(curwp->w_dotp, lforw(lforw(curbp->b_linep)));
    EXPECT_EQ(curwp->w_doto, 0);
    EXPECT_TRUE(curwp->w_flag & WIN_MOVE);
    EXPECT_EQ(value("#main"), "two");
}

TEST_F(Evaluate, InteractiveTokenAsksTheKeyboard) {
    fake().keys({"yes 50%", "^M"});
    fake().take_output();
    EXPECT_EQ(value("@Sure 100%? "), "yes 50%");
    // The prompt is shown as it is, percent sign included.
    EXPECT_NE(fake().take_output().find("Sure 100%? "), std::string::npos);
    fake().keys({"^M"});
    EXPECT_EQ(value("@\"Empty?"), "");
    fake().keys({"abc", "^G"});
    EXPECT_EQ(value("@Abort?"), "(null)");
}
