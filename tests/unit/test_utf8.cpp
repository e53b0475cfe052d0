// UTF-8 mode against byte mode: the decoder, motion and deletion by
// character, case conversion, and random text through display and motion.
#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <cwctype>
#include <random>
#include <string>
#include <vector>

#include "command/buffer_commands.h"
#include "command/loop.h"
#include "display/redisplay.h"
#include "edit/editing.h"
#include "edit/motion.h"
#include "edit/region.h"
#include "edit/word.h"
#include "base/strings.h"
#include "fake_terminal.h"
#include "macro/exec.h"
#include "macro/eval.h"
#include "search/search.h"
#include "display/message.h"
#include "terminal/term.h"
#include "text/buffer.h"
#include "text/columns.h"
#include "text/kill_ring.h"
#include "text/line.h"
#include "text/utf8.h"
#include "text_helpers.h"

using namespace norvik;
using norvik_test::fake;

namespace {

class Utf8 : public norvik_test::EditorTest {
protected:
    void TearDown() override {
        EditorTest::TearDown();
        utf8_set(false);
    }
    // A fresh editor in the mode asked for, holding text ("\r" breaks
    // lines; typed, since the texts hold "|"), dot at offset off of the
    // first line.
    void fresh(bool utf8, const std::string &text, int off = 0, int cols = 80) {
        utf8_set(utf8);
        start({}, 24, cols);
        ASSERT_EQ(linstr(text.c_str()), TRUE);
        gotobob(FALSE, 1);
        curwp->w_doto = off;
    }
};

// Independent of the editor's decoder: the C library's, in a UTF-8 locale.
bool valid_utf8(const std::string &s) {
    std::mbstate_t st{};
    const char *p = s.data();
    size_t left = s.size();
    while (left > 0) {
        wchar_t wc;
        size_t r = std::mbrtowc(&wc, p, left, &st);
        if (r == (size_t)-1 || r == (size_t)-2) return false;
        if (r == 0) r = 1;
        p += r;
        left -= r;
    }
    return true;
}

// Is offset off strictly inside a valid multibyte sequence of s?
bool inside_character(const unsigned char *s, int n, int off) {
    for (int back = 1; back <= 3 && off - back >= 0; ++back) {
        unsigned cp;
        if (utf8_decode(s + off - back, n - (off - back), &cp) > back) return true;
    }
    return false;
}

}  // namespace

TEST_F(Utf8, DecoderTakesValidSequencesOnly) {
    struct {
        std::string bytes;
        int len;
        unsigned cp;
    } cases[] = {
        {"\xc3\xa9", 2, 0xE9},         {"\xe6\x97\xa5", 3, 0x65E5},  {"\xf0\x9f\x98\x80", 4, 0x1F600},
        {"\xc2\x80", 2, 0x80},         {"\xf4\x8f\xbf\xbf", 4, 0x10FFFF},
        {"a", 0, 0},                   {"\xc0\xaf", 0, 0},           {"\xc1\xbf", 0, 0},  // overlong
        {"\xe0\x80\xaf", 0, 0},        {"\xf0\x80\x80\xaf", 0, 0},  // overlong
        {"\xed\xa0\x80", 0, 0},        {"\xed\xbf\xbf", 0, 0},      // surrogates
        {"\xf4\x90\x80\x80", 0, 0},    {"\xf5\x80\x80\x80", 0, 0},  // beyond U+10FFFF
        {"\x80", 0, 0},                {"\xe6\x97", 0, 0},          {"\xe6(\xa5", 0, 0},
    };
    for (const auto &c : cases) {
        unsigned cp = 0;
        int len = utf8_decode((const unsigned char *)c.bytes.data(), (int)c.bytes.size(), &cp);
        EXPECT_EQ(len, c.len) << c.bytes;
        if (len > 0) {
            EXPECT_EQ(cp, c.cp) << c.bytes;
            unsigned char enc[4];
            EXPECT_EQ(std::string((char *)enc, (size_t)utf8_encode(cp, enc)), c.bytes);
        }
    }
}

