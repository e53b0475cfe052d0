// Unsaved work outlives the editor: every signal that ends it, and the
// loss of its terminal, leave the changed buffers in recovery files and the
// terminal and the lock directory as they were; the next run says so. The
// signals that do not end it (an outside interrupt, a stop) leave it usable.
#include <dirent.h>
#include <signal.h>
#include <unistd.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "session.h"

using namespace norvik_test;

namespace {

mode_t mode_of(const std::string &p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The editor on a.txt ("old"), with "new " typed in front.
::testing::AssertionResult start_and_type(Session &s) {
    s.write_file("a.txt", "old\n");
    s.options.args = {"a.txt"};
    ::testing::AssertionResult started = s.start();
    if (!started) return started;
    if (auto r = s.wait_for_text("old"); !r) return r;
    s.send("new ");
    return s.wait_for_text("new old");
}

TEST(Recovery, EverySignalThatEndsTheEditorKeepsTheWork) {
    const struct {
        const char *what;
        int sig;          // 0: the terminal window is closed
        int dies_of = 0;  // a fault: the editor dies of it, after saving
    } cases[] = {
        {"SIGHUP", SIGHUP},   {"SIGTERM", SIGTERM}, {"SIGQUIT", SIGQUIT},
        {"SIGXFSZ", SIGXFSZ}, {"window closed", 0}, {"SIGSEGV", SIGSEGV, SIGSEGV},
        {"SIGABRT", SIGABRT, SIGABRT},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        // An earlier recovery file is never replaced: the next number is taken.
        s.write_file("a.txt.save", "earlier\n");
        ASSERT_TRUE(start_and_type(s));
        ASSERT_TRUE(path_exists(s.path("_xlk/a.txt")));
        if (c.sig != 0)
            s.signal(c.sig);
        else
            s.hangup();
        ExitStatus st = s.wait_exit();
        ASSERT_TRUE(st.ended) << st;
        if (c.dies_of != 0) {
            EXPECT_EQ(st.signal, c.dies_of) << st;
        } else {
            EXPECT_EQ(st.code, 1) << st;
        }
        EXPECT_EQ(s.read_file("a.txt.save1"), "new old\n");
        EXPECT_EQ(mode_of(s.path("a.txt.save1")), 0600u);
        EXPECT_EQ(s.read_file("a.txt.save"), "earlier\n");
        EXPECT_EQ(s.read_file("a.txt"), "old\n");
        EXPECT_FALSE(path_exists(s.path("_xlk"))) << "the lock is released";
        if (c.sig != 0) {
            EXPECT_TRUE(same_settings(s.tty_settings(), s.initial_settings()));
        }
    }
}

TEST(Recovery, UnnamedAndEncipheredBuffersAndTheNextStart) {
    Session s;
    s.options.args = {"-kopen sesame", "a.txt"};  // a new file
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.wait_for_text("[New file]"));
    s.send("new old");
    ASSERT_TRUE(s.wait_for_text("new old"));
    s.send("\x18" "b" "scratch" "\r");  // ^XB: a buffer without a file
    ASSERT_TRUE(s.wait_for_text("scratch"));
    s.send("typed here");
    ASSERT_TRUE(s.wait_for_text("typed here"));
    s.signal(SIGHUP);
    ASSERT_EQ(s.wait_exit().code, 1);
    EXPECT_EQ(s.read_file(s.home() + "/scratch.save"), "typed here\n");
    // Enciphered as a save would have written it: the same length, not the text.
    std::string secret = s.read_file("a.txt.save");
    EXPECT_EQ(secret.size(), std::string("new old\n").size()) << secret;
    EXPECT_EQ(secret.find("new"), std::string::npos);

    // The next run on the file says that newer work waits, and touches nothing.
    Session next;
    next.write_file("a.txt", "x\n");
    struct timespec old_time[2] = {{1, 0}, {1, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, next.path("a.txt").c_str(), old_time, 0), 0);
    std::rename(s.path("a.txt.save").c_str(), next.path("a.txt.save").c_str());
    next.options.args = {"a.txt", "-kopen sesame", "a.txt.save"};
    ASSERT_TRUE(next.start());
    EXPECT_TRUE(next.wait_for_text(next.rows() - 1, "[Newer recovery file: a.txt.save]"));
    // Read back with the key, the recovery file holds the typed text.
    next.send("\x18" "b" "a.txt.save\r");
    EXPECT_TRUE(next.wait_for_text("new old"));
    next.send("\x18\x03");
    EXPECT_EQ(next.wait_exit().code, 0);
    EXPECT_EQ(next.read_file("a.txt"), "x\n");
}

TEST(Recovery, InterruptAndStopFromOutsideLeaveTheEditorUsable) {
    Session s;
    ASSERT_TRUE(start_and_type(s));
    s.signal(SIGINT);
    EXPECT_TRUE(s.wait_for_text(s.rows() - 1, "[Aborted]"));
    ASSERT_TRUE(s.running());

    // A stop from outside gives the terminal back first (here the stop
    // itself is discarded: the test's process group has no shell to
    // return to); on resuming, and on any continue, raw mode and the whole
    // screen come back.
    for (int sig : {SIGTSTP, SIGCONT}) {
        SCOPED_TRACE(sig == SIGTSTP ? "SIGTSTP" : "SIGCONT");
        s.clear_received();
        s.signal(sig);
        EXPECT_TRUE(s.wait_until([&] { return s.received().find("\x1b[H\x1b[2J") != std::string::npos &&
                                              s.received().find("new old") != std::string::npos; },
                                 "a full redraw"));
        if (sig == SIGTSTP) {
            EXPECT_LT(s.received().find("\x1b[?1l\x1b>"), s.received().find("\x1b[2J")) << "keypad off first";
        }
        EXPECT_FALSE(same_settings(s.tty_settings(), s.initial_settings())) << "raw mode again";
    }
    s.send("x");
    EXPECT_TRUE(s.wait_for_text("new xold"));
    s.signal(SIGPIPE);  // not the end either
    s.send("\x18\x03" "y");
    EXPECT_EQ(s.wait_exit().code, 0);
}

}  // namespace

