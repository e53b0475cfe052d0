// Word motion, case and deletion; filling and killing paragraphs;
// counting words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command/loop.h"
#include "display/message.h"
#include "edit/motion.h"
#include "edit/word.h"
#include "fake_terminal.h"
#include "text/kill_ring.h"
#include "text/line.h"
#include "text_helpers.h"

using namespace norvik;
using norvik_test::fake;

namespace {

struct Pos {
    int line;
    int off;
    bool operator==(const Pos &o) const { return line == o.line && off == o.off; }
};

std::ostream &operator<<(std::ostream &os, const Pos &p) {
    return os << "(" << p.line << "," << p.off << ")";
}

LINE *line_at(int n) {
    LINE *lp = lforw(curbp->b_linep);
    while (--n > 0) lp = lforw(lp);
    return lp;
}

Pos dot() {
    int n = 1;
    for (LINE *p = lforw(curbp->b_linep); p != curwp->w_dotp && p != curbp->b_linep; p = lforw(p))
        ++n;
    return {n, curwp->w_doto};
}

std::string buffer_text() { return norvik_test::text_of(curbp); }

using norvik_test::kill_text;

class WordCommands : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(norvik_test::start_editor()); }
    void TearDown() override { norvik_test::stop_editor(); }

    // A fresh editor holding text ("\r" between lines) with dot at `at`.
    void fresh(const char *text, Pos at) {
        ASSERT_TRUE(norvik_test::start_editor());
        ASSERT_EQ(linstr(text), TRUE);
        put(at);
    }
    void put(Pos at) {
        curwp->w_dotp = line_at(at.line);
        curwp->w_doto = at.off;
    }
    void run(const std::vector<std::string> &keys) {
        fake().keys(keys);
        norvik_test::run_editor();
    }
};

}  // namespace

TEST_F(WordCommands, MotionByWords) {
    const char *text = "alpha beta_2 gamma\r  delta";
    struct {
        Pos from;
        int (*fn)(int, int);
        int n;
        int status;
        Pos to;
    } cases[] = {
        {{1, 2}, forwword, 1, TRUE, {1, 6}},
        {{1, 2}, forwword, 2, TRUE, {1, 13}},
        {{1, 14}, forwword, 1, TRUE, {2, 2}},    // over the line end and the indent
        {{2, 3}, forwword, 1, FALSE, {3, 0}},    // no word after the last
        {{1, 2}, forwword, -1, FALSE, {1, 0}},  // the start of the buffer stops it
        {{1, 2}, forwword, 0, TRUE, {1, 2}},
        {{1, 2}, endword, 1, TRUE, {1, 5}},
        {{1, 5}, endword, 2, TRUE, {1, 18}},
        {{1, 8}, backword, 1, TRUE, {1, 6}},
        {{1, 6}, backword, 1, FALSE, {1, 0}},
        {{2, 2}, backword, 1, TRUE, {1, 13}},
        {{1, 8}, backword, 0, TRUE, {1, 8}},
        {{1, 8}, backword, -1, TRUE, {1, 13}},
    };
    for (const auto &c : cases) {
        fresh(text, c.from);
        EXPECT_EQ(c.fn(FALSE, c.n), c.status) << c.from << " " << c.n;
        EXPECT_EQ(dot(), c.to) << c.from << " " << c.n;
    }

    // The keys, function keys included.
    struct {
        std::vector<std::string> keys;
        Pos to;
    } keyed[] = {
        {{"M-F"}, {1, 6}}, {{"FN^F"}, {1, 6}},
        {{"M-B"}, {1, 0}}, {{"FN^B"}, {1, 0}},
        {{"^U", "3", "M-F"}, {2, 2}},
    };
    for (const auto &c : keyed) {
        fresh(text, {1, 2});
        run(c.keys);
        EXPECT_EQ(dot(), c.to) << ::testing::PrintToString(c.keys);
    }

    // With the word list holding only the small letters, a capital or a
    // digit ends a word.
    fresh("abC1d e", {1, 0});
    wlflag = TRUE;
    for (int ch = 'a'; ch <= 'z'; ++ch) wordlist[ch] = 1;
    EXPECT_EQ(forwword(FALSE, 1), TRUE);
    EXPECT_EQ(dot(), (Pos{1, 4}));
}

