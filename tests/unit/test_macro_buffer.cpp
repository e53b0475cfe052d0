// Macro buffers: directives, error reports, storing and running macros and
// procedures, command files and the startup file, the debugger.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "base/interrupt.h"
#include "command/bind.h"
#include "command/buffer_commands.h"
#include "command/loop.h"
#include "display/message.h"
#include "fake_terminal.h"
#include "text_helpers.h"
#include "macro/eval.h"
#include "macro/exec.h"
#include "macro/macro_buffer.h"
#include "prompt/prompt.h"
#include "text/buffer.h"
#include "text/line.h"

using namespace norvik;
using norvik_test::fake;

namespace {

using Lines = std::vector<std::string>;

class MacroBuffer : public norvik_test::EditorTest {
protected:
    norvik_test::ScratchDir scratch{"macro", true};  // the working directory
    const std::string &dir = scratch.dir();
    const std::string home_dir = scratch.path("home");
    norvik_test::ScopedEnv home{"HOME", home_dir.c_str()};

    void SetUp() override {
        ASSERT_EQ(mkdir(home_dir.c_str(), 0755), 0);
        EditorTest::SetUp();
        norvik_test::load("|abcdefghij");
    }

    static BUFFER *make(const char *name, const Lines &lines) { return norvik_test::hidden_buffer(name, lines); }
    // Run lines as the buffer [t].
    static int run(const Lines &lines) {
        BUFFER *bp = make("[t]", lines);
        return bp == nullptr ? -1 : dobuf(bp);
    }
    static Lines text(const char *name) {
        const BUFFER *bp = bfind(name, FALSE, 0);
        return bp == nullptr ? Lines{"(no buffer)"} : norvik_test::lines_of(bp);
    }
    static std::string var(const char *name) { return gtusr(name); }
    void write(const std::string &name, const std::string &body) { scratch.put(name, body); }
};

}  // namespace

TEST_F(MacroBuffer, Directives) {
    struct Case {
        const char *what;
        Lines lines;
        const char *r;  // %r afterwards
    } cases[] = {
        {"comments only", {"; nothing", "", "   ", "\t; indented"}, "init"},
        {"if false, else", {"!if FALSE", "set %r if", "!else", "set %r else", "!endif"}, "else"},
        {"if true", {"!if TRUE", "set %r if", "!else", "set %r else", "!endif"}, "if"},
        {"nested blocks in a false block",
         {"!if FALSE", "  !if TRUE", "    set %r a", "  !else", "    set %r b", "  !endif",
          "  set %r c", "!else", "  set %r d", "!endif"},
         "d"},
        {"directive names match by prefix", {"!iffy FALSE", "set %r bad", "!endifx"}, "init"},
        {"if without a value returns", {"!if *label", "set %r bad"}, "init"},
        {"while false at once", {"!while FALSE", "set %r bad", "!endwhile", "set %r &cat %r -end"},
         "init-end"},
        {"while counts",
         {"set %r \"\"", "set %i 0", "!while &les %i 3", "  set %i &add %i 1",
          "  set %r &cat %r %i", "!endwhile"},
         "123"},
        {"break leaves the innermost loop",
         {"set %r \"\"", "set %i 0", "!while &les %i 2", "  set %i &add %i 1", "  !while TRUE",
          "    set %r &cat %r b", "    !break", "    set %r &cat %r x", "  !endwhile",
          "  set %r &cat %r %i", "!endwhile"},
         "b1b2"},
        {"while in a false if",
         {"!if FALSE", "!while TRUE", "set %r loop", "!endwhile", "!endif", "set %r &cat %r -after"},
         "init-after"},
        {"goto", {"!goto skip", "set %r bad", "*skip", "set %r &cat %r -c"}, "init-c"},
        {"goto by label prefix", {"!goto ab", "set %r bad", "*abc", "set %r &cat %r -abc", "!return",
                                  "*ab", "set %r ab"},
         "init-abc"},
        {"goto backwards", {"set %i 0", "*top", "set %i &add %i 1", "!if &les %i 3", "!goto top",
                            "!endif", "set %r %i"},
         "3"},
        {"return", {"set %r a", "!return", "set %r b"}, "a"},
        {"force", {"!force no-such-command", "set %r &cat %r -ok"}, "init-ok"},
        {"force in a false block", {"!if FALSE", "!force set %r bad", "!endif"}, "init"},
        {"a label is not run", {"*set %r bad"}, "init"},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(docmd("set %r init"), TRUE);
        EXPECT_EQ(run(c.lines), TRUE) << c.what << ": " << lastmesg;
        EXPECT_EQ(var("r"), c.r) << c.what;
        EXPECT_EQ(execlevel, 0) << c.what;
    }
}