// Each case runs in both modes from the same text and dot: byte mode does
// what it always did, UTF-8 mode takes characters whole.
TEST_F(Utf8, MotionAndDeletionByCharacterAndByByte) {
    const std::string e = "\xc3\xa9", nichi = "\xe6\x97\xa5", hon = "\xe6\x9c\xac", mark = "\xcc\x81";
    struct Mode {
        std::string text;  // the first line afterwards
        int off;           // dot's offset afterwards (-1 not checked)
    };
    struct {
        const char *what;
        std::string text;
        int off;
        std::vector<std::string> keys;
        Mode bytes, chars;
    } cases[] = {
        {"forward", "a" + e + nichi + "b", 0, {"^F", "^F"}, {"", 2}, {"", 3}},
        {"forward with a count", "a" + e + nichi + "b", 0, {"^U", "3", "^F"}, {"", 3}, {"", 6}},
        {"backward", "a" + e + nichi + "b", 7, {"^B", "^B"}, {"", 5}, {"", 3}},
        {"over a joining mark", "e" + mark + "x", 0, {"^F"}, {"", 1}, {"", 3}},
        {"over a byte of no character", "\xc3x", 0, {"^F"}, {"", 1}, {"", 1}},
        {"delete next", "a" + e + "b", 1, {"^D"}, {"a\xa9" "b", 1}, {"ab", 1}},
        {"delete previous", "a" + nichi, 4, {"^H"}, {"a\xe6\x97", 3}, {"a", 1}},
        {"delete two into the kill ring", "a" + e + nichi, 0, {"^U", "2", "^D"},
         {"\xa9" + nichi, 0}, {nichi, 0}},
        {"transpose", e + nichi, 2, {"^T"}, {"\xc3\xe6\xa9\x97\xa5", 2}, {nichi + e, 3}},
        {"transpose at the end", "x" + e, 3, {"^T"}, {"x\xa9\xc3", 3}, {e + "x", 3}},
        {"goal column down", nichi + hon + "x\rabcdefg", 6, {"^N"}, {"", 6}, {"", 4}},
        {"goal column up", "abcdefg\r" + nichi + hon + "x", 4, {"^N"}, {"", 4}, {"", 6}},
        {"word forward", e + "t" + e + " x", 0, {"M-F"}, {"", 2}, {"", 6}},
        {"word back", "x " + e + "t" + e, 7, {"M-B"}, {"", 4}, {"", 2}},
        {"kill word", nichi + hon + " x", 0, {"M-D"}, {"\x97\xa5" + hon + " x", 0}, {"x", 0}},
        {"kill word back", "x " + nichi + hon, 8, {"M-^H"}, {"x " + nichi, -1}, {"x ", 2}},
        {"matching fence", "(" + e + ")", 0, {"M-^F"}, {"", 3}, {"", 3}},
    };
    for (const auto &c : cases) {
        for (bool utf8 : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (utf8 ? " (UTF-8)" : " (bytes)"));
            const Mode &want = utf8 ? c.chars : c.bytes;
            fresh(utf8, c.text, c.off);
            run(c.keys);
            std::vector<std::string> lines = norvik_test::lines_of(curbp);
            ASSERT_FALSE(lines.empty());
            if (!want.text.empty()) {
                EXPECT_EQ(lines[0], want.text);
            }
            if (want.off >= 0) {
                EXPECT_EQ(curwp->w_doto, want.off);
            }
        }
    }
}

TEST_F(Utf8, KillsTakeWholeCharacters) {
    const std::string e = "\xc3\xa9", nichi = "\xe6\x97\xa5";
    fresh(true, "x" + e + nichi + "y", 6);
    run({"^U", "2", "^H"});  // back over two characters into the kill ring
    EXPECT_EQ(norvik_test::lines_of(curbp)[0], "x" + std::string("y"));
    EXPECT_EQ(norvik_test::kill_text(), e + nichi);
}

TEST_F(Utf8, OverwriteReplacesOneCharacter) {
    const std::string e = "\xc3\xa9", nichi = "\xe6\x97\xa5";
    for (bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "UTF-8" : "bytes");
        fresh(utf8, e + "ab");
        norvik_test::add_modes(MODE_OVER);
        fake().type(nichi);
        norvik_test::run_editor();
        // Byte mode: each typed byte replaces one byte.
        EXPECT_EQ(norvik_test::lines_of(curbp)[0], utf8 ? nichi + "ab" : nichi + "b");
        fresh(utf8, "a" + e + "b", 1);
        norvik_test::add_modes(MODE_OVER);
        fake().type("x");
        norvik_test::run_editor();
        EXPECT_EQ(norvik_test::lines_of(curbp)[0], utf8 ? "axb" : "ax\xa9" "b");
    }
}

