// Built-in and user variables: lookup, setting through the editor's own
// state, the limits of names and values, and the set/display/list commands.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "command/bind.h"
#include "command/keys.h"
#include "command/loop.h"
#include "display/message.h"
#include "display/modeline.h"
#include "display/redisplay.h"
#include "edit/motion.h"
#include "edit/word.h"
#include "fake_terminal.h"
#include "text_helpers.h"
#include "files/fileio.h"
#include "macro/eval.h"
#include "macro/exec.h"
#include "macro/vars.h"
#include "search/search.h"
#include "terminal/term.h"
#include "text/buffer.h"
#include "text/line.h"

using namespace norvik;

namespace {

// The tests change variables mostly by running command lines through docmd, as a macro line would,
// then check the result twice over: by reading the variable back as text, and by looking at the
// editor globals that the setting should have reached. The readers take names without the leading
// "$" or "%", while command lines, findvar and svar work with the whole name. Where a command line
// would get in the way, a test resolves the name with findvar and hands the resulting descriptor
// to svar. The two buffer readers walk the circular line list from the header line round to the
// header again.
class Vars : public norvik_test::EditorTest {
protected:
    int run(const std::string &line) { return docmd(line.c_str()); }
    std::string env(const char *name) { return gtenv(name); }
    std::string user(const char *name) { return gtusr(name); }

    // The current buffer's lines, joined by "|".
    std::string text() {
        std::string s;
        for (LINE *lp = lforw(curbp->b_linep); lp != curbp->b_linep; lp = lforw(lp)) {
            if (!s.empty()) s += '|';
            // The length comes from llength, so the copy does not depend on a terminating zero in
            // the line's text.
            s.append((const char *)lp->l_text, (size_t)llength(lp));
        }
        return s;
    }

