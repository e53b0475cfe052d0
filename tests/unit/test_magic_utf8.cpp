// MAGIC patterns in UTF-8 mode take characters: "." and classes a whole
// character with its joining marks, literals and classes fold case by code
// point, repeats take whole characters and no match starts or ends inside
// one. The same patterns in byte mode still take bytes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>

#include "command/bind.h"
#include "display/message.h"
#include "fake_terminal.h"
#include "search/magic.h"
#include "search/replace.h"
#include "search/search.h"
#include "search_util.h"
#include "text/records.h"
#include "text/utf8.h"

using namespace norvik;
using norvik_test::fake;
using search_test::dot;
using search_test::set_dot;

namespace {

#define E_ACUTE "\xc3\xa9"    // é
#define E_ACUTE_UP "\xc3\x89" // É
#define E_DIAER "\xc3\xab"    // ë
#define ZHE "\xd0\xb6"        // ж
#define ZHE_UP "\xd0\x96"     // Ж
#define NICHI "\xe6\x97\xa5"  // 日
#define HON "\xe6\x9c\xac"    // 本
#define ACUTE "\xcc\x81"      // a combining acute accent
#define GRIN "\xf0\x9f\x98\x80"  // a four-byte character

class MagicUtf8 : public search_test::EditorTest {
protected:
    void TearDown() override {
        search_test::EditorTest::TearDown();
        utf8_set(false);
    }
    void fresh(bool utf8, const std::string &text, int modes = 0) {
        utf8_set(utf8);
        search_test::EditorTest::fresh(text, MODE_MAGIC | modes);
    }
    static void set_pattern(const std::string &p) {
        std::string s = search_test::with_line_ends(p);
        ASSERT_LT(s.size(), (size_t)NPAT);
        std::memcpy(pat, s.c_str(), s.size() + 1);
        setjtable();
        mcclear();
    }
    static int hunt(char dir, int n) { return dir == 'F' ? forwhunt(TRUE, n) : backhunt(TRUE, n); }
};

struct Found {
    int status;
    long to;            // dot afterwards
    const char *match;  // "$match" ("\n" a line end) when found
};

std::string hex(const std::string &s) {
    std::string out;
    char buf[4];
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F) {
            out += (char)c;
        } else {
            std::snprintf(buf, sizeof buf, "\\%02x", c);
            out += buf;
        }
    }
    return out;
}

}  // namespace