// The report's example: lower-casing "ÉCOLE" in byte mode changes the
// lead byte C3 (a letter of the 8-bit tables) as it always did; in UTF-8
// mode the characters change case by code point.
TEST_F(Utf8, WordAndRegionCaseByCodePoint) {
    struct {
        std::string text;
        std::vector<std::string> keys;
        std::string bytes, chars;
    } cases[] = {
        {"\xc3\x89" "COLE", {"M-L"}, "\xe3\x89" "COLE", "\xc3\xa9" "cole"},
        {"\xc3\xa9" "cole", {"M-U"}, "\xc3\xa9" "cole", "\xc3\x89" "COLE"},
        {"\xc3\xa9t\xc3\xa9", {"M-C"}, "\xc3\xa9t\xc3\xa9", "\xc3\x89t\xc3\xa9"},
        {"\xd0\xbc\xd0\xb8\xd1\x80", {"M-U"}, "\xd0\xbc\xd0\xb8\xd1\x80", "\xd0\x9c\xd0\x98\xd0\xa0"},
        // A dotless i's capital is one byte shorter: left alone.
        {"\xc4\xb1x", {"M-U"}, "\xc4\xb1x", "\xc4\xb1X"},
    };
    for (const auto &c : cases) {
        for (bool utf8 : {false, true}) {
            SCOPED_TRACE(c.text + (utf8 ? " (UTF-8)" : " (bytes)"));
            fresh(utf8, c.text);
            run(c.keys);
            EXPECT_EQ(norvik_test::lines_of(curbp)[0], utf8 ? c.chars : c.bytes);
        }
    }
}

// Property: over random text, upper- and lower-casing a region and the
// words keeps UTF-8 valid in UTF-8 mode, and in byte mode changes exactly
// the bytes of the 8-bit tables.
TEST_F(Utf8, CaseConversionKeepsTextValid) {
    std::mt19937 rng(11);
    const unsigned ranges[][2] = {{0x20, 0x7E}, {0xA0, 0x17F}, {0x250, 0x2AF}, {0x300, 0x36F},
                                  {0x370, 0x52F}, {0x1E00, 0x1FFF}, {0x2C60, 0x2C7F}, {0x3040, 0x30FF},
                                  {0x4E00, 0x4E80}, {0xA640, 0xA69F}, {0x1F600, 0x1F64F}};
    auto random_text = [&](bool utf8) {
        std::string s;
        int n = (int)(rng() % 40) + 1;
        for (int i = 0; i < n; ++i) {
            if (!utf8) {
                unsigned char b = (unsigned char)(rng() % 256);
                s += (char)(b == '\n' || b == '\r' || b == 0 ? ' ' : b);
                continue;
            }
            const auto &r = ranges[rng() % (sizeof ranges / sizeof ranges[0])];
            unsigned char enc[4];
            unsigned cp = r[0] + rng() % (r[1] - r[0] + 1);
            s.append((char *)enc, (size_t)utf8_encode(cp, enc));
            if (rng() % 4 == 0) s += ' ';
        }
        return s;
    };
    auto table = [](const std::string &s, bool upper) {
        std::string out = s;
        for (char &ch : out) {
            unsigned char b = (unsigned char)ch;
            bool lower_letter = (b >= 0x61 && b <= 0x7A) || (b >= 0xE0 && b <= 0xFD);
            bool upper_letter = (b >= 0x41 && b <= 0x5A) || (b >= 0xC0 && b <= 0xDD);
            if (upper ? lower_letter : upper_letter) ch = (char)(b ^ 0x20);
        }
        return out;
    };
    for (int round = 0; round < 80; ++round) {
        bool utf8 = round % 2 == 1;
        std::string text = random_text(utf8);
        for (int which = 0; which < 3; ++which) {
            fresh(utf8, text);
            curwp->w_markp[0] = curwp->w_dotp;
            curwp->w_marko[0] = 0;
            gotoeol(FALSE, 1);
            if (which == 0) upperregion(FALSE, 1);
            if (which == 1) lowerregion(FALSE, 1);
            if (which == 2) {
                gotobol(FALSE, 1);
                capword(TRUE, 1000);
            }
            std::string out = norvik_test::lines_of(curbp)[0];
            if (utf8) {
                EXPECT_TRUE(valid_utf8(out)) << text << " -> " << out;
            } else if (which < 2) {
                EXPECT_EQ(out, table(text, which == 0)) << text;
            }
            EXPECT_EQ(out.size(), text.size());
        }
    }
}

