// The main loop on scripted keys: numeric arguments, prefixes,
// self-insertion, keyboard macros and the exit status.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "terminal/kbd_macro.h"
#include "command/loop.h"
#include "display/message.h"
#include "fake_terminal.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text_helpers.h"

using namespace norvik;
using norvik_test::fake;

namespace {

// The text of the current buffer, lines joined with "\n".
std::string buffer_text() { return norvik_test::text_of(curbp); }

class Loop : public norvik_test::EditorTest {
protected:
    // Run the keys, then leave through the end of the script.
};

struct ArgCase {
    std::vector<std::string> keys;
    std::string text;
};

}  // namespace

TEST_F(Loop, NumericArgumentsRepeatSelfInsertion) {
    const ArgCase cases[] = {
        {{"x"}, "x"},
        {{"^U", "x"}, "xxxx"},
        {{"^U", "^U", "x"}, std::string(16, 'x')},
        {{"^U", "1", "2", "x"}, std::string(12, 'x')},
        {{"^U", "3", "^U", "x"}, std::string(12, 'x')},
        {{"^U", "-", "x"}, ""},
        {{"^U", "-", "5", "x"}, ""},
        {{"^U", "0", "x"}, ""},
        {{"^U", "2", "-", "x"}, "--x"},      // "-" after a digit is the command key
        {{"^[", "5", "x"}, "xxxxx"},           // meta digit
        {{"^[", "1", "2", "x"}, std::string(12, 'x')},
        {{"^[", "-", "x"}, ""},                // meta minus gives 0
        {{"^U", "3", "^C"}, "   "},           // insert-space leaves dot before them
    };
    for (const ArgCase &c : cases) {
        start();
        run(c.keys);
        EXPECT_EQ(buffer_text(), c.text) << ::testing::PrintToString(c.keys);
    }
}

// The "Arg" messages written to the message line, in order.
static std::vector<std::string> arg_messages(const std::string &out) {
    std::vector<std::string> shown;
    const std::string home = "\x1b[24;1H";
    for (size_t at = out.find(home); at != std::string::npos; at = out.find(home, at + 1)) {
        size_t from = at + home.size();
        std::string text = out.substr(from, out.find('\x1b', from) - from);
        if (text.compare(0, 3, "Arg") == 0) shown.push_back(text);
    }
    return shown;
}

TEST_F(Loop, ArgumentIsShownAsItIsTyped) {
    const struct {
        std::vector<std::string> keys;
        std::vector<std::string> shown;
    } cases[] = {
        {{"^U", "^U", "x"}, {"Arg: 4", "Arg: 16"}},
        {{"^U", "1", "2", "x"}, {"Arg: 4", "Arg: 1", "Arg: 12"}},
        {{"^U", "-", "5", "x"}, {"Arg: 4", "Arg: -1", "Arg: -5"}},
        {{"^[", "4", "2", "x"}, {"Arg: 4", "Arg: 42"}},
        {{"^[", "-", "3", "x"}, {"Arg:", "Arg: -3"}},
    };
    for (const auto &c : cases) {
        start();
        fake().take_output();
        run(c.keys);
        EXPECT_EQ(arg_messages(fake().take_output()), c.shown) << ::testing::PrintToString(c.keys);
    }
}

TEST_F(Loop, RepeatCountOverflowFallsBackToOne) {
    // 4 to the 15th still fits; the 16th ^U overflows and restarts at 1,
    // and the next one multiplies again.
    for (int count : {16, 17}) {
        start();
        std::vector<std::string> keys(count, "^U");
        keys.push_back("x");
        run(keys);
        EXPECT_EQ(buffer_text(), count == 16 ? "x" : "xxxx");
    }
}

TEST_F(Loop, ExecuteStatusOfSelfInsertion) {
    EXPECT_EQ(execute('x', TRUE, 0), TRUE);
    EXPECT_EQ(execute('x', TRUE, -1), FALSE);
    EXPECT_EQ(execute('x', FALSE, 1), TRUE);
    EXPECT_EQ(buffer_text(), "x");
}

