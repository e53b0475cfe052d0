// The contract in the command table: the commands refused in restricted
// mode and in VIEW mode, refused once where commands run, the same by
// command line, by key, by name and from a hook.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/keycodes.h"
#include "command/bind.h"
#include "command/loop.h"
#include "display/message.h"
#include "fake_terminal.h"
#include "macro/exec.h"
#include "text/line.h"
#include "text/records.h"
#include "text_helpers.h"

using namespace norvik;
using norvik_test::fake;

namespace {

const std::set<std::string> kRestricted = {
    "append-file",  "change-file-name", "execute-file",  "execute-program",
    "filter-buffer", "find-file",       "i-shell",       "insert-file",
    "pipe-command", "read-file",        "shell-command", "show-files",
    "source",       "suspend-vedra",    "view-file",     "write-file",
};

const std::set<std::string> kRefusedInView = {
    "case-region-lower",     "case-region-upper",    "case-word-capitalize",
    "case-word-lower",       "case-word-upper",      "delete-blank-lines",
    "delete-next-character", "delete-next-word",     "delete-previous-character",
    "delete-previous-word",  "detab-region",         "entab-region",
    "fill-paragraph",        "filter-buffer",        "indent-region",
    "insert-file",           "kill-paragraph",       "kill-region",
    "kill-to-end-of-line",   "newline",              "newline-and-indent",
    "open-line",             "query-replace-string", "quote-character",
    "redo",                  "replace-string",       "transpose-characters",
    "trim-region",           "undent-region",        "undo",
    "wrap-word",
};

std::set<std::string> names_with(int flag) {
    std::set<std::string> found;
    for (int i = 0; i < numfunc; ++i)
        if (names[i].n_contract & flag) found.insert(names[i].n_name);
    return found;
}

class Contract : public norvik_test::EditorTest {
protected:
    // The editor started with args on two lines of text, dot at the start,
    // then the mode given to "add-mode" (none for "").
    void start(const std::vector<std::string> &args, const char *mode) {
        EditorTest::start(args);
        norvik_test::load("|one two\nthree\n");
        if (*mode != '\0') {
            ASSERT_EQ(docmd((std::string("add-mode ") + mode).c_str()), TRUE);
        }
        norvik_test::set_mark("one two\nth|ree\n");
    }
    // The command was refused with message, one beep, reading no key and
    // leaving the text as it was.
    void expect_refused(int status, const char *message, const std::string &what) {
        EXPECT_EQ(status, FALSE) << what;
        EXPECT_STREQ(lastmesg, message) << what;
        EXPECT_EQ(fake().beeps, 1) << what;
        EXPECT_EQ(fake().input_pos, 0u) << what;
        EXPECT_EQ(norvik_test::text_of(curbp), "one two\nthree") << what;
        fake().beeps = 0;
        fake().input.clear();
        fake().input_pos = 0;
    }
};

}  // namespace

TEST_F(Contract, TheTableRefusesTheseCommands) {
    EXPECT_EQ(names_with(REFUSED_RESTRICTED), kRestricted);
    EXPECT_EQ(names_with(REFUSED_IN_VIEW), kRefusedInView);
    // A command refused in VIEW mode edits text.
    for (const std::string &name : kRefusedInView)
        EXPECT_NE(command_contract(fncmatch(name.c_str())) & EDITS_TEXT, 0) << name;
    EXPECT_EQ(command_contract(nullptr), 0);
}

TEST_F(Contract, RestrictedModeRefusesBeforeAnyArgumentIsRead) {
    start({"-r"}, "");
    for (const std::string &name : kRestricted) {
        fake().keys({"x", "^M"});
        expect_refused(docmd(name.c_str()), "[That command is RESTRICTED]", name);
    }
}

TEST_F(Contract, ViewModeRefusesBeforeAnyArgumentIsRead) {
    start({}, "view");
    for (const std::string &name : kRefusedInView) {
        fake().keys({"x", "^M"});
        expect_refused(docmd(name.c_str()), "[Key illegal in VIEW mode]", name);
    }
}

TEST_F(Contract, EveryRouteChecksTheContract) {
    start({}, "view");
    // By key: ^K is kill-to-end-of-line.
    expect_refused(execute(KEY_CTRL | 'K', FALSE, 1), "[Key illegal in VIEW mode]", "^K");
    // By name, the name typed at the prompt.
    fake().keys({"kill-region", "^M"});
    EXPECT_EQ(namedcmd(FALSE, 1), FALSE);
    EXPECT_STREQ(lastmesg, "[Key illegal in VIEW mode]");
    EXPECT_EQ(norvik_test::text_of(curbp), "one two\nthree");
    EXPECT_EQ(fake().beeps, 1);
    fake().beeps = 0;
    fake().input.clear();
    fake().input_pos = 0;
    // From a hook.
    ASSERT_EQ(setkeu(&cmdhook, "delete-next-word"), TRUE);
    expect_refused(execkey(&cmdhook, FALSE, 1), "[Key illegal in VIEW mode]", "hook");
    setkeu(&cmdhook, "");
}

TEST_F(Contract, CommandsNotRefusedUpFrontRun) {
    start({}, "");
    EXPECT_EQ(docmd("kill-to-end-of-line"), TRUE);
    EXPECT_EQ(norvik_test::text_of(curbp), "\nthree");
    // In VIEW mode an editing command without the contract is refused by
    // the line primitives it reaches, after reading its argument.
    ASSERT_EQ(docmd("add-mode view"), TRUE);
    EXPECT_EQ(docmd("insert-string \"abc\""), FALSE);
    EXPECT_EQ(fake().beeps, 1);
    EXPECT_STREQ(lastmesg, "%Can not insert string");
    EXPECT_EQ(norvik_test::text_of(curbp), "\nthree");
}