// Property: random bytes, valid UTF-8 and not, drawn on a narrow screen
// while dot moves and deletes by character, never crash (the sanitizers
// watch) and never leave dot inside a valid character.
TEST_F(Utf8, RandomTextThroughDisplayAndMotion) {
    std::mt19937 rng(2026);
    const char *pieces[] = {"a", " ", "\t", "\x01", "\xc3\xa9", "\xe6\x97\xa5", "\xf0\x9f\x98\x80",
                            "\xcc\x81", "\xc3", "\x80", "\xed\xa0\x80", "\xc0\xaf", "\xe6\x97", "\r"};
    using Cmd = int (*)(int, int);
    const Cmd moves[] = {forwchar, backchar, forwline, backline, gotoeol, gotobol, forwword,
                         backword, forwdel,  backdel,  twiddle,  endword};
    const char *names[] = {"forwchar", "backchar", "forwline", "backline", "gotoeol", "gotobol",
                           "forwword", "backword", "forwdel",  "backdel",  "twiddle",  "endword"};
    for (int round = 0; round < 60; ++round) {
        std::string text;
        int n = (int)(rng() % 120);
        for (int i = 0; i < n; ++i) text += pieces[rng() % (sizeof pieces / sizeof pieces[0])];
        fresh(true, text, 0, 20 + (int)(rng() % 3));
        norvik_test::set_variable("$hscroll", rng() % 2 == 0 ? "TRUE" : "FALSE");
        for (int step = 0; step < 80; ++step) {
            size_t which = rng() % (sizeof moves / sizeof moves[0]);
            moves[which](FALSE, 1);
            update(TRUE);
            LINE *lp = curwp->w_dotp;
            ASSERT_FALSE(inside_character(lp->l_text, llength(lp), curwp->w_doto))
                << "round " << round << " step " << step << " after " << names[which] << " at "
                << curwp->w_doto << " of " << norvik_test::lines_of(curbp).size() << " lines";
            ASSERT_GE(curcol - lbound, 0);
            ASSERT_LT(curcol - lbound, term.t_ncol);
        }
    }
}

namespace {

// The reference for the search property: the first offset from `from` of
// a line where pattern matches. ASCII letters match in either case; a
// valid multibyte character of the pattern matches a character of the
// same length that the C library's case functions fold alike; a byte of
// the pattern that forms no character matches that byte.
int naive_find(const std::string &line, const std::string &pattern, size_t from, bool forward) {
    auto decode = [](const std::string &s, size_t i, wchar_t *wc) -> int {
        std::mbstate_t st{};
        size_t r = std::mbrtowc(wc, s.data() + i, s.size() - i, &st);
        return (r == (size_t)-1 || r == (size_t)-2 || r < 2) ? 0 : (int)r;
    };
    auto lower_same_length = [](wchar_t wc, int len) -> std::wint_t {
        std::wint_t low = std::towlower((std::wint_t)wc);
        char buf[8];
        std::mbstate_t st{};
        return std::wcrtomb(buf, (wchar_t)low, &st) == (size_t)len ? low : (std::wint_t)wc;
    };
    auto matches_at = [&](size_t at) {
        size_t i = 0, j = at;
        while (i < pattern.size()) {
            if (j >= line.size()) return false;
            unsigned char a = (unsigned char)pattern[i], b = (unsigned char)line[j];
            wchar_t pw, tw;
            int plen = a >= 0x80 ? decode(pattern, i, &pw) : 0;
            if (plen == 0) {
                auto fold = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; };
                if (fold(a) != fold(b)) return false;
                ++i;
                ++j;
                continue;
            }
            if (decode(line, j, &tw) != plen || lower_same_length(pw, plen) != lower_same_length(tw, plen))
                return false;
            i += (size_t)plen;
            j += (size_t)plen;
        }
        return true;
    };
    if (forward) {
        for (size_t at = from; at + pattern.size() <= line.size(); ++at)
            if (matches_at(at)) return (int)at;
    } else {
        for (size_t at = from; at-- > 0;)
            if (at + pattern.size() <= from && matches_at(at)) return (int)at;
    }
    return -1;
}

}  // namespace

