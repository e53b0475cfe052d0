// Command lines: counts, commands and procedures, the argument reader,
// nesting, execute-named-command and execute-command-line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "command/bind.h"
#include "command/loop.h"
#include "display/message.h"
#include "edit/motion.h"
#include "fake_terminal.h"
#include "macro/eval.h"
#include "macro/exec.h"
#include "prompt/prompt.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text_helpers.h"

using namespace norvik;
using norvik_test::fake;

namespace {

class Exec : public norvik_test::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        norvik_test::load("|abcdefghij\nsecond\nthird\n\n");  // three lines to move about in
    }

    static BUFFER *procedure(const char *name, const std::vector<std::string> &lines) {
        return norvik_test::hidden_buffer(name, lines);
    }
    static int col() { return curwp->w_doto; }
    static long line() { return norvik_test::dot().line; }
};

}  // namespace

TEST_F(Exec, CountsAndCommands) {
    struct Case {
        const char *cline;
        int status;
        int col;
        const char *message;  // expected lastmesg, or null
    } cases[] = {
        {"forward-character", TRUE, 1, nullptr},
        {"3 forward-character", TRUE, 3, nullptr},
        {"&add 1 2 forward-character", TRUE, 3, nullptr},
        {"\"2\" forward-character", TRUE, 2, nullptr},
        {"0 forward-character", TRUE, 0, nullptr},
        // A value starting with a minus sign is a name, not a count.
        {"-3 forward-character", FALSE, 0, "[No such function]"},
        {"no-such-command", FALSE, 0, "[No such function]"},
        {"3 !if", FALSE, 0, nullptr},  // the command name has no value
    };
    for (const Case &c : cases) {
        curwp->w_doto = 0;
        mlerase();
        lastmesg[0] = '\0';
        EXPECT_EQ(docmd(c.cline), c.status) << c.cline;
        EXPECT_EQ(col(), c.col) << c.cline;
        if (c.message != nullptr) {
            EXPECT_STREQ(lastmesg, c.message) << c.cline;
        }
    }
    // The status of the command run is kept for "$status".
    curwp->w_dotp = curbp->b_linep;
    EXPECT_EQ(docmd("forward-character"), FALSE);
    EXPECT_EQ(cmdstatus, FALSE);
    EXPECT_EQ(docmd("backward-character"), TRUE);
    EXPECT_EQ(cmdstatus, TRUE);
    // A line that sets "$status" leaves it as set, for the next line to read.
    EXPECT_EQ(docmd("set $status FALSE"), TRUE);
    EXPECT_EQ(cmdstatus, FALSE);
    EXPECT_EQ(docmd("set %s $status"), TRUE);
    EXPECT_STREQ(gtusr("s"), "FALSE");
    EXPECT_EQ(cmdstatus, TRUE);
    // Nothing runs inside a false conditional block.
    execlevel = 1;
    EXPECT_EQ(docmd("no-such-command"), TRUE);
    execlevel = 0;
}

TEST_F(Exec, ProceduresRunByName) {
    ASSERT_NE(procedure("[myproc]", {"forward-character", "forward-character"}), nullptr);
    EXPECT_EQ(docmd("myproc"), TRUE);
    EXPECT_EQ(col(), 2);
    EXPECT_EQ(docmd("3 myproc"), TRUE);
    EXPECT_EQ(col(), 8);
    EXPECT_EQ(docmd("0 myproc"), TRUE);
    EXPECT_EQ(docmd("-1 myproc"), FALSE);  // "-1" is a name
    EXPECT_EQ(col(), 8);
    // The first run that fails ends the repetition.
    ASSERT_NE(procedure("[failing]", {"forward-character", "no-such-command"}), nullptr);
    curwp->w_doto = 0;
    EXPECT_EQ(docmd("3 failing"), FALSE);
    EXPECT_EQ(col(), 1);

    // A word too long to fit the brackets names no procedure.
    std::string longname(40, 'p');
    EXPECT_EQ(docmd(longname.c_str()), FALSE);
    EXPECT_STREQ(lastmesg, "[No such function]");
}