// Each pattern in UTF-8 mode and in byte mode, where it works on bytes
// exactly as it always did.
TEST_F(MagicUtf8, PatternsTakeCharactersInUtf8ModeAndBytesInByteMode) {
    const struct {
        const char *text;
        const char *pattern;
        int modes;
        char dir;
        long from;
        int n;
        Found utf8, bytes;
    } cases[] = {
        // "." takes a whole character, marks that join it included.
        {"x" E_ACUTE, "x.", 0, 'F', 0, 1, {TRUE, 3, "x" E_ACUTE}, {TRUE, 2, "x\xc3"}},
        {"<" GRIN ">", "<.>", 0, 'F', 0, 1, {TRUE, 6, "<" GRIN ">"}, {FALSE, 0, nullptr}},
        {"ae" ACUTE "b", "a.b", 0, 'F', 0, 1, {TRUE, 5, "ae" ACUTE "b"}, {FALSE, 0, nullptr}},
        {"x" NICHI, ".", 0, 'B', 4, 1, {TRUE, 1, NICHI}, {TRUE, 3, "\xa5"}},
        {NICHI HON, ".", 0, 'F', 0, 2, {TRUE, 6, HON}, {TRUE, 2, "\x97"}},
        // A search from inside a character starts after it.
        {NICHI HON, ".", 0, 'F', 1, 1, {TRUE, 6, HON}, {TRUE, 2, "\x97"}},
        {"x" NICHI "y", "x.?y", 0, 'F', 0, 1, {TRUE, 5, "x" NICHI "y"}, {FALSE, 0, nullptr}},
        {NICHI "\nab", "^.$", 0, 'F', 0, 1, {TRUE, 3, NICHI}, {FALSE, 0, nullptr}},
        // Classes list and range over characters.
        {"x" E_ACUTE, "[" E_ACUTE "]", 0, 'F', 0, 1, {TRUE, 3, E_ACUTE}, {TRUE, 2, "\xc3"}},
        {HON NICHI, "[" HON "]", 0, 'B', 6, 1, {TRUE, 0, HON}, {TRUE, 3, "\xe6"}},
        {"x " ZHE "\xd1\x83\xd0\xba y", "[\xd0\xb0-\xd1\x8f]+", 0, 'F', 0, 1,  // [а-я]+ over "жук"
         {TRUE, 8, ZHE "\xd1\x83\xd0\xba"}, {TRUE, 5, ZHE "\xd1"}},
        {"cafe" ACUTE "!", "[a-z]+", 0, 'F', 0, 1, {TRUE, 6, "cafe" ACUTE}, {TRUE, 4, "cafe"}},
        {"a" E_ACUTE, "[^a]", 0, 'F', 0, 1, {TRUE, 3, E_ACUTE}, {TRUE, 2, "\xc3"}},
        {E_DIAER "x", "[^" E_ACUTE "]x", 0, 'F', 0, 1, {TRUE, 3, E_DIAER "x"}, {TRUE, 3, "\xabx"}},
        {"a\n" NICHI "b", NICHI "[^z]*b", 0, 'F', 0, 1, {TRUE, 6, NICHI "b"}, {TRUE, 6, NICHI "b"}},
        {NICHI "\nx" HON, NICHI "[^z]*" HON, 0, 'F', 0, 1, {TRUE, 8, NICHI "\nx" HON}, {TRUE, 8, NICHI "\nx" HON}},
        // Repeats take and give back whole characters.
        {"a" E_ACUTE E_ACUTE "b", E_ACUTE "+", 0, 'F', 0, 1, {TRUE, 5, E_ACUTE E_ACUTE}, {TRUE, 3, E_ACUTE}},
        {NICHI NICHI HON, NICHI "*" HON, 0, 'F', 0, 1, {TRUE, 9, NICHI NICHI HON}, {TRUE, 9, NICHI HON}},
        {"<" NICHI HON ">", "<.*>", 0, 'B', 8, 1, {TRUE, 0, "<" NICHI HON ">"}, {TRUE, 0, "<" NICHI HON ">"}},
        {NICHI HON HON, "[^x]*" HON, 0, 'F', 0, 1, {TRUE, 9, NICHI HON HON}, {TRUE, 9, NICHI HON HON}},
        {"z" HON HON, HON ".*$", 0, 'B', 7, 1, {TRUE, 1, HON HON}, {TRUE, 1, HON HON}},
        // Case folds by code point outside EXACT mode.
        {E_ACUTE "a", "^" E_ACUTE_UP, 0, 'F', 0, 1, {TRUE, 2, E_ACUTE}, {FALSE, 0, nullptr}},
        {E_ACUTE "a", "^" E_ACUTE_UP, MODE_EXACT, 'F', 0, 1, {FALSE, 0, nullptr}, {FALSE, 0, nullptr}},
        {"x" ZHE, "[" ZHE_UP "]", 0, 'F', 0, 1, {TRUE, 3, ZHE}, {TRUE, 2, "\xd0"}},
        {"x" ZHE, "[" ZHE_UP "]", MODE_EXACT, 'F', 0, 1, {FALSE, 0, nullptr}, {TRUE, 2, "\xd0"}},
        {"x" E_ACUTE_UP, "[\xc3\xa0-\xc3\xb6]", 0, 'F', 0, 1, {TRUE, 3, E_ACUTE_UP}, {TRUE, 2, "\xc3"}},  // [à-ö]
        {E_ACUTE_UP, "[^" E_ACUTE "]", 0, 'F', 0, 1, {FALSE, 0, nullptr}, {TRUE, 2, "\x89"}},
        {ZHE_UP ZHE "x", ZHE "+x", 0, 'F', 0, 1, {TRUE, 5, ZHE_UP ZHE "x"}, {TRUE, 5, ZHE "x"}},
        {"Ab", "[a]B", 0, 'F', 0, 1, {TRUE, 2, "Ab"}, {TRUE, 2, "Ab"}},
        // Bytes that form no character are one each; none is found inside
        // a valid character.
        {"a\xff\xfe" "b", "a..b", 0, 'F', 0, 1, {TRUE, 4, "a\xff\xfe" "b"}, {TRUE, 4, "a\xff\xfe" "b"}},
        {"a\xc3" "b", "a.b", 0, 'F', 0, 1, {TRUE, 3, "a\xc3" "b"}, {TRUE, 3, "a\xc3" "b"}},
        {E_ACUTE "\xff", "[\x80-\xff]", 0, 'F', 0, 1, {TRUE, 3, "\xff"}, {TRUE, 1, "\xc3"}},
        {E_ACUTE "!\xa9x", "\xa9.", 0, 'F', 0, 1, {TRUE, 5, "\xa9x"}, {TRUE, 3, "\xa9!"}},
        {E_ACUTE "!\xa9x", "\xa9.", 0, 'B', 5, 1, {TRUE, 3, "\xa9x"}, {TRUE, 3, "\xa9x"}},
        // A literal mark is a character of its own, and a match may begin
        // on it even after a closure has passed over it inside a unit.
        {"cafe" ACUTE, "e" ACUTE "$", 0, 'F', 0, 1, {TRUE, 6, "e" ACUTE}, {TRUE, 6, "e" ACUTE}},
        {"ae" ACUTE "x", "\\(.*\\)" ACUTE "x", 0, 'F', 0, 1, {TRUE, 5, ACUTE "x"}, {TRUE, 5, "ae" ACUTE "x"}},
    };
    for (const auto &c : cases) {
        for (bool utf8 : {true, false}) {
            const Found &want = utf8 ? c.utf8 : c.bytes;
            SCOPED_TRACE(hex(c.text) + " / " + hex(c.pattern) + " " + c.dir + std::to_string(c.n) +
                         (utf8 ? " UTF-8" : " bytes"));
            fresh(utf8, c.text, c.modes);
            set_pattern(c.pattern);
            set_dot(c.from);
            EXPECT_EQ(hunt(c.dir, c.n), want.status);
            EXPECT_EQ(dot(), want.status == TRUE ? want.to : c.from);
            if (want.match != nullptr) {
                ASSERT_NE(patmatch, nullptr);
                EXPECT_EQ(hex(std::string(patmatch, (size_t)grpmatch_len[0])),
                          hex(search_test::with_line_ends(want.match)));
            }
        }
    }
}