TEST_F(MacroBuffer, ErrorsNameTheBufferAndLine) {
    struct Case {
        Lines lines;
        const char *message;
    } cases[] = {
        {{"set %r ran", "!break"}, "\n%!BREAK outside of any !WHILE loop in < [t]> at line 2"},
        {{"set %r ran", "  !endwhile"}, "\n%!ENDWHILE with no preceding !WHILE in < [t]> at line 2"},
        {{"set %r ran", "!while TRUE", "!while TRUE", "!endwhile"},
         "\n%!WHILE with no matching !ENDWHILE in < [t]> at line 5"},
        {{"!bogus"}, "\n%Unknown Directive in < [t]> at line 1"},
        {{"!goto nowhere"}, "\n%No such label in < [t]> at line 1"},
        {{"!goto lab", "  *lab"}, "\n%No such label in < [t]> at line 1"},
        {{"; one", "forward-character", "no-such-command", "set %r after"},
         "\n%Macro Failed in < [t]> at line 3"},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(docmd("set %r init"), TRUE);
        loop_state.exec_error = FALSE;
        EXPECT_EQ(run(c.lines), FALSE) << c.message;
        EXPECT_STREQ(lastmesg, c.message);
        EXPECT_TRUE(loop_state.exec_error) << c.message;
        // A pre-scan error runs nothing; a failing line ends the run.
        EXPECT_EQ(var("r"), "init") << c.message;
        EXPECT_EQ(execlevel, 0);
    }
    // The buffer's cursor was left on the failing line.
    BUFFER *bp = bfind("[t]", FALSE, 0);
    EXPECT_EQ(bp->b_dotp, lforw(lforw(lforw(bp->b_linep))));
    EXPECT_EQ(bp->b_exec, 0);
    // Percent signs in a buffer name are shown as they are.
    BUFFER *pp = make("[50%]", {"no-such-command"});
    EXPECT_EQ(dobuf(pp), FALSE);
    EXPECT_STREQ(lastmesg, "\n%Macro Failed in < [50%]> at line 1");
}

// A failure inside a procedure is reported by it and by every caller.
TEST_F(MacroBuffer, FailuresPropagateThroughCallers) {
    make("[inner]", {"forward-character", "no-such-command"});
    EXPECT_EQ(run({"set %r a", "inner", "set %r b"}), FALSE);
    EXPECT_STREQ(lastmesg, "\n%Macro Failed in < [t]> at line 2");
    EXPECT_EQ(var("r"), "a");
    EXPECT_EQ(curwp->w_doto, 1);
}