    std::vector<std::string> buffer_lines(const char *bname) {
        std::vector<std::string> out;
        // A buffer that is not found gives an empty vector, so a caller should check the size
        // before it indexes the lines.
        BUFFER *bp = bfind(bname, FALSE, 0);
        if (bp == nullptr) return out;
        for (LINE *lp = lforw(bp->b_linep); lp != bp->b_linep; lp = lforw(lp))
            out.emplace_back((const char *)lp->l_text, (size_t)llength(lp));
        return out;
    }
};

TEST_F(Vars, TableIsSortedAndEveryNameIsFound) {
    // Demanding strictly less than zero rules out duplicates as well as disorder: two equal
    // neighbours would compare as 0 and fail.
    for (int i = 0; i + 1 < NEVARS; ++i)
        EXPECT_LT(std::strcmp(envval(i), envval(i + 1)), 0) << envval(i) << " before " << envval(i + 1);
    for (int i = 0; i < NEVARS; ++i) {
        char var[NVSIZE];
        std::snprintf(var, sizeof var, "$%s", envval(i));
        VDESC vd;
        // The number found must equal the table position, so a lookup that lands on a neighbouring
        // entry fails here even though the type is right.
        findvar(var, &vd, NVSIZE);
        EXPECT_EQ(vd.v_type, VAR_ENV) << var;
        EXPECT_EQ(vd.v_num, i) << var;
    }
    EXPECT_EQ(env("nosuch"), "ERROR");
    EXPECT_EQ(env("fillcolumn"), "ERROR");  // names match whole
    EXPECT_EQ(env("version"), "3.12");
    EXPECT_EQ(env("progname"), "Norvik");
}

TEST_F(Vars, UserVariables) {
    EXPECT_EQ(run("set %a 5"), TRUE);
    EXPECT_EQ(user("a"), "5");
    EXPECT_EQ(user("A"), "ERROR");  // names are case-sensitive
    EXPECT_EQ(user("never"), "ERROR");

    // The name token holds 10 characters: the name keeps 9, and reading
    // a longer name reads the same variable.
    EXPECT_EQ(run("set %abcdefghij x"), TRUE);
    EXPECT_EQ(user("abcdefghi"), "x");
    EXPECT_EQ(user("abcdefghijk"), "x");

    // Storing the error value stores it and fails the line.
    EXPECT_EQ(run("set %e ERROR"), FALSE);
    EXPECT_EQ(user("e"), "ERROR");

    // An empty value is a value.
    EXPECT_EQ(run("set %z \"\""), TRUE);
    EXPECT_EQ(user("z"), "");

    // A numeric argument is the value; nothing more is taken from the line.
    EXPECT_EQ(run("3 set %n"), TRUE);
    EXPECT_EQ(user("n"), "3");
}

TEST_F(Vars, IndirectNames) {
    // The quotes make the value the text "%q" itself. "&ind %p" then takes the name to set from
    // the value of %p, so the 9 lands in %q and not in %p.
    ASSERT_EQ(run("set %p \"%q\""), TRUE);
    EXPECT_EQ(run("set &ind %p 9"), TRUE);
    EXPECT_EQ(user("q"), "9");
    EXPECT_EQ(run("set &indirect %p 10"), TRUE);
    EXPECT_EQ(user("q"), "10");
    // A long indirect name is cut to the significant 9 characters.
    ASSERT_EQ(run("set %long \"%abcdefghijklmnopqrstuvwxyz\""), TRUE);
    // The value of %long is a percent sign and 26 letters; cut to nine letters it names the
    // variable that is read back on the next line.
    EXPECT_EQ(run("set &ind %long 7"), TRUE);
    EXPECT_EQ(user("abcdefghi"), "7");
    // Anything else after "&" names no variable.
    EXPECT_EQ(run("set &foo 1"), FALSE);
    EXPECT_STREQ(lastmesg, "%No such variable as '&foo'");
    // A name without "$", "%" or "&" in front is refused, even when it is the name of a built-in
    // variable.
    EXPECT_EQ(run("set fillcol 1"), FALSE);
    EXPECT_EQ(run("set $nosuch 1"), FALSE);
    EXPECT_STREQ(lastmesg, "%No such variable as '$nosuch'");
}

TEST_F(Vars, FullTableRefusesNewNamesOnly) {
    // Filling the table to exactly MAXVARS needs it to be empty at the start; a user variable left
    // from an earlier test would make the last of these lines fail.
    for (int i = 0; i < MAXVARS; ++i) {
        std::string line = "set %v" + std::to_string(i) + " " + std::to_string(i);
        ASSERT_EQ(run(line), TRUE) << line;
    }
    EXPECT_EQ(run("set %another 1"), FALSE);
    EXPECT_STREQ(lastmesg, "%No such variable as '%another'");
    // An existing name needs no free entry, so it can still be changed in a full table. The name
    // %v511 was made by the loop only if MAXVARS is at least 512.
    EXPECT_EQ(run("set %v511 changed"), TRUE);
    EXPECT_EQ(user("v511"), "changed");
    EXPECT_EQ(user("another"), "ERROR");
}

TEST_F(Vars, SettingsReachTheEditorState) {
    EXPECT_EQ(run("set $fillcol 50"), TRUE);
    EXPECT_EQ(fillcol, 50);
    EXPECT_EQ(run("set $search abc"), TRUE);
    EXPECT_STREQ(pat, "abc");
    EXPECT_EQ(env("search"), "abc");
    EXPECT_EQ(run("set $replace xyz"), TRUE);
    EXPECT_STREQ(rpat, "xyz");
    // The tilde sequences are turned into control characters while the line is read: "~r" becomes
    // a carriage return and "~l" a line feed.
    EXPECT_EQ(run("set $lterm \"~r~l\""), TRUE);
    EXPECT_STREQ(lterm, "\r\n");
    EXPECT_EQ(run("set $paralead \"  .\""), TRUE);
    EXPECT_STREQ(paralead, "  .");
    EXPECT_EQ(run("set $cbufname other"), TRUE);
    EXPECT_STREQ(curbp->b_bname, "other");
    EXPECT_EQ(run("set $gmode 8"), TRUE);
    EXPECT_EQ(gmode, 8);
    EXPECT_EQ(run("set $cmode 64"), TRUE);
    EXPECT_EQ(curbp->b_mode, 64);
    // The mode line displays the modes, so changing them must also ask for it to be redrawn.
    EXPECT_TRUE(curwp->w_flag & WIN_MODE);
    EXPECT_EQ(run("set $discmd FALSE"), TRUE);
    EXPECT_EQ(discmd, FALSE);
    EXPECT_EQ(env("discmd"), "FALSE");
    // $discmd is turned back on through the helper before the remaining settings are run.
    norvik_test::set_variable("$discmd", "TRUE");
    EXPECT_EQ(run("set $tpause 3"), TRUE);
    EXPECT_EQ(term.t_pause, 3);
    // The value is a key name, not a character: "^M" is stored as the control flag joined with the
    // letter M, and is turned back into a name when read.
    EXPECT_EQ(run("set $sterm ^M"), TRUE);
    EXPECT_EQ(sterm, KEY_CTRL | 'M');
    EXPECT_EQ(env("sterm"), "^M");
    EXPECT_EQ(env("pagelen"), "24");
    EXPECT_EQ(env("curwidth"), "80");
    EXPECT_EQ(env("wline"), std::to_string(curwp->w_ntrows));
    EXPECT_EQ(env("numwind"), "1");
    EXPECT_EQ(env("os"), "UNIX");
    // A routine's refusal is the setting's status.
    EXPECT_EQ(run("set $curwidth 5"), FALSE);
    EXPECT_EQ(term.t_ncol, 80);
    EXPECT_EQ(run("set $curwidth 60"), TRUE);
    EXPECT_EQ(term.t_ncol, 60);
    // Read-only variables accept a value and keep their own.
    EXPECT_EQ(run("set $language french"), TRUE);
    EXPECT_EQ(env("language"), "english");
}

// Each row gives a variable, the value assigned and the text it must read back as. An out-of-range
// value is adjusted rather than refused: $hjump turns 0 into 1 and 500 into 79. A negative $seed
// loses its sign, but -2147483648 has no positive counterpart in 32 bits and becomes 2147483647.
// The rows run in order within one editor, and the last depends on the one before it: "purple" is
// not a known colour, so $deskcolor still reads LRED.
TEST_F(Vars, SettingsAreKeptInRange) {
    struct {
        const char *name, *value, *reads;
    } cases[] = {
        {"hilight", "20", "255"},  {"hilight", "3", "3"},   {"hjump", "0", "1"},
        {"hjump", "500", "79"},    {"mmove", "7", "2"},     {"mmove", "-1", "0"},
        {"searchpnt", "5", "0"},   {"searchpnt", "2", "2"}, {"seed", "-5", "5"},
        {"seed", "-2147483648", "2147483647"},              {"hardtab", "0", "1"},
        {"hardtab", "-8", "1"},    {"softtab", "-3", "0"},  {"softtab", "4", "4"},
        {"fcol", "-4", "0"},
        {"flicker", "FALSE", "FALSE"},                      {"deskcolor", "lred", "LRED"},
        {"deskcolor", "purple", "LRED"},
    };
    for (const auto &c : cases) {
        std::string line = std::string("set $") + c.name + " " + c.value;
        // The status is TRUE for adjusted and ignored values too, so only the read-back shows what
        // became of them.
        EXPECT_EQ(run(line), TRUE) << line;
        EXPECT_EQ(env(c.name), c.reads) << line;
    }
}

// Limits written as a size less one leave room for the terminating zero of the fixed area.
TEST_F(Vars, LongValuesAreCutToTheirAreas) {
    std::string big(300, 'x');
    struct {
        const char *name;
        size_t keeps;
    } cases[] = {
        {"$cbufname", NBUFN - 1}, {"$cfname", NFILEN - 1}, {"$search", NPAT - 1},
        {"$replace", NPAT - 1},   {"$lastmesg", NSTRING - 1}, {"$palette", 48},
        {"$fmtlead", 127},        {"$lterm", NSTRING - 1},
    };
    for (const auto &c : cases) {
        char var[NVSIZE];
        std::snprintf(var, sizeof var, "%s", c.name);
        VDESC vd;
        findvar(var, &vd, NVSIZE);
        ASSERT_EQ(vd.v_type, VAR_ENV) << c.name;
        // Calling svar directly keeps the command line's own token limits out of the test, so the
        // cut seen is the one made for the variable.
        EXPECT_EQ(svar(&vd, big.c_str()), TRUE) << c.name;
        // The offset of 1 skips the "$", which gtenv does not expect.
        EXPECT_EQ(std::string(gtenv(c.name + 1)), big.substr(0, c.keeps)) << c.name;
    }
    // A user variable holds a copy of any length.
    char var[NVSIZE] = "%big";
    VDESC vd;
    findvar(var, &vd, NVSIZE);
    EXPECT_EQ(svar(&vd, big.c_str()), TRUE);
    EXPECT_EQ(user("big"), big);
}

TEST_F(Vars, CurrentLineAndCharacter) {
    // Each carriage return in the inserted text starts a new line, which gives three lines here.
    ASSERT_EQ(linstr("xyz\rsecond\rthird"), TRUE);
    ASSERT_EQ(gotobob(FALSE, 1), TRUE);

    // Code 65 is "A" and replaces the "x" under the cursor. The cursor must stay on the replaced
    // character, not move past it, so that reading $curchar gives the new value.
    EXPECT_EQ(run("set $curchar 65"), TRUE);
    EXPECT_EQ(text(), "Ayz|second|third");
    EXPECT_EQ(curwp->w_doto, 0);
    EXPECT_EQ(env("curchar"), "65");
    gotoeol(FALSE, 1);
    // At the end of a line there is no character to read, and the line break is reported as 13.
    // The width of 3 counts "Ayz" without that break.
    EXPECT_EQ(env("curchar"), "13");
    EXPECT_EQ(env("lwidth"), "3");

    EXPECT_EQ(run("set $curline 2"), TRUE);
    EXPECT_EQ(env("curline"), "2");
    EXPECT_EQ(env("line"), "second");
    // Replacing the text of the line must not touch its neighbours or move the cursor to another
    // line.
    EXPECT_EQ(run("set $line \"new text\""), TRUE);
    EXPECT_EQ(text(), "Ayz|new text|third");
    EXPECT_EQ(env("curline"), "2");

    // The column counts from 0 and equals the cursor's offset here, while $curline counts from 1.
    EXPECT_EQ(run("set $curcol 4"), TRUE);
    EXPECT_EQ(curwp->w_doto, 4);
    EXPECT_EQ(env("curcol"), "4");

    // Refused in VIEW mode, and the cursor stays where it was.
    norvik_test::add_modes(MODE_VIEW);
    EXPECT_EQ(run("set $curchar 66"), FALSE);
    EXPECT_EQ(run("set $line gone"), FALSE);
    EXPECT_EQ(text(), "Ayz|new text|third");
    EXPECT_EQ(curwp->w_doto, 4);
}

TEST_F(Vars, RegionText) {
    EXPECT_EQ(env("region"), "ERROR");  // no mark yet
    ASSERT_EQ(linstr("hello\rworld"), TRUE);
    ASSERT_EQ(gotobob(FALSE, 1), TRUE);
    ASSERT_EQ(forwchar(FALSE, 3), TRUE);
    ASSERT_EQ(setmark(FALSE, 1), TRUE);
    // The mark is at offset 3 of "hello". Five steps forward pass "l", "o", the line end, "w" and
    // "o", so the line end counts as one character.
    ASSERT_EQ(forwchar(FALSE, 5), TRUE);
    EXPECT_EQ(env("region"), "lo\rwo");  // a line end travels as 13
}

TEST_F(Vars, BufferFlagsKeepTheOthers) {
    // The flag is planted by hand to see that assigning 1 adds to the flags and does not replace
    // them.
    curbp->b_flag = BUF_TRUNCATED;
    EXPECT_EQ(run("set $cbflags 1"), TRUE);
    // The change is signalled, which marks the buffer changed as well.
    EXPECT_EQ(curbp->b_flag, BUF_TRUNCATED | BUF_INVISIBLE | BUF_CHANGED);
    EXPECT_EQ(env("cbflags"), std::to_string(BUF_TRUNCATED | BUF_INVISIBLE | BUF_CHANGED));
}

TEST_F(Vars, GoalColumnCarriesTheLineFlag) {
    // The line flag is planted in lastflag; after the assignment it must turn up in thisflag along
    // with the new goal column of 7.
    lastflag = CMD_LINE;
    EXPECT_EQ(env("target"), std::to_string(curgoal));
    EXPECT_EQ(run("set $target 7"), TRUE);
    EXPECT_EQ(curgoal, 7);
    EXPECT_TRUE(thisflag & CMD_LINE);
}

TEST_F(Vars, HooksNameCommandsAndProcedures) {
    // A procedure lives in a buffer whose name is its own in brackets, so the buffer must exist
    // before the hook can name "p". The hook then reads back as the buffer name, brackets
    // included.
    ASSERT_NE(bfind("[p]", TRUE, BUF_INVISIBLE), nullptr);
    EXPECT_EQ(run("set $readhook p"), TRUE);
    EXPECT_EQ(env("readhook"), "[p]");
    EXPECT_EQ(readhook.k_type, BIND_BUFFER);
    EXPECT_EQ(run("set $cmdhook forward-character"), TRUE);
    EXPECT_EQ(env("cmdhook"), "forward-character");
    // An unknown name is reported, counts as success and changes nothing.
    EXPECT_EQ(run("set $cmdhook no-such-thing"), TRUE);
    EXPECT_STREQ(lastmesg, "[No such function]");
    EXPECT_EQ(env("cmdhook"), "forward-character");
    // An empty name unbinds the hook, unlike an unknown name, which leaves the old binding in
    // place.
    EXPECT_EQ(run("set $readhook \"\""), TRUE);
    EXPECT_EQ(env("readhook"), "");
    EXPECT_EQ(readhook.k_type, BIND_NONE);
}

TEST_F(Vars, WordCharacters) {
    EXPECT_EQ(env("wchars"), "");
    EXPECT_EQ(run("set $wchars \"zay_\""), TRUE);
    EXPECT_TRUE(wlflag);
    EXPECT_EQ(env("wchars"), "_ayz");  // in code order
    // The cast keeps the index from going negative for characters above 127 where plain char is
    // signed.
    EXPECT_TRUE(wordlist[(unsigned char)'_']);
    EXPECT_FALSE(wordlist[(unsigned char)'b']);
    // Assigning an empty list switches wlflag off again, and the variable reads as empty, as it
    // did at the start.
    EXPECT_EQ(run("set $wchars \"\""), TRUE);
    EXPECT_FALSE(wlflag);
    EXPECT_EQ(env("wchars"), "");
}

TEST_F(Vars, DisplayShowsAndCreates) {
    // Displaying an unknown user variable succeeds and shows ERROR as its value, while an unknown
    // built-in name further down is refused.
    EXPECT_EQ(run("display %new"), TRUE);
    EXPECT_STREQ(lastmesg, "%new = ERROR");
    // The percent sign must come through the message code unchanged and not be taken as the start
    // of a format directive.
    EXPECT_EQ(run("set %pc 50%"), TRUE);
    EXPECT_EQ(run("display %pc"), TRUE);
    EXPECT_STREQ(lastmesg, "%pc = 50%");
    EXPECT_EQ(run("display $fillcol"), TRUE);
    EXPECT_STREQ(lastmesg, "$fillcol = 72");
    EXPECT_EQ(run("display $nosuch"), FALSE);
    EXPECT_STREQ(lastmesg, "%No such variable as '$nosuch'");
}

TEST_F(Vars, DebuggerShowsEachAssignment) {
    macbug = TRUE;
    // With macbug on, an assignment is shown and waits for a key, so one must be queued first. A
    // space lets the macro go on, and ^G stops it.
    norvik_test::fake().keys({" "});
    EXPECT_EQ(run("set %x 1"), TRUE);
    EXPECT_STREQ(lastmesg, "(((%x <- 1)))");
    norvik_test::fake().keys({"^G"});
    EXPECT_EQ(run("set %y 2"), FALSE);
    EXPECT_STREQ(lastmesg, "[Macro aborted]");
    EXPECT_EQ(user("y"), "2");  // stored all the same
    // The debugger's own variable is not shown.
    EXPECT_EQ(run("set %track 3"), TRUE);
    norvik_test::fake().keys({" "});
    EXPECT_EQ(run("set $debug FALSE"), TRUE);
    EXPECT_EQ(macbug, FALSE);
}

TEST_F(Vars, ListOfVariables) {
    ASSERT_EQ(run("set %zz hello"), TRUE);
    char var[NVSIZE] = "%empty";
    VDESC vd;
    findvar(var, &vd, NVSIZE);  // exists without a value
    norvik_test::set_variable("$popflag", "FALSE");            // shown in a window, not paged
    ASSERT_EQ(run("describe-variables"), TRUE);
    std::vector<std::string> lines = buffer_lines("Variable list");
    // The list has one row for each built-in variable, one empty line and the two user variables,
    // hence NEVARS + 3. It is an ASSERT because the fixed indexes below would otherwise read past
    // the end of the vector.
    ASSERT_EQ(lines.size(), (size_t)NEVARS + 3);
    // Names are padded so that values start at column 14, counted from 0: "$acount" is 7
    // characters and is followed by 7 spaces.
    EXPECT_EQ(lines[0], "$acount       256");
    // The documented variables keep their rows; "$bpaste" comes after them.
    EXPECT_EQ(lines[2], "$bufhook      nop");
    EXPECT_EQ(lines[22], "$fillcol      72");
    EXPECT_EQ(lines[NEVARS - 2], "$ypos         0");
    EXPECT_EQ(lines[NEVARS - 1], "$bpaste       TRUE");
    EXPECT_EQ(lines[NEVARS], "");
    // User variables are listed in the order they were made, not by name, so %zz comes before
    // %empty.
    EXPECT_EQ(lines[NEVARS + 1], "%zz           hello");
    EXPECT_EQ(lines[NEVARS + 2], "%empty        ERROR");
    BUFFER *bp = bfind("Variable list", FALSE, 0);
    EXPECT_TRUE(bp->b_flag & BUF_INVISIBLE);
    EXPECT_EQ(bp->b_nwnd, 1);
}

TEST_F(Vars, OptionSetsAVariable) {
    // The fixture's editor is already running and has to be stopped before a new one can start
    // with options. The name is joined to the option letter, and the value is the next argument.
    norvik_test::stop_editor();
    start({"-i$fillcol", "40", "-I%greeting", "hello"});
    EXPECT_EQ(fillcol, 40);
    EXPECT_EQ(user("greeting"), "hello");
    // Start-up forgets the variables of the last run.
    norvik_test::stop_editor();
    start();
    EXPECT_EQ(user("greeting"), "ERROR");
}

TEST_F(Vars, SetAndDisplayFromTheKeyboard) {
    // ^XA asks for a name and then a value, each ended by ^M, and ^XG asks for a name to display.
    // A value typed at the prompt may hold a space without quotes, since the whole answer is
    // taken.
    norvik_test::fake().keys({"^XA", "%k", "^M", "two words", "^M", "^XG", "%k", "^M"});
    norvik_test::run_editor();
    EXPECT_EQ(user("k"), "two words");
    EXPECT_STREQ(lastmesg, "%k = two words");
}

}  // namespace

// The key sequence after the key name is accepted but is not part of what is read back: only
// "KEYMAP FN1" returns.
TEST_F(Vars, PaletteReadsBackTheCommandAndKeyName) {
    char var[NVSIZE] = "$palette";
    VDESC vd;
    findvar(var, &vd, NVSIZE);
    ASSERT_EQ(vd.v_type, VAR_ENV);
    EXPECT_EQ(svar(&vd, "KEYMAP FN1 \x1b[99~"), TRUE);
    EXPECT_EQ(std::string(gtenv("palette")), "KEYMAP FN1");
}
