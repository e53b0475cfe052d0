// Shell commands at a real terminal: the terminal handed back in its
// ordinary modes while a command runs and taken over again after it,
// the pause under a command's output, an interactive shell, filters and
// piped output on the screen, suspension under a job-control shell, and
// lock files between two editors.
#include <regex>
#include <string>

#include "session.h"

using namespace norvik_test;

namespace {

// Rows count from 0, so this is the last of 24; the mode line sits just above it on row 22.
constexpr int MSG = 23;
const std::string CTRL_X = "\x18";
// Built from CTRL_X, so it has to stay below it: the two strings are initialised in the order they
// are defined.
const std::string EXIT = CTRL_X + "\x03";

::testing::AssertionResult start_on(Session &s, const std::string &file, const std::string &first_line) {
    // Replaces any arguments set before. The file must already be written when this is called,
    // since the wait below expects its first line on row 0.
    s.options.args = {file};
    ::testing::AssertionResult started = s.start();
    if (!started) return started;
    return s.wait_for_text(0, first_line);
}

// Whole words only, split at blanks: stty prints a mode that is off as "-echo", which must not
// count as "echo". The word goes into the pattern unescaped, so it may not hold regex characters.
bool has_word(const std::string &text, const std::string &word) {
    return std::regex_search(text, std::regex("(^|\\s)" + word + "(\\s|$)"));
}

bool raw(const termios &t) { return !(t.c_lflag & ICANON) && !(t.c_lflag & ECHO) && !(t.c_lflag & ISIG); }

// For sessions whose buffers are unchanged. After an edit the tests send EXIT and "y" themselves.
void quit(Session &s) {
    s.send(EXIT);
    ExitStatus st = s.wait_exit();
    EXPECT_TRUE(st.ended && st.code == 0) << st << "\n" << s.dump();
}

TEST(ScreenShell, CommandRunsInOrdinaryModesAndItsOutputWaitsForAKey) {
    Session s;
    s.write_file("a.txt", "first line\n");
    ASSERT_TRUE(start_on(s, "a.txt", "first line"));
    // The modes go to a file, where the screen's width cannot break them up; only the echoed word
    // is left to show on the terminal.
    s.send(CTRL_X + "!stty -a > modes.txt; echo visible-output\r");
    ASSERT_TRUE(s.wait_for_text(MSG, "[End]"));
    ASSERT_TRUE(s.wait_for_text("visible-output"));
    std::string modes = s.read_file("modes.txt");
    for (const char *word : {"icanon", "echo", "isig", "icrnl"}) EXPECT_TRUE(has_word(modes, word)) << word << ":\n" << modes;
    EXPECT_TRUE(raw(s.tty_settings()));  // taken over again for the pause

    // The key that ends the pause is not inserted; everything is redrawn.
    s.send("Z");
    ASSERT_TRUE(s.wait_until([&] { return s.find_row("visible-output") == -1; }, "the output gone"));
    ASSERT_TRUE(s.wait_for_text(0, "first line"));
    // The wait above accepts the text anywhere in the row, so "Zfirst line" would pass it; the
    // exact comparison is what shows that Z was not inserted.
    EXPECT_EQ(s.row(0), "first line");
    EXPECT_NE(s.row(22).find("File: a.txt"), std::string::npos) << s.dump();
    quit(s);
    EXPECT_TRUE(same_settings(s.tty_settings(), s.initial_settings()));
}

TEST(ScreenShell, InteractiveShellGetsACookedTerminal) {
    Session s;
    // A fixed shell and prompt give the test a known text to wait for.
    s.options.env = {{"SHELL", "/bin/sh"}, {"PS1", "inner$ "}};
    s.write_file("a.txt", "first line\n");
    ASSERT_TRUE(start_on(s, "a.txt", "first line"));
    s.send(CTRL_X + "c");
    ASSERT_TRUE(s.wait_for_text("inner$ "));
    // Echo and line editing are the terminal's own again.
    s.send("echo $((6 * 7))X\r");
    // The echoed command line holds "$((6 * 7))X", so "42X" can only come from the shell having
    // run it.
    ASSERT_TRUE(s.wait_for_text("42X"));
    s.send("exit\r");
    ASSERT_TRUE(s.wait_until([&] { return s.find_row("inner$") == -1 && s.row(0) == "first line"; },
                             "the editor's screen back"));
    s.send("Q");
    ASSERT_TRUE(s.wait_for_text(0, "Qfirst line"));
    EXPECT_TRUE(raw(s.tty_settings()));
    // The inserted Q changed the buffer, so the exit keys are followed by a "y".
    s.send(EXIT + "y");
    EXPECT_TRUE(s.wait_exit().ended);
}

TEST(ScreenShell, FilterAndPipeOnTheScreen) {
    Session s;
    s.write_file("list", "pear\napple\nfig\n");
    ASSERT_TRUE(start_on(s, "list", "pear"));
    s.send(CTRL_X + "#sort\r");
    // Sorting turns pear, apple, fig into apple, fig, pear, so a new first row shows that the
    // filter's output has replaced the text.
    ASSERT_TRUE(s.wait_for_text(0, "apple"));
    EXPECT_EQ(s.row(1), "fig");
    EXPECT_EQ(s.row(2), "pear");
    EXPECT_NE(s.row(22).find("=*=="), std::string::npos) << s.dump();  // changed

    // A failing filter says so after the redraw, and the text stays.
    s.send(CTRL_X + "#exit 1\r");
    ASSERT_TRUE(s.wait_for_text(MSG, "[Execution failed]"));
    EXPECT_EQ(s.row(0), "apple");

    // So does one stopped by the abort key while it hangs.
    s.send(CTRL_X + "#exec sleep 30\r");
    // Waiting for the hint makes sure ^G reaches a running filter and not the prompt that took the
    // command.
    ASSERT_TRUE(s.wait_for_text(MSG, "^G stops"));
    s.send("\x07");
    ASSERT_TRUE(s.wait_for_text(MSG, "[Aborted]"));
    EXPECT_EQ(s.row(0), "apple");

    s.send(CTRL_X + "@echo piped-text\r");
    ASSERT_TRUE(s.wait_for_text(0, "piped-text"));
    // The row of the new window's mode line is looked up by its mode, so the test does not depend
    // on how the screen is split.
    int mode = s.find_row("(VIEW)");
    ASSERT_NE(mode, -1) << s.dump();
    EXPECT_NE(s.row(mode).find("== command == File: command =="), std::string::npos) << s.dump();
    EXPECT_NE(s.find_row("apple"), -1) << s.dump();
    // The mode line names a file "command", yet neither it nor the filter's work files may be left
    // behind in the directory.
    EXPECT_FALSE(s.file_exists("command"));
    EXPECT_FALSE(s.file_exists("fltinp"));
    EXPECT_FALSE(s.file_exists("fltout"));
    s.send(EXIT + "y");
    EXPECT_TRUE(s.wait_exit().ended);
}

TEST(ScreenShell, SuspendedUnderAJobControlShellAndResumed) {
    SessionOptions o;
    // Suspending needs a parent shell with job control, so the session runs an interactive bash
    // and the editor is started from its prompt. Skipping the start-up files keeps PS1 as set
    // here.
    o.program = "/bin/bash";
    o.args = {"--norc", "--noprofile", "-i"};
    o.env = {{"PS1", "outer$ "}};
    Session s(o);
    s.write_file("a.txt", "first line\n");
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.wait_for_text("outer$ "));
    s.send(std::string(norvik_binary()) + " a.txt\r");
    ASSERT_TRUE(s.wait_for_text(0, "first line"));