TEST_F(WordCommands, CaseOfWords) {
    struct {
        const char *text;
        Pos from;
        std::vector<std::string> keys;
        const char *after;
        Pos to;
    } cases[] = {
        {"hello WORLD mIxEd 9x", {1, 0}, {"M-U"}, "HELLO WORLD mIxEd 9x", {1, 5}},
        {"hello WORLD mIxEd 9x", {1, 0}, {"^U", "3", "M-L"}, "hello world mixed 9x", {1, 17}},
        {"hello WORLD mIxEd 9x", {1, 0}, {"^U", "4", "M-C"}, "Hello World Mixed 9x", {1, 20}},
        {"ab \r cd", {1, 2}, {"M-U"}, "ab \n CD", {2, 3}},  // the next word, over the line end
        {"\xe9t\xe9 x", {1, 0}, {"M-U"}, "\xc9T\xc9 x", {1, 3}},
        {"abc", {1, 0}, {"^U", "-", "M-U"}, "abc", {1, 0}},
    };
    for (const auto &c : cases) {
        fresh(c.text, c.from);
        run(c.keys);
        EXPECT_EQ(buffer_text(), c.after) << ::testing::PrintToString(c.keys);
        EXPECT_EQ(dot(), c.to) << ::testing::PrintToString(c.keys);
    }
}

TEST_F(WordCommands, DeletingWordsIntoTheKillRing) {
    struct {
        const char *text;
        Pos from;
        std::vector<std::string> keys;
        const char *after;
        const char *kill;
    } cases[] = {
        {"one\r  two  \r\rthree", {1, 3}, {"M-D"}, "onethree", "\n  two  \n\n"},
        {"one\r  two  three", {1, 3}, {"^U", "0", "M-D"}, "one  three", "\n  two"},
        {"alpha beta", {1, 2}, {"M-D"}, "albeta", "pha "},
        {"a b c", {1, 0}, {"^U", "2", "M-D"}, "c", "a b "},
        {"one two three", {1, 13}, {"M-^H", "M-^H"}, "one ", "two three"},
        {"ab  cd", {1, 4}, {"M-^H"}, "cd", "ab  "},      // blanks before the word stay
        {"x ab\rcd", {2, 0}, {"M-^H"}, "x cd", "ab\n"},
        {"  x", {1, 2}, {"M-^H"}, "x", "  "},            // only blanks back to the start
        {"abc", {1, 3}, {"M-D"}, "abc", ""},             // nothing after: nothing deleted
        {"abc", {1, 0}, {"M-^H"}, "abc", ""},
    };
    for (const auto &c : cases) {
        fresh(c.text, c.from);
        run(c.keys);
        EXPECT_EQ(buffer_text(), c.after) << c.text << " " << ::testing::PrintToString(c.keys);
        EXPECT_EQ(kill_text(), c.kill) << c.text << " " << ::testing::PrintToString(c.keys);
    }
    fresh("a b", {1, 0});
    EXPECT_EQ(delfword(FALSE, -1), FALSE);
    EXPECT_EQ(delbword(FALSE, 0), FALSE);
    EXPECT_EQ(buffer_text(), "a b");
}