TEST_F(MacroBuffer, StoringProceduresAndMacros) {
    EXPECT_EQ(run({"store-procedure p", "   set %r &cat %r p", "; a comment", "", "\t!if TRUE",
                   "!endif", "!endm", "set %r \"\""}),
              TRUE);
    EXPECT_EQ(text("[p]"), (Lines{"set %r &cat %r p", "!if TRUE", "!endif"}));
    EXPECT_FALSE(mstore);
    EXPECT_EQ(bfind("[p]", FALSE, 0)->b_flag & BUF_INVISIBLE, BUF_INVISIBLE);
    // Run by name, through execute-procedure and run, repeated by a count.
    EXPECT_EQ(run({"p", "execute-procedure p", "2 run p", "0 p"}), TRUE);
    EXPECT_EQ(var("r"), "pppp");
    EXPECT_EQ(docmd("execute-procedure nosuch"), FALSE);
    EXPECT_STREQ(lastmesg, "No such procedure");
    std::string toolong = "execute-procedure " + std::string(30, 'p');
    EXPECT_EQ(docmd(toolong.c_str()), FALSE);
    EXPECT_STREQ(lastmesg, "No such procedure");

    // Definitions do not nest: the first !endm ends the outer one.
    EXPECT_EQ(run({"store-procedure outer", "store-procedure inner", "x", "!endm", "set %r y"}), TRUE);
    EXPECT_EQ(text("[outer]"), (Lines{"store-procedure inner", "x"}));
    EXPECT_EQ(bfind("[inner]", FALSE, 0), nullptr);
    EXPECT_EQ(var("r"), "y");

    // Numbered macros.
    struct Case {
        const char *cline;
        const char *message;
    } refusals[] = {
        {"store-macro", "No macro specified"},
        {"41 store-macro", "Macro number out of range"},
        {"0 store-macro", "Macro number out of range"},
        {"execute-macro-6", "Macro not defined"},
    };
    for (const Case &c : refusals) {
        EXPECT_EQ(docmd(c.cline), FALSE) << c.cline;
        EXPECT_STREQ(lastmesg, c.message) << c.cline;
    }
    EXPECT_EQ(run({"5 store-macro", "set %r &cat %r 5", "!endm", "40 store-procedure", "set %r 40",
                   "!endm"}),
              TRUE);
    EXPECT_EQ(text("[Macro 05]"), Lines{"set %r &cat %r 5"});
    EXPECT_EQ(text("[Macro 40]"), Lines{"set %r 40"});
    ASSERT_EQ(docmd("set %r \"\""), TRUE);
    EXPECT_EQ(docmd("2 execute-macro-5"), TRUE);
    EXPECT_EQ(var("r"), "55");
    // Through its default key.
    fake().keys({"S-FN5", "^X^C"});
    norvik_test::run_editor();
    EXPECT_EQ(var("r"), "555");
}

// Storing begun at the keyboard goes into the next buffer run, unless its
// buffer has been deleted in between.
TEST_F(MacroBuffer, StoringFromTheKeyboard) {
    fake().keys({"kept", "^M"});
    ASSERT_EQ(storeproc(FALSE, 1), TRUE);
    EXPECT_EQ(run({"set %r bad", "!endm", "set %r good"}), TRUE);
    EXPECT_EQ(text("[kept]"), Lines{"set %r bad"});
    EXPECT_EQ(var("r"), "good");

    fake().keys({"gone", "^M"});
    ASSERT_EQ(storeproc(FALSE, 1), TRUE);
    ASSERT_EQ(zotbuf(bfind("[gone]", FALSE, 0)), TRUE);
    EXPECT_EQ(run({"set %r stored?"}), FALSE);
    EXPECT_STREQ(lastmesg, "\nCan not create macro in < [t]> at line 1");
    EXPECT_FALSE(mstore);
    EXPECT_EQ(run({"set %r ran"}), TRUE);
    EXPECT_EQ(var("r"), "ran");
}

TEST_F(MacroBuffer, ExecuteBuffer) {
    make("work", {"set %r &cat %r w"});
    ASSERT_EQ(docmd("set %r \"\""), TRUE);
    EXPECT_EQ(docmd("3 execute-buffer work"), TRUE);
    EXPECT_EQ(var("r"), "www");
    EXPECT_EQ(docmd("execute-buffer nosuch"), ABORT);
    // At the keyboard the current buffer is offered.
    fake().keys({"^M"});
    EXPECT_EQ(execbuf(FALSE, 1), FALSE);
    EXPECT_STREQ(lastmesg, "\n%Macro Failed in < main> at line 1");
}

// A procedure that calls itself for ever ends with an error, and the
// buffers come out of it executable and deletable again.
TEST_F(MacroBuffer, EndlessRecursionIsStopped) {
    BUFFER *bp = make("[rec]", {"set %n &add %n 1", "rec"});
    ASSERT_EQ(docmd("set %n 0"), TRUE);
    EXPECT_EQ(docmd("rec"), FALSE);
    EXPECT_EQ(var("n"), std::to_string(MAX_MACRO_DEPTH));
    EXPECT_EQ(bp->b_exec, 0);
    EXPECT_TRUE(loop_state.exec_error);
    EXPECT_EQ(zotbuf(bp), TRUE);
}

