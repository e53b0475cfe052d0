// Shell commands on the fake terminal: filters and piped output with
// their temporary files, single commands and the pause after them, the
// interactive shell, restricted mode, prompts answered empty or aborted,
// and the bookkeeping of a suspension.
#include <gtest/gtest.h>


#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/interrupt.h"
#include "command/bind.h"
#include "command/loop.h"
#include "command/shell_commands.h"
#include "display/message.h"
#include "display/redisplay.h"
#include "display/window.h"
#include "fake_terminal.h"
#include "text_helpers.h"
#include "files/file.h"
#include "macro/exec.h"
#include "text/buffer.h"
#include "text/line.h"

using namespace norvik;
using norvik_test::fake;

namespace {

std::set<std::string> entries(const std::string &dir) {
    std::set<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (struct dirent *e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

class Shell : public norvik_test::EditorTest {
protected:
    norvik_test::ScratchDir scratch{"shell", true};  // the working directory
    norvik_test::ScratchDir temporary{"shtmp"};    // TMPDIR
    const std::string &dir = scratch.dir();
    const std::string &tmp = temporary.dir();
    norvik_test::ScopedEnv tmpdir{"TMPDIR", tmp.c_str()};

    std::string path(const std::string &name) const { return scratch.path(name); }
    void put(const std::string &name, const std::string &bytes) const { scratch.put(name, bytes); }
    std::string get(const std::string &name) const { return scratch.get(name); }
    bool exists(const std::string &name) const { return access(path(name).c_str(), F_OK) == 0; }

    static std::string text(BUFFER *bp = curbp) { return norvik_test::text_of(bp); }
    static int windows() {
        int n = 0;
        for (WINDOW *wp = wheadp; wp != nullptr; wp = wp->w_wndp) ++n;
        return n;
    }
    // Keys for a command's prompt, then the command itself.
    static int answering(int (*cmd)(int, int), const std::vector<std::string> &keys) {
        fake().keys(keys);
        return run_command(cmd, FALSE, 1);
    }
    void open_file(const std::string &name, const std::string &bytes) {
        put(name, bytes);
        ASSERT_EQ(getfile(path(name).c_str(), TRUE), TRUE);
    }
};

TEST_F(Shell, FilterReplacesTheTextThroughPrivateTemporaries) {
    put("fltinp", "user file\n");
    put("fltout", "another\n");
    open_file("list", "pear\napple\nfig\n");
    ASSERT_EQ(answering(filter, {"sort", "^M"}), TRUE);
    EXPECT_EQ(text(), "apple\nfig\npear");
    EXPECT_TRUE(curbp->b_flag & BUF_CHANGED);
    EXPECT_EQ(std::string(curbp->b_fname), path("list"));
    EXPECT_STREQ(curbp->b_bname, "list");
    EXPECT_TRUE(entries(tmp).empty());
    // Files of the fixed names in the current directory are not touched.
    EXPECT_EQ(get("fltinp"), "user file\n");
    EXPECT_EQ(get("fltout"), "another\n");
    EXPECT_EQ(get("list"), "pear\napple\nfig\n");
}

// A filter's command that never ends stops at the abort key: its process
// is gone, the text is as it was, no temporary file stays, and the keys
// typed after the abort key are still to be read.
TEST_F(Shell, AbortKeyStopsAFilterThatHangs) {
    open_file("list", "b\na\n");
    put("pidfile", "");
    fake().keys({"echo $$ > " + path("pidfile") + "; exec sleep 30", "^M"});
    fake().arrived = {0x07, 'q'};
    fake().arrive_when = [this] { return !get("pidfile").empty(); };  // typed once it runs
    EXPECT_EQ(run_command(filter, FALSE, 1), ABORT);
    EXPECT_STREQ(lastmesg, "[Aborted]");
    EXPECT_EQ(fake().arrived, std::vector<int>{'q'});
    EXPECT_EQ(text(), "b\na");
    EXPECT_FALSE(curbp->b_flag & BUF_CHANGED);
    EXPECT_TRUE(entries(tmp).empty());
    int pid = std::atoi(get("pidfile").c_str());
    ASSERT_GT(pid, 0);
    EXPECT_NE(kill(pid, 0), 0);  // reaped: no such process any more
    fake().arrive_when = nullptr;
    interrupt_clear();
}

TEST_F(Shell, FailedFilterKeepsTheText) {
    open_file("list", "b\na\n");
    for (const char *cmd : {"false", "sort; exit 3", "no-such-program-here 2>/dev/null"}) {
        ASSERT_EQ(answering(filter, {cmd, "^M"}), FALSE) << cmd;
        EXPECT_EQ(text(), "b\na") << cmd;
        EXPECT_STREQ(lastmesg, "[Execution failed]") << cmd;
        EXPECT_FALSE(curbp->b_flag & BUF_CHANGED) << cmd;
        EXPECT_EQ(std::string(curbp->b_fname), path("list")) << cmd;
        EXPECT_TRUE(entries(tmp).empty()) << cmd;
    }
}

TEST_F(Shell, FilterOfChangedTextAsksBeforeDiscarding) {
    open_file("list", "b\na\n");
    ASSERT_EQ(linsert(1, 'c'), TRUE);
    // No: the command has run, but its output is not taken.
    ASSERT_EQ(answering(filter, {"sort", "^M", "n"}), FALSE);
    EXPECT_EQ(text(), "cb\na");
    EXPECT_STREQ(lastmesg, "[Execution failed]");
    ASSERT_EQ(answering(filter, {"sort", "^M", "y"}), TRUE);
    EXPECT_EQ(text(), "a\ncb");
    EXPECT_TRUE(curbp->b_flag & BUF_CHANGED);
    EXPECT_TRUE(entries(tmp).empty());
}

TEST_F(Shell, FilterRefusesAViewBuffer) {
    open_file("list", "b\na\n");
    norvik_test::add_modes(MODE_VIEW);
    fake().keys({"sort", "^M"});
    EXPECT_EQ(run_command(filter, FALSE, 1), FALSE);
    EXPECT_STREQ(lastmesg, "[Key illegal in VIEW mode]");
    EXPECT_EQ(fake().input_pos, 0u);  // no prompt read the answer
    EXPECT_EQ(text(), "b\na");
}

TEST_F(Shell, PipedOutputInAViewWindowNamedCommand) {
    put("command", "a file of the user's\n");
    open_file("notes", "my notes\n");
    BUFFER *notes = curbp;
    ASSERT_EQ(answering(pipecmd, {"printf 'one\\ntwo\\n'", "^M"}), TRUE);
    EXPECT_EQ(windows(), 2);
    EXPECT_STREQ(curbp->b_bname, "command");
    EXPECT_STREQ(curbp->b_fname, "command");  // the mode line names it
    EXPECT_EQ(text(), "one\ntwo");
    EXPECT_TRUE(curbp->b_mode & MODE_VIEW);
    EXPECT_EQ(curwp, wheadp);  // the half the cursor was in
    EXPECT_EQ(wheadp->w_wndp->w_bufp, notes);
    EXPECT_EQ(get("command"), "a file of the user's\n");
    EXPECT_TRUE(entries(tmp).empty());

    // From the other window: the old output is replaced.
    ASSERT_EQ(nextwind(FALSE, 1), TRUE);
    ASSERT_EQ(curwp, wheadp->w_wndp);
    ASSERT_EQ(answering(pipecmd, {"echo again", "^M"}), TRUE);
    EXPECT_EQ(windows(), 2);
    EXPECT_STREQ(curbp->b_bname, "command");
    EXPECT_EQ(text(), "again");
    int commands = 0;
    for (BUFFER *bp = bheadp; bp != nullptr; bp = bp->b_bufp) commands += std::strcmp(bp->b_bname, "command") == 0;
    EXPECT_EQ(commands, 1);

    // From the window that shows it: it cannot go, and nothing runs.
    ASSERT_EQ(answering(pipecmd, {"touch ran", "^M"}), FALSE);
    EXPECT_FALSE(exists("ran"));
    EXPECT_EQ(windows(), 1);
    EXPECT_EQ(text(), "again");
}

TEST_F(Shell, FailedPipeShowsNoWindow) {
    ASSERT_EQ(answering(pipecmd, {"exit 2", "^M"}), FALSE);
    EXPECT_EQ(windows(), 1);
    EXPECT_EQ(bfind("command", FALSE, 0), nullptr);
    EXPECT_TRUE(entries(tmp).empty());
}

TEST_F(Shell, OneCommandPausesForAKeyUnlessRunFromAMacro) {
    for (auto cmd : {spawn, execprg}) {
        fake().input.clear();
        fake().input_pos = 0;
        ASSERT_EQ(answering(cmd, {"touch made", "^M", "x"}), TRUE);
        EXPECT_TRUE(exists("made"));
        EXPECT_STREQ(lastmesg, "[End]");
        EXPECT_EQ(fake().input_pos, fake().input.size());  // the key was taken
        EXPECT_EQ(text(), "");
        EXPECT_TRUE(sgarbf);
        // A failing command still pauses.
        ASSERT_EQ(answering(cmd, {"exit 4", "^M", "x"}), FALSE);
        EXPECT_STREQ(lastmesg, "[End]");
        EXPECT_EQ(fake().input_pos, fake().input.size());
        ASSERT_EQ(std::remove(path("made").c_str()), 0);
    }
    fake().keys({"x"});
    size_t before = fake().input_pos;
    EXPECT_EQ(docmd("shell-command \"touch m1\""), TRUE);
    EXPECT_EQ(docmd("execute-program \"touch m2\""), TRUE);
    EXPECT_EQ(docmd("shell-command \"exit 1\""), FALSE);
    EXPECT_TRUE(exists("m1"));
    EXPECT_TRUE(exists("m2"));
    EXPECT_EQ(fake().input_pos, before);
}

TEST_F(Shell, InteractiveShellIsTheUsersShell) {
    put("sh.sh", "#!/bin/sh\ntouch shell-ran\n");
    ASSERT_EQ(chmod(path("sh.sh").c_str(), 0755), 0);
    const char *old = std::getenv("SHELL");
    std::string saved = old != nullptr ? old : "";
    setenv("SHELL", path("sh.sh").c_str(), 1);
    EXPECT_EQ(spawncli(FALSE, 1), TRUE);
    EXPECT_TRUE(exists("shell-ran"));
    setenv("SHELL", "/bin/false", 1);
    EXPECT_EQ(spawncli(FALSE, 1), FALSE);
    if (old != nullptr)
        setenv("SHELL", saved.c_str(), 1);
    else
        unsetenv("SHELL");
}

TEST_F(Shell, RestrictedModeRefusesEveryCommandThatRunsSomething) {
    start({"-r"});
    for (auto cmd : {spawncli, spawn, execprg, pipecmd, filter}) {
        fake().input.clear();
        fake().input_pos = 0;
        EXPECT_EQ(answering(cmd, {"touch ran", "^M"}), FALSE);
        EXPECT_STREQ(lastmesg, "[That command is RESTRICTED]");
        EXPECT_EQ(fake().input_pos, 0u);
    }
    EXPECT_FALSE(exists("ran"));
}

TEST_F(Shell, EmptyOrAbortedAnswerRunsNothing) {
    for (auto cmd : {spawn, execprg, pipecmd, filter}) {
        EXPECT_EQ(answering(cmd, {"^M"}), FALSE);
        EXPECT_EQ(answering(cmd, {"touch ran", "^G"}), ABORT);
    }
    EXPECT_FALSE(exists("ran"));
    EXPECT_EQ(windows(), 1);
}

TEST_F(Shell, SuspensionReopensTheTerminalAndRedrawsEverything) {
    // With the stop signal ignored the process goes straight on, as if
    // resumed at once.
    struct sigaction ign = {}, old = {};
    ign.sa_handler = SIG_IGN;
    sigaction(SIGTSTP, &ign, &old);
    curwp->w_flag = 0;
    sgarbf = FALSE;
    fake().opened = false;
    EXPECT_EQ(bktoshell(FALSE, 1), FALSE);
    sigaction(SIGTSTP, &old, nullptr);
    EXPECT_TRUE(fake().opened);
    EXPECT_EQ(curwp->w_flag, WIN_HARD);
    EXPECT_TRUE(sgarbf);
}

}  // namespace