// Outside EXACT mode a search finds the other case of non-ASCII letters
// too; byte mode and EXACT mode compare them as bytes.
TEST_F(Utf8, SearchFoldsCharactersByCodePoint) {
    const std::string text = "\xc3\x89" "COLE et \xc3\xa9" "cole";
    struct {
        bool utf8;
        bool exact;
        int found;  // offset of the match forward from the start
    } cases[] = {{true, false, 0}, {true, true, 10}, {false, false, 10}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.utf8 ? "UTF-8" : "bytes") + (c.exact ? " EXACT" : ""));
        fresh(c.utf8, text);
        if (c.exact) norvik_test::add_modes(MODE_EXACT);
        bytecopy(pat, "\xc3\xa9" "cole", NPAT - 1);
        setjtable();
        ASSERT_EQ(scanner(SEARCH_FORWARD, POINT_BEGIN, 1), TRUE);
        EXPECT_EQ(curwp->w_doto, c.found);
    }
}

// Property: forward and backward searches over random text agree with a
// plain scan (the skip tables never jump over an occurrence).
TEST_F(Utf8, SearchAgreesWithAPlainScan) {
    std::mt19937 rng(7);
    const char *pieces[] = {"a", "A", "b", " ", "\xc3\xa9", "\xc3\x89", "\xd0\xb6", "\xd0\x96",
                            "\xe6\x97\xa5", "\xc4\xb1", "I", "\xc3", "\xa9", "\xcf\x83", "\xce\xa3"};
    const size_t npieces = sizeof pieces / sizeof pieces[0];
    for (int round = 0; round < 300; ++round) {
        std::string line, pattern;
        int n = (int)(rng() % 30) + 1;
        for (int i = 0; i < n; ++i) line += pieces[rng() % npieces];
        int m = (int)(rng() % 3) + 1;
        for (int i = 0; i < m; ++i) pattern += pieces[rng() % npieces];
        bool forward = rng() % 2 == 0;
        auto hex = [](const std::string &t) {
            std::string out;
            char buf[4];
            for (unsigned char c : t) {
                std::snprintf(buf, sizeof buf, "%02x ", c);
                out += buf;
            }
            return out;
        };
        SCOPED_TRACE(hex(line) + "/ " + hex(pattern) + (forward ? "forward" : "backward"));
        fresh(true, line, forward ? 0 : (int)line.size());
        bytecopy(pat, pattern.c_str(), NPAT - 1);
        setjtable();
        int want = naive_find(line, pattern, forward ? 0 : line.size(), forward);
        int got = scanner(forward ? SEARCH_FORWARD : SEARCH_REVERSE, POINT_BEGIN, 1);
        if (want < 0) {
            EXPECT_EQ(got, FALSE);
        } else {
            ASSERT_EQ(got, TRUE);
            EXPECT_EQ(curwp->w_doto, want);  // dot at the start of the occurrence found
        }
    }
}

// "$curchar" and the position report name the character at dot: its code
// point in UTF-8 mode, its first byte in byte mode; setting "$curchar"
// replaces the whole character.
TEST_F(Utf8, CurrentCharacterIsACodePoint) {
    const std::string e = "\xc3\xa9";
    for (bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "UTF-8" : "bytes");
        fresh(utf8, "a" + e + "b", 1);
        EXPECT_EQ(std::string(gtenv("curchar")), utf8 ? "233" : "195");
        showcpos(FALSE, 1);
        EXPECT_NE(std::string(lastmesg).find(utf8 ? "char = 0xE9" : "char = 0xC3"), std::string::npos)
            << lastmesg;
        ASSERT_EQ(docmd("set $curchar 26085"), TRUE);  // U+65E5
        EXPECT_EQ(norvik_test::lines_of(curbp)[0], utf8 ? "a\xe6\x97\xa5" "b" : "a\xe5\xa9" "b");
        EXPECT_EQ(curwp->w_doto, 1);
    }
}