namespace {

TEST(Recovery, AFileSizeLimitDuringASaveOnlyFailsTheSave) {
    Session s;
    std::string big(100000, 'x');
    s.write_file("big.txt", big + "\n");
    s.options.args = {"big.txt"};
    // The limit is inherited by the editor: files may not grow past 64 KB.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    small.rlim_cur = 65536;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool started = s.start();
    setrlimit(RLIMIT_FSIZE, &old);
    ASSERT_TRUE(started);
    ASSERT_TRUE(s.wait_for_text("[Read 1 line]"));
    s.send("y\x18\x13");  // type, ^X^S
    EXPECT_TRUE(s.wait_for_text(s.rows() - 1, "Write I/O error: File too large, file unchanged"));
    EXPECT_TRUE(s.running());
    EXPECT_EQ(s.read_file("big.txt"), big + "\n");
    s.send("\x18\x03" "y");
    EXPECT_EQ(s.wait_exit().code, 0);
}

// The process whose command line holds `word` as an argument, or 0.
int pid_running(const std::string &word) {
    DIR *d = opendir("/proc");
    if (d == nullptr) return 0;
    int found = 0;
    while (struct dirent *e = readdir(d)) {
        int pid = std::atoi(e->d_name);
        if (pid <= 0) continue;
        std::string cmdline = slurp("/proc/" + std::string(e->d_name) + "/cmdline");
        if (cmdline.find(std::string(1, '\0') + word + std::string(1, '\0')) != std::string::npos) found = pid;
    }
    closedir(d);
    return found;
}

// A stop sent from outside to an editor run by a job-control shell: the
// shell gets a usable terminal, and "fg" brings the editor back redrawn.
TEST(Recovery, StoppedFromOutsideUnderAShellAndResumed) {
    SessionOptions o;
    o.program = "/bin/bash";
    o.args = {"--norc", "--noprofile", "-i"};
    o.env = {{"PS1", "outer$ "}};
    Session s(o);
    const std::string name = "stopped-" + std::to_string(getpid()) + ".txt";
    s.write_file(name, "first line\n");
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.wait_for_text("outer$ "));
    s.send(std::string(norvik_binary()) + " " + name + "\r");
    ASSERT_TRUE(s.wait_for_text(0, "first line"));

    int pid = pid_running(name);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGTSTP), 0);
    ASSERT_TRUE(s.wait_for_text("Stopped"));
    s.send("echo $((6 * 7))X\r");
    ASSERT_TRUE(s.wait_for_text("42X"));

    s.send("fg\r");
    ASSERT_TRUE(s.wait_until([&] { return s.find_row("42X") == -1 && s.row(0) == "first line"; },
                             "the whole screen redrawn"));
    s.send("Z");
    ASSERT_TRUE(s.wait_for_text(0, "Zfirst line"));
    s.send("\x18\x03" "y");
    ASSERT_TRUE(s.wait_for_text("outer$ "));
    s.send("exit\r");
    EXPECT_TRUE(s.wait_exit().ended);
}

}  // namespace