// A macro that rewrites the buffer it runs from goes on with the lines it
// started with; deleting that buffer is refused.
TEST_F(MacroBuffer, ChangingTheRunningBuffer) {
    BUFFER *bp = make("[self]", {"store-procedure self", "set %r &cat %r 1", "!endm",
                                 "set %r &cat %r 2", "delete-buffer [self]", "set %r &cat %r 3"});
    ASSERT_EQ(docmd("set %r \"\""), TRUE);
    EXPECT_EQ(dobuf(bp), FALSE);
    EXPECT_EQ(var("r"), "2");
    EXPECT_EQ(text("[self]"), Lines{"set %r &cat %r 1"});
    EXPECT_STREQ(lastmesg, "\n%Macro Failed in < [self]> at line 5");
    EXPECT_EQ(zotbuf(bp), TRUE);
}

// Loops that never end by themselves stop when the abort key is typed:
// "[Aborted]", ABORT all the way up, no failure report, and the keys typed
// around the abort key stay queued in their order.
TEST_F(MacroBuffer, AbortKeyStopsEndlessLoops) {
    make("[inner]", {"set %n &add %n 1"});
    const std::vector<Lines> loops = {
        {"!while TRUE", "!endwhile"},
        {"*top", "!goto top"},
        {"!while TRUE", "inner", "!endwhile"},           // the abort comes inside a procedure
        {"!while TRUE", "!force inner", "!endwhile"},    // a forced line does not hide it
        {"*again", "1000000000 inner", "!goto again"},   // a repeat count of a procedure
    };
    for (const Lines &loop : loops) {
        ASSERT_EQ(docmd("set %n 0"), TRUE);
        fake().arrived = {'x', 0x07, 'y'};
        lastmesg[0] = '\0';
        loop_state.exec_error = FALSE;
        EXPECT_EQ(run(loop), ABORT) << loop[0] << " " << loop[1];
        EXPECT_STREQ(lastmesg, "[Aborted]") << loop[1];
        EXPECT_FALSE(loop_state.exec_error) << loop[1];
        EXPECT_EQ(fake().arrived, (std::vector<int>{'x', 'y'})) << loop[1];
        // The next command runs as usual.
        interrupt_clear();
        EXPECT_EQ(run({"set %r done"}), TRUE);
        EXPECT_EQ(var("r"), "done");
    }
}

// A short macro (a hook, say) leaves an abort key typed behind it alone:
// it is for whatever reads keys next.
TEST_F(MacroBuffer, AShortMacroLeavesTheAbortKeyQueued) {
    Lines quick(100, "set %n 1");
    interrupt_clear();  // a command begins
    fake().arrived = {0x07};
    EXPECT_EQ(run(quick), TRUE);
    EXPECT_EQ(fake().arrived, std::vector<int>{0x07});
}

TEST_F(MacroBuffer, ExitStopsAtTheNextLine) {
    EXPECT_EQ(run({"set %r a", "1 exit-vedra", "set %r b"}), TRUE);
    EXPECT_TRUE(loop_state.eexitflag);
    EXPECT_EQ(var("r"), "a");
}