TEST_F(WordCommands, FillingAParagraph) {
    struct {
        const char *text;
        Pos from;
        int fill;
        const char *after;
        Pos to;  // the same character as before
    } cases[] = {
        {"The quick brown fox jumps over the lazy dog again and again", {1, 35}, 20,
         "The quick brown fox\njumps over the lazy\ndog again and again", {2, 15}},
        {"aa \rbb", {2, 1}, 20, "aa  bb", {1, 5}},            // blanks at line ends add up
        {"a\tb c", {1, 4}, 9, "a\tb\nc", {2, 0}},             // a tab counts to 8, not 4
        {"abcdefghijklmnop qr", {1, 17}, 5, "abcdefghijklmnop\nqr", {2, 0}},
        {"aa bb\rcc\r\rdd ee\rff", {1, 0}, 20, "aa bb cc\n\ndd ee\nff", {1, 0}},
        {"aa\rbb", {2, 2}, 20, "aa bb", {1, 5}},              // no empty line added at the end
        {"  aa bb cc", {1, 9}, 6, "  aa\nbb cc", {2, 4}},     // leading blanks count
    };
    for (const auto &c : cases) {
        fresh(c.text, c.from);
        fillcol = c.fill;
        tabsize = 4;
        run({"M-Q"});
        EXPECT_EQ(buffer_text(), c.after) << c.text;
        EXPECT_EQ(dot(), c.to) << c.text;
    }

    // NUL and carriage-return bytes are text like any other.
    fresh("", {1, 0});
    for (int ch : {(int)'a', 0, (int)'b', (int)'\r', (int)'c'}) linsert(1, ch);
    lnewline();
    linsert(1, 'd');
    fillcol = 72;
    EXPECT_EQ(fillpara(FALSE, 1), TRUE);
    EXPECT_EQ(buffer_text(), std::string("a\0b\rc d", 7));

    // Marks inside the paragraph end at the start of its new text.
    fresh("x\r\rab cd\ref", {3, 4});
    curwp->w_markp[0] = curwp->w_dotp;
    curwp->w_marko[0] = 4;
    fillcol = 5;
    EXPECT_EQ(fillpara(FALSE, 1), TRUE);
    EXPECT_EQ(buffer_text(), "x\n\nab cd\nef");
    EXPECT_EQ(curwp->w_markp[0], line_at(3));
    EXPECT_EQ(curwp->w_marko[0], 0);

    fresh("ab", {1, 0});
    fillcol = 0;
    EXPECT_EQ(fillpara(FALSE, 1), FALSE);
    EXPECT_STREQ(lastmesg, "No fill column set");
    curbp->b_mode |= MODE_VIEW;
    fillcol = 72;
    EXPECT_EQ(fillpara(FALSE, 1), FALSE);
}

TEST_F(WordCommands, KillingParagraphs) {
    const char *text = "p1a\rp1b\r\rp2a p2b\rp2c\r\rp3";
    fresh(text, {4, 2});
    run({"M-^W"});
    EXPECT_EQ(buffer_text(), "p1a\np1b\n\np3");
    EXPECT_EQ(kill_text(), "p2a p2b\np2c\n\n");

    fresh(text, {4, 2});
    run({"M-^W", "^Y"});
    EXPECT_EQ(buffer_text(), "p1a\np1b\n\np2a p2b\np2c\n\np3");

    // Repeated, the paragraphs collect in one kill.
    fresh(text, {1, 0});
    run({"M-^W", "M-^W"});
    EXPECT_EQ(buffer_text(), "p3");
    EXPECT_EQ(kill_text(), "p1a\np1b\n\np2a p2b\np2c\n\n");

    fresh(text, {1, 0});
    EXPECT_EQ(killpara(TRUE, -1), FALSE);
    EXPECT_EQ(killpara(TRUE, 1000000), TRUE);  // ends with the text
    EXPECT_EQ(buffer_text(), "");
}

TEST_F(WordCommands, CountingWords) {
    fresh("ab_cd\r", {1, 0});
    curwp->w_markp[0] = line_at(2);
    curwp->w_marko[0] = 0;
    run({"M-^C"});
    EXPECT_STREQ(lastmesg, "Words 2 Chars 6 Lines 2 Avg chars/word 3.00");

    fresh("one two three", {1, 0});
    curwp->w_markp[0] = curwp->w_dotp;
    curwp->w_marko[0] = 13;
    EXPECT_EQ(wordcount(FALSE, 1), TRUE);
    EXPECT_STREQ(lastmesg, "Words 3 Chars 13 Lines 1 Avg chars/word 4.33");

    curwp->w_marko[0] = 0;
    EXPECT_EQ(wordcount(FALSE, 1), TRUE);
    EXPECT_STREQ(lastmesg, "Words 0 Chars 0 Lines 1 Avg chars/word 0.00");

    curwp->w_markp[0] = nullptr;
    EXPECT_EQ(wordcount(FALSE, 1), FALSE);
    EXPECT_STREQ(lastmesg, "No mark set in this window");
}