// Groups hold whole characters, in both directions; the replacement puts
// them back whole.
TEST_F(MagicUtf8, GroupsAndReplacementKeepCharactersWhole) {
    for (char dir : {'F', 'B'}) {
        fresh(true, "x " NICHI HON E_ACUTE " y");
        set_pattern("\\([^ ]\\)\\([^ ]+\\)");
        set_dot(dir == 'F' ? 2 : 10);
        ASSERT_EQ(hunt(dir, 1), TRUE) << dir;
        EXPECT_STREQ(patmatch, NICHI HON E_ACUTE) << dir;
        EXPECT_STREQ(grpmatch[1], NICHI) << dir;
        EXPECT_STREQ(grpmatch[2], HON E_ACUTE) << dir;
    }

    const struct {
        bool utf8;
        const char *with;
        const char *result;
        const char *message;
    } cases[] = {
        {true, "<\\2\\1>", "<" HON NICHI "><x >" E_ACUTE, "2 substitutions"},
        {true, "[&]", "[" NICHI HON "][ x]" E_ACUTE, "2 substitutions"},
        {false, "<\\2\\1>", "<\x97\xe6><\xe6\xa5><\xac\x9c><x ><\xa9\xc3>", "5 substitutions"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.with + std::string(c.utf8 ? " UTF-8" : " bytes"));
        fresh(c.utf8, NICHI HON " x" E_ACUTE);
        fake().type(std::string("\\(.\\)\\(.\\)") + "\x1b" + c.with + "\x1b");
        ASSERT_EQ(run_command(sreplace, FALSE, 1), TRUE);
        EXPECT_EQ(hex(search_test::text()), hex(c.result));
        EXPECT_STREQ(lastmesg, c.message);
    }
}