// Arguments are the following tokens; a line that runs out gives empty
// strings; values are cut to the caller's room.
TEST_F(Exec, ArgumentsFromTheLine) {
    clexec = TRUE;
    execstr = "insert-string \"a b\" &cat 012 3456789 end";
    char buf[NSTRING];
    char small[6];
    EXPECT_EQ(nextarg("", buf, NSTRING, '\r'), TRUE);
    EXPECT_STREQ(buf, "insert-string");
    EXPECT_EQ(nextarg("", buf, NSTRING, '\r'), TRUE);
    EXPECT_STREQ(buf, "a b");
    EXPECT_EQ(nextarg("", small, (int)sizeof small, '\r'), TRUE);
    EXPECT_STREQ(small, "01234");
    EXPECT_EQ(macarg(buf), TRUE);
    EXPECT_STREQ(buf, "end");
    for (int i = 0; i < 3; ++i) {
        buf[0] = 'x';
        EXPECT_EQ(macarg(buf), TRUE);
        EXPECT_STREQ(buf, "");
    }
    // A token without a value fails the fetch.
    execstr = "*label";
    EXPECT_EQ(macarg(buf), FALSE);
    clexec = FALSE;

    // Values of up to 255 characters arrive cut to 127.
    std::string a(100, 'a');
    std::string cline = "&cat " + a + " " + a;
    execstr = cline.c_str();
    EXPECT_EQ(macarg(buf), TRUE);
    EXPECT_EQ(std::string(buf), std::string(127, 'a'));
    EXPECT_EQ(clexec, FALSE);  // macarg leaves the flag as it found it
}

// Command lines nest: the outer line's position and flag come back.
TEST_F(Exec, NestedLinesRestoreTheOuterLine) {
    clexec = FALSE;
    execstr = "outer rest";
    ASSERT_NE(procedure("[inner]", {"2 forward-character"}), nullptr);
    EXPECT_EQ(docmd("inner"), TRUE);
    EXPECT_STREQ(execstr, "outer rest");
    EXPECT_EQ(clexec, FALSE);
    EXPECT_EQ(col(), 2);
    // A command taking more arguments than the line holds gets empty ones:
    // goto-line with no argument fails as on an empty answer.
    EXPECT_EQ(docmd("goto-line"), FALSE);
    EXPECT_EQ(docmd("goto-line 3"), TRUE);
    EXPECT_EQ(line(), 3);
}

TEST_F(Exec, NamedCommandFromALinePromptsTheKeyboard) {
    // The named command takes its own argument from the keyboard.
    fake().keys({"2", "^M"});
    EXPECT_EQ(docmd("execute-named-command goto-line"), TRUE);
    EXPECT_EQ(line(), 2);
    EXPECT_EQ(docmd("execute-named-command nonsense"), FALSE);
    EXPECT_STREQ(lastmesg, "[No such function]");
    // "ERROR" fails silently.
    mlerase();
    lastmesg[0] = '\0';
    EXPECT_EQ(docmd("execute-named-command %nosuchvar"), FALSE);
    EXPECT_STREQ(lastmesg, "");

    // At the keyboard: a name with completion, then the command's own
    // prompts, with the numeric argument passed on.
    fake().keys({"forward-character", "^M"});
    EXPECT_EQ(namedcmd(TRUE, 4), TRUE);
    EXPECT_EQ(col(), 4);
}

TEST_F(Exec, ExecuteCommandLine) {
    fake().keys({"3 forward-character", "^M"});
    EXPECT_EQ(execcmd(TRUE, 7), TRUE);  // its own argument is ignored
    EXPECT_EQ(col(), 3);
    fake().keys({"^M"});
    EXPECT_EQ(execcmd(FALSE, 1), FALSE);
    fake().keys({"forw", "^G"});
    EXPECT_EQ(execcmd(FALSE, 1), ABORT);
    EXPECT_EQ(col(), 3);
    // From the main loop, through its key.
    fake().keys({"M-^X", "backward-character", "^M", "^X^C"});
    norvik_test::run_editor();
    EXPECT_EQ(col(), 2);
}