// Tab conversion counts display columns in UTF-8 mode, bytes as always in
// byte mode.
// Column counts take runs of plain text in bulk; they must agree with
// counting character by character, in both modes, with "$disphigh" on
// and off, on runs long enough for the bulk scan and with marks, tabs,
// control and high bytes right after them.
TEST_F(Utf8, BulkColumnsAgreeWithCharacterSteps) {
    std::mt19937 rng(99);
    const char *pieces[] = {"a",    "abcdefghijklmnopq", " ",  "\t",       "\x01",       "\x7f",
                            "\xff", "\xc3\xa9",         "e\xcc\x81", "\xe6\x97\xa5", "\xcc\x81", "\x80"};
    for (int round = 0; round < 200; ++round) {
        bool utf8 = round % 2 == 0;
        bool high = round % 4 < 2;
        std::string text;
        int n = 1 + (int)(rng() % 30);
        for (int i = 0; i < n; ++i) text += pieces[rng() % (sizeof pieces / sizeof pieces[0])];
        fresh(utf8, text);
        LINE *lp = curwp->w_dotp;
        int col = 0;
        for (int i = 0; i < llength(lp);) {
            int to = i;
            col = unit_column(lp, &i, col, 8, high);
            // Every end of a character, and a place inside one.
            ASSERT_EQ(columns_between(lp, 0, i, 0, 8, high), col) << "round " << round << " to " << i;
            if (i - to > 1) {
                int stepped = 0;
                for (int k = 0; k < to + 1;) stepped = unit_column(lp, &k, stepped, 8, high);
                ASSERT_EQ(columns_between(lp, 0, to + 1, 0, 8, high), stepped) << "round " << round;
            }
        }
    }
}

// Scrolled sideways, the hidden left part is skipped in bulk; a letter
// with a mark after it stays one character at the window's edge.
TEST_F(Utf8, SidewaysEdgeKeepsALetterWithItsMark) {
    const std::string line = "0123456789abcde\xcc\x81" "fghijklmnopqrstuvwxyz";
    struct {
        int fcol;
        std::string row;
    } cases[] = {
        // (The screen's rows show a mark's cell by its base character.)
        {13, "defghijklmnopqrst$"},
        {14, "efghijklmnopqrstu$"},
        {15, "fghijklmnopqrstuv$"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fcol);
        fresh(true, line, 17, 18);
        curwp->w_fcol = c.fcol;
        curwp->w_flag |= WIN_HARD;
        update(TRUE);
        EXPECT_EQ(curwp->w_fcol, c.fcol);
        EXPECT_EQ(norvik_test::screen_row(0), c.row);
    }
}

TEST_F(Utf8, TabConversionCountsColumns) {
    const std::string nichi = "\xe6\x97\xa5";
    struct {
        bool utf8;
        std::string text;
        bool to_spaces;
        std::string out;
    } cases[] = {
        {false, nichi + "\tx", true, nichi + "     x"},
        {true, nichi + "\tx", true, nichi + "      x"},
        {false, nichi + "      x", false, nichi + "\t x"},
        {true, nichi + "      x", false, nichi + "\tx"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.utf8 ? "UTF-8 " : "bytes ") + (c.to_spaces ? "detab" : "entab"));
        fresh(c.utf8, c.text);
        if (c.to_spaces)
            detab(TRUE, 1);
        else
            entab(TRUE, 1);
        EXPECT_EQ(norvik_test::lines_of(curbp)[0], c.out);
    }
}

// The buffer list lines its file names up in display columns.
TEST_F(Utf8, BufferListAlignsNamesByColumns) {
    for (bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "UTF-8" : "bytes");
        fresh(utf8, "x");
        BUFFER *bp = bfind("caf\xc3\xa9", TRUE, 0);
        ASSERT_NE(bp, nullptr);
        bytecopy(bp->b_fname, "f.txt", NFILEN - 1);
        ASSERT_EQ(makelist(FALSE), TRUE);
        int found = 0;
        for (const std::string &line : norvik_test::lines_of(blistp)) {
            if (line.find("caf\xc3\xa9") == std::string::npos) continue;
            ++found;
            // Byte mode: 40 bytes before the file name; UTF-8 mode: 40 columns.
            EXPECT_EQ(line.find("f.txt"), utf8 ? 41u : 40u) << line;
        }
        EXPECT_EQ(found, 1);
    }
}