// Property: over random text of characters, marks and stray bytes, every
// match of random patterns in UTF-8 mode begins and ends between
// characters, and its "$match" is the text between them.
TEST_F(MagicUtf8, MatchesNeverCutACharacter) {
    std::mt19937 rng(11);
    const char *pieces[] = {"a", "A", "e", " ", E_ACUTE, E_ACUTE_UP, ZHE, ZHE_UP, NICHI, HON, ACUTE,
                            GRIN, "\xc3", "\xa9", "\xff", "\n"};
    const char *atoms[] = {".", "[^a]", "[a-z]", "[" E_ACUTE "-" ZHE "]", "[^" NICHI "]", E_ACUTE, "a",
                           ACUTE, "\xa9", "[\x80-\xff]", "\\(.\\)"};
    const char *repeats[] = {"", "", "*", "+", "?"};
    const size_t npieces = sizeof pieces / sizeof pieces[0];
    const size_t natoms = sizeof atoms / sizeof atoms[0];
    for (int round = 0; round < 400; ++round) {
        std::string text, pattern;
        int n = (int)(rng() % 24) + 1;
        for (int i = 0; i < n; ++i) text += pieces[rng() % npieces];
        int m = (int)(rng() % 3) + 1;
        for (int i = 0; i < m; ++i) pattern += std::string(atoms[rng() % natoms]) + repeats[rng() % 5];
        char dir = rng() % 2 ? 'F' : 'B';
        SCOPED_TRACE(hex(text) + " / " + hex(pattern) + " " + dir);
        fresh(true, text, rng() % 2 ? MODE_EXACT : 0);
        set_pattern(pattern);
        std::string flat = search_test::with_line_ends(search_test::text()) + "\r";
        long from = (long)(rng() % flat.size());
        set_dot(from);
        int status = hunt(dir, 1);
        if (!magical) continue;  // a plain pattern: the plain scan's rules
        if (status != TRUE) {
            EXPECT_EQ(dot(), from);
            continue;
        }
        long a = search_test::pos_of(matchline, matchoff);
        long b = a + matchlen;
        // A line end is ASCII: no valid character spans one.
        const unsigned char *t = (const unsigned char *)flat.data();
        for (long at : {a, b}) {
            for (long back = 1; back <= 3 && at - back >= 0; ++back) {
                unsigned cp;
                EXPECT_LE(utf8_decode(t + at - back, (int)((long)flat.size() - (at - back)), &cp), back)
                    << "at " << at;
            }
        }
        EXPECT_EQ(hex(std::string(patmatch, (size_t)grpmatch_len[0])), hex(flat.substr((size_t)a, (size_t)matchlen)));
    }
}

// The matcher's memory of failed positions works on characters too: nested
// closures over long lines of multibyte text answer at once.
TEST_F(MagicUtf8, NestedClosuresOverCharactersAnswerAtOnce) {
    std::string twelve;
    for (int i = 0; i < 12; ++i) twelve += E_ACUTE "*";
    const struct {
        std::string pattern;
        std::string unit;  // the line is many of these
        const char *tail;
        int status;
    } cases[] = {
        {twelve + "c", E_ACUTE, "", FALSE},
        {twelve + "c", E_ACUTE, "c", TRUE},
        {".+.+.+.+.+b", NICHI, "", FALSE},
        {"[^x]*[" NICHI "-" HON "]*.*x", NICHI, "x", TRUE},
        {"[a-z]*[a-z]*[a-z]*!", "e" ACUTE, "", FALSE},
    };
    for (const auto &c : cases) {
        for (char dir : {'F', 'B'}) {
            std::string line;
            for (int i = 0; i < 20000; ++i) line += c.unit;
            fresh(true, "z\n" + line + c.tail + "\nz");
            if (dir == 'B') set_dot((long)search_test::text().size());
            set_pattern(c.pattern);
            auto t0 = std::chrono::steady_clock::now();
            EXPECT_EQ(hunt(dir, 1), c.status) << hex(c.pattern) << dir;
            double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            EXPECT_LT(secs, 10.0) << hex(c.pattern) << dir;
        }
    }
}

// Undoing a replacement in query-replace goes back over its bytes, also
// when they are multibyte characters.
TEST_F(MagicUtf8, QueryReplaceUndoesMultibyteReplacements) {
    const struct {
        bool utf8;
        int modes;
        const char *pattern;
    } cases[] = {{true, MODE_MAGIC, "\\(" NICHI "\\)"}, {true, 0, NICHI}, {false, MODE_MAGIC, "\\(" NICHI "\\)"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(hex(c.pattern) + (c.utf8 ? " UTF-8" : " bytes"));
        fresh(c.utf8, "x" NICHI " y" NICHI " z" NICHI);
        curbp->b_mode = (curbp->b_mode & ~MODE_MAGIC) | c.modes;
        fake().type(std::string(c.pattern) + "\x1b" HON E_ACUTE "\x1b" "yyuny");
        ASSERT_EQ(run_command(qreplace, FALSE, 1), TRUE);
        EXPECT_EQ(hex(search_test::text()), hex("x" HON E_ACUTE " y" NICHI " z" HON E_ACUTE));
        EXPECT_STREQ(lastmesg, "2 substitutions");
    }
}