TEST_F(MacroBuffer, CommandFiles) {
    write("setup.cmd", "set %r setup\n");
    write("bad.cmd", "set %r bad\n; comment\nno-such-command\nset %r after\n");
    EXPECT_EQ(docmd("execute-file setup"), TRUE);
    EXPECT_EQ(var("r"), "setup");
    EXPECT_EQ(bfind("setup.cmd", FALSE, 0), nullptr);  // run and gone
    EXPECT_EQ(docmd("set %r x"), TRUE);
    EXPECT_EQ(docmd("2 source setup.cmd"), TRUE);
    EXPECT_EQ(var("r"), "setup");

    // A failing file stays, in view mode, its cursor on the failing line.
    EXPECT_EQ(docmd("execute-file bad"), FALSE);
    EXPECT_EQ(var("r"), "bad");
    BUFFER *bp = bfind("bad.cmd", FALSE, 0);
    ASSERT_NE(bp, nullptr);
    EXPECT_EQ(bp->b_mode, MODE_VIEW);
    EXPECT_EQ(bp->b_dotp, lforw(lforw(lforw(bp->b_linep))));
    EXPECT_STREQ(lastmesg, "\n%Macro Failed in < bad.cmd> at line 3");

    // Not found: said only at the keyboard.
    lastmesg[0] = '\0';
    EXPECT_EQ(docmd("execute-file missing"), FALSE);
    EXPECT_STREQ(lastmesg, "");
    fake().keys({"missing", "^M"});
    EXPECT_EQ(execfile(FALSE, 1), FALSE);
    EXPECT_STREQ(lastmesg, "%No such file as missing");
}

// The startup file in the home directory runs at start-up.
TEST_F(MacroBuffer, StartupFileRunsAtStart) {
    write("home/.vedrarc", "set %r started\nstore-procedure hello\nset %r hi\n!endm\n");
    start();
    EXPECT_EQ(var("r"), "started");
    EXPECT_EQ(text("[hello]"), Lines{"set %r hi"});
    // A command file on the command line takes its place.
    write("other.cmd", "set %r other\n");
    start({"@other"});
    EXPECT_EQ(var("r"), "other");
}

TEST_F(MacroBuffer, Debugger) {
    make("[t]", {"forward-character", "forward-character", "forward-character"});
    BUFFER *bp = bfind("[t]", FALSE, 0);
    macbug = TRUE;
    // Step, step, abort.
    fake().keys({" ", " ", "^G"});
    fake().take_output();
    EXPECT_EQ(dobuf(bp), FALSE);
    EXPECT_EQ(curwp->w_doto, 2);
    EXPECT_NE(fake().take_output().find("<<<[t]:forward-character>>>"), std::string::npos);
    EXPECT_STREQ(lastmesg, "\n[Macro aborted] in < [t]> at line 3");

    // The meta key stops debugging; the rest runs.
    curwp->w_doto = 0;
    fake().keys({"^["});
    EXPECT_EQ(dobuf(bp), TRUE);
    EXPECT_EQ(curwp->w_doto, 3);
    EXPECT_FALSE(macbug);

    // "s" runs one line (and all it calls) undebugged, then debugging
    // goes on.
    make("[inner]", {"forward-character"});
    make("[t]", {"inner", "forward-character"});
    curwp->w_doto = 0;
    macbug = TRUE;
    fake().keys({"s", " "});
    EXPECT_EQ(dobuf(bp), TRUE);
    EXPECT_EQ(curwp->w_doto, 2);
    EXPECT_TRUE(macbug);

    // Help, a beep for an unknown key, an expression, a tracked variable.
    macbug = FALSE;
    ASSERT_EQ(docmd("set %x 42"), TRUE);
    make("[t]", {"forward-character"});
    macbug = TRUE;
    int beeps = fake().beeps;
    fake().keys({"?", "z", "e", "&add %x 1", "^M", "q", "t", "%x", "^M", " "});
    fake().take_output();
    EXPECT_EQ(dobuf(bp), TRUE);
    std::string out = fake().take_output();
    EXPECT_NE(out.find("(e)val exp, (c/x)ommand, (t)rack exp"), std::string::npos);
    EXPECT_EQ(fake().beeps, beeps + 1);
    EXPECT_NE(out.find(" = [43]"), std::string::npos);
    EXPECT_NE(out.find("<<<[=42][t]:forward-character>>>"), std::string::npos);

    // "c" runs a command line typed at the keyboard.
    curwp->w_doto = 0;
    fake().keys({"c", "3 forward-character", "^M", " "});
    EXPECT_EQ(dobuf(bp), TRUE);
    EXPECT_EQ(curwp->w_doto, 4);
    macbug = FALSE;
}