TEST_F(Loop, UnboundControlKeyIsRefused) {
    int beeps = fake().beeps;
    EXPECT_EQ(execute(KEY_CTLX | 'Q', FALSE, 1), FALSE);
    EXPECT_STREQ(lastmesg, "[Key not bound]");
    EXPECT_EQ(fake().beeps, beeps + 1);
    EXPECT_EQ(lastflag, 0);
}

TEST_F(Loop, PrefixCarriesArgumentAndUpperCasesTheKey) {
    // ESC 5 ends the meta-digit loop at ^X, which then carries 5 to ^X e.
    run({"^X", "(", "a", "b", "^X", ")", "^[", "5", "^X", "e"});
    EXPECT_EQ(buffer_text(), std::string("ab") + "ababababab");
}

TEST_F(Loop, ViewModeRefusesTyping) {
    norvik_test::add_modes(MODE_VIEW);
    run({"a"});
    EXPECT_EQ(buffer_text(), "");
    EXPECT_STREQ(lastmesg, "[Key illegal in VIEW mode]");
}

TEST_F(Loop, OverwriteAndReplaceModes) {
    struct {
        int mode;
        std::string before;
        int offset;
        std::string typed;
        std::string after;
    } cases[] = {
        {MODE_OVER, "abcd", 1, "XY", "aXYd"},
        {MODE_REP, "abcd", 3, "XYZ", "abcXYZ"},
        {MODE_OVER, "a\tb", 1, "X", "aX\tb"},          // tab at column 1 stays
        {MODE_OVER, "abcdefg\tb", 7, "X", "abcdefgXb"},  // tab at column 7 is replaced
        {MODE_REP, "a\tb", 1, "X", "aXb"},              // REP replaces tabs too
    };
    for (const auto &c : cases) {
        start();
        linstr(c.before.c_str());
        curwp->w_doto = c.offset;
        norvik_test::add_modes(c.mode);
        run({c.typed});
        EXPECT_EQ(buffer_text(), c.after) << c.before;
    }
}

static int wrap_calls;
static int count_wrap(int, int) { return ++wrap_calls, TRUE; }

// The wrap hook runs for a space typed past the fill column, before the
// space goes in, and only with a count that is not negative.
TEST_F(Loop, SpacePastTheFillColumnRunsTheWrapHook) {
    const struct {
        int c, n, mode, fill;
        std::string line;
        bool hook;
    } cases[] = {
        {' ', 1, MODE_WRAP, 10, std::string(11, 'a'), true},
        {' ', 0, MODE_WRAP, 10, std::string(11, 'a'), true},
        {' ', -1, MODE_WRAP, 10, std::string(11, 'a'), false},
        {' ', 1, MODE_WRAP, 10, std::string(10, 'a'), false},  // at the column, not past it
        {' ', 1, MODE_WRAP, 0, std::string(11, 'a'), false},
        {' ', 1, 0, 10, std::string(11, 'a'), false},
        {' ', 1, MODE_WRAP | MODE_VIEW, 10, std::string(11, 'a'), false},
        {'x', 1, MODE_WRAP, 10, std::string(11, 'a'), false},
        {' ', 1, MODE_WRAP, 10, "\t\t", true},                 // display columns count
    };
    for (const auto &c : cases) {
        start();
        linstr(c.line.c_str());
        norvik_test::add_modes(c.mode);
        norvik_test::set_variable("$fillcol", std::to_string(c.fill));
        wraphook = {0, BIND_FUNC, {count_wrap}};
        wrap_calls = 0;
        execute(c.c, TRUE, c.n);
        EXPECT_EQ(wrap_calls, c.hook ? 1 : 0) << c.line << " n " << c.n << " fill " << c.fill;
    }
}