    s.send("\x1bs");  // M-S
    ASSERT_TRUE(s.wait_for_text("Stopped"));
    s.send("echo $((6 * 7))X\r");
    ASSERT_TRUE(s.wait_for_text("42X"));

    s.send("fg\r");
    // "42X" was printed by the shell while the editor was stopped; it must be gone, or the redraw
    // covered only part of the screen.
    ASSERT_TRUE(s.wait_until([&] { return s.find_row("42X") == -1 && s.row(0) == "first line"; },
                             "the whole screen redrawn"));
    EXPECT_NE(s.row(22).find("File: a.txt"), std::string::npos) << s.dump();
    s.send("Z");
    ASSERT_TRUE(s.wait_for_text(0, "Zfirst line"));
    EXPECT_TRUE(raw(s.tty_settings()));

    s.send(EXIT + "y");
    // Leaving the editor does not end the session, which is bash itself; its prompt has to return
    // before "exit" is typed.
    ASSERT_TRUE(s.wait_for_text("outer$ "));
    s.send("exit\r");
    EXPECT_TRUE(s.wait_exit().ended);
}

TEST(ScreenShell, SecondEditorIsWarnedOfTheLock) {
    Session first;
    first.write_file("shared.txt", "shared text\n");
    ASSERT_TRUE(start_on(first, "shared.txt", "shared text"));
    ASSERT_TRUE(first.file_exists("_xlk/shared.txt"));

    // Each session has a directory of its own, so the second editor needs the path into the first
    // one's.
    const std::string file = first.path("shared.txt");
    // The whole row must match, with a date such as "Mon Jan  5 12:34:56 2024"; the blank allowed
    // in the day covers single digits. The spelling "overide" is the editor's own text and has to
    // stay.
    const std::regex question("^File in use by <unknown>@.+ at [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]{2} "
                              "[0-9:]{8} [0-9]{4}, overide\\? \\[y/n\\]\\?$");
    for (const char *answer : {"n", "y"}) {
        Session second;
        second.options.args = {file};
        ASSERT_TRUE(second.start());
        ASSERT_TRUE(second.wait_until([&] { return std::regex_search(second.row(MSG), question); },
                                      "the override question"));
        second.send(answer);
        if (answer[0] == 'y') {
            ASSERT_TRUE(second.wait_for_text(0, "shared text"));
        } else {
            // Once the question is gone the answer has been handled, so the empty first row means
            // that the file was not read.
            ASSERT_TRUE(second.wait_until([&] { return second.row(MSG).empty(); }, "the question gone"));
            EXPECT_EQ(second.row(0), "") << second.dump();
        }
        quit(second);
        // The lock is the first editor's still.
        EXPECT_TRUE(first.file_exists("_xlk/shared.txt")) << answer;
    }
    quit(first);
    EXPECT_FALSE(first.file_exists("_xlk"));
}