// Auto-save counts typed keys, not inserted copies, and reloads the count.
TEST_F(Loop, AutoSaveAfterTheCountOfTypedKeys) {
    char dir[] = "/tmp/norvik-asave-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string file = std::string(dir) + "/a.txt";
    std::snprintf(curbp->b_fname, NFILEN, "%s", file.c_str());
    norvik_test::add_modes(MODE_ASAVE);
    norvik_test::set_variable("$asave", "2");
    loop_state.gacount = 2;
    execute('a', TRUE, 5);
    EXPECT_EQ(loop_state.gacount, 1);
    EXPECT_NE(access(file.c_str(), F_OK), 0);
    execute('b', FALSE, 1);
    std::stringstream saved;
    saved << std::ifstream(file).rdbuf();
    EXPECT_EQ(saved.str(), "aaaaab\n");
    EXPECT_EQ(loop_state.gacount, 2);
    std::string cmd = std::string("rm -rf '") + dir + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
}

TEST_F(Loop, ExitStatus) {
    EXPECT_EQ(run({"^X^C"}), 0);

    start();
    EXPECT_EQ(run({"^U", "7", "^X^C"}), 7);

    // A modified buffer asks first; "n" keeps the editor running.
    start();
    EXPECT_EQ(run({"a", "^X^C", "n"}), 255);  // 255: the script ran out
    EXPECT_EQ(buffer_text(), "a");

    start();
    EXPECT_EQ(run({"a", "^X^C", "y"}), 0);

    start();
    EXPECT_EQ(run({"a", "^U", "3", "^X^C"}), 3);  // with an argument: no question
}

TEST_F(Loop, PrefixKeysAreInvisibleToTheNextCommand) {
    lastflag = CMD_KILL;
    execute(KEY_CTRL | 'X', FALSE, 1);
    EXPECT_EQ(lastflag, CMD_KILL);
    EXPECT_EQ(loop_state.prefix, KEY_CTLX);
}

TEST_F(Loop, KeyboardMacroRecordsAndReplays) {
    run({"^X", "(", "a", "b", "c", "^X", ")", "^U", "3", "^X", "E"});
    EXPECT_EQ(buffer_text(), "abcabcabcabc");
    EXPECT_EQ(kbdmode, KBD_STOP);
}

TEST_F(Loop, KeyboardMacroErrors) {
    run({"^X", ")"});
    EXPECT_STREQ(lastmesg, "%Macro not active");

    start();
    run({"^X", "(", "^X", "("});
    EXPECT_STREQ(lastmesg, "%Macro already active");

    // execute-macro while recording fails, is recorded, and fails again in
    // the replay without ending it.
    start();
    run({"^X", "(", "a", "^X", "E", "b", "^X", ")", "^X", "E"});
    EXPECT_EQ(buffer_text(), "abab");

    // Empty macro, zero and negative counts: nothing.
    start();
    run({"^X", "E", "^U", "0", "^X", "E"});
    EXPECT_EQ(buffer_text(), "");
    EXPECT_EQ(ctlxe(TRUE, -2), TRUE);
    EXPECT_EQ(kbdmode, KBD_STOP);
}

TEST_F(Loop, AbortEndsRecordingAndPlayback) {
    run({"^X", "(", "a", "^G", "b", "^X", "E", "c"});
    // The recording holds a and ^G; playing inserts a and aborts.
    EXPECT_EQ(buffer_text(), "abac");
    EXPECT_EQ(kbdend - kbdm, 2);
    EXPECT_EQ(kbdmode, KBD_STOP);
}

TEST_F(Loop, RecordingStopsAt255Units) {
    int beeps = fake().beeps;
    run({"^X", "(", std::string(300, 'z')});
    EXPECT_EQ(kbdmode, KBD_STOP);
    EXPECT_EQ(kbdend - kbdm, 255);
    EXPECT_EQ(fake().beeps, beeps + 1);
    EXPECT_EQ(buffer_text(), std::string(300, 'z'));
}