TEST(ScreenShell, LockThatCannotBeRemovedFailsTheExit) {
    Session s;
    s.write_file("a.txt", "text\n");
    ASSERT_TRUE(start_on(s, "a.txt", "text"));
    // Removing the lock file behind the editor's back makes its own removal fail at exit.
    ASSERT_EQ(std::remove(s.path("_xlk/a.txt").c_str()), 0);
    s.send(EXIT);
    ExitStatus st = s.wait_exit();
    EXPECT_TRUE(st.ended && st.code == 1) << st;
    // The message is looked for on any row, and the exit code is 1, but the terminal settings must
    // still be restored.
    EXPECT_NE(s.find_row("could not remove lock file - No such file or directory"), -1) << s.dump();
    EXPECT_TRUE(same_settings(s.tty_settings(), s.initial_settings()));
}

}  // namespace

TEST(ScreenShell, HangUpReleasesTheLocks) {
    Session s;
    s.write_file("a.txt", "text\n");
    ASSERT_TRUE(start_on(s, "a.txt", "text"));
    ASSERT_TRUE(s.file_exists("_xlk/a.txt"));
    // With the terminal gone no key can be sent, so the editor has to clean up by itself: both the
    // lock file and its directory must disappear.
    s.hangup();
    EXPECT_TRUE(s.wait_exit().ended);
    EXPECT_FALSE(s.file_exists("_xlk/a.txt"));
    EXPECT_FALSE(s.file_exists("_xlk"));
}
