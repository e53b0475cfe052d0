// Lock files: where they go, what they hold, locks of other editors (live,
// dead, elsewhere), the override question, release at exit, the errors,
// and files planted where a lock belongs.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "command/loop.h"
#include "display/message.h"
#include "fake_terminal.h"
#include "text_helpers.h"
#include "files/file.h"
#include "files/lock.h"
#include "text/buffer.h"
#include "text/line.h"

using namespace norvik;
using norvik_test::fake;

namespace {

std::string this_host() {
    char buf[300] = {};
    gethostname(buf, sizeof buf - 1);
    return buf;
}

// A process id that no process has now: a child that has been reaped.
int dead_pid() {
    pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return (int)pid;
}

class Locks : public norvik_test::EditorTest {
protected:
    norvik_test::ScratchDir scratch{"lock", true};  // the working directory, tests may leave it
    const std::string &dir = scratch.dir();

    // USER and HOST as they were, for the tests that change them.
    std::vector<std::pair<const char *, std::string>> saved_env;

    void SetUp() override {
        for (const char *name : {"USER", "HOST"})
            if (const char *v = std::getenv(name)) saved_env.emplace_back(name, v);
        EditorTest::SetUp();
    }
    void TearDown() override {
        unsetenv("USER");
        unsetenv("HOST");
        for (const auto &[name, value] : saved_env) setenv(name, value.c_str(), 1);
        lock_reset();
        EditorTest::TearDown();
    }

    std::string path(const std::string &name) const { return scratch.path(name); }
    void put(const std::string &name, const std::string &bytes) const { scratch.put(name, bytes); }
    std::string get(const std::string &name) const { return scratch.get(name); }
    std::vector<std::string> lines(const std::string &name) const {
        std::vector<std::string> out;
        std::istringstream in(get(name));
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    bool exists(const std::string &name) const {
        struct stat st;
        return lstat(path(name).c_str(), &st) == 0;
    }
    // A lock file as another editor would leave it.
    void plant_lock(const std::string &base, int pid, const std::string &user, const std::string &host) {
        mkdir(path("_xlk").c_str(), 0777);
        put("_xlk/" + base, std::to_string(pid) + "\n" + user + "\n" + host + "\nMon Jan  5 10:00:00 2026\n");
    }
    // The answer to the override question comes from the keyboard.
    int check_answering(const std::string &name, const std::string &answer) {
        fake().keys({answer});
        return lockchk(name.c_str());
    }
};

TEST_F(Locks, LockFileBesideTheFileHoldsTheFourLines) {
    put("a.c", "text\n");
    setenv("USER", "edith", 1);
    setenv("HOST", "build-7", 1);
    ASSERT_EQ(lockchk(path("a.c").c_str()), TRUE);
    EXPECT_EQ(lock_count(), 1);
    std::regex format(std::to_string(getpid()) +
                      "\nedith\nbuild-7\n(Sun|Mon|Tue|Wed|Thu|Fri|Sat) [A-Z][a-z]{2} [ 1-3][0-9] "
                      "[0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}\n");
    EXPECT_TRUE(std::regex_match(get("_xlk/a.c"), format)) << get("_xlk/a.c");

    // Without USER and HOST: the placeholder and the system's host name.
    put("b.c", "");
    unsetenv("USER");
    unsetenv("HOST");
    ASSERT_EQ(lockchk(path("b.c").c_str()), TRUE);
    std::vector<std::string> got = lines("_xlk/b.c");
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[1], "<unknown>");
    EXPECT_EQ(got[2], this_host());
    EXPECT_EQ(lock_count(), 2);
}

TEST_F(Locks, BareNameLocksInTheCurrentDirectory) {
    ASSERT_EQ(chdir(dir.c_str()), 0);
    put("main.c", "");
    ASSERT_EQ(lockchk("main.c"), TRUE);
    EXPECT_TRUE(exists("_xlk/main.c"));
    // A colon is part of the name, not a drive.
    ASSERT_EQ(lockchk("a:b.c"), TRUE);
    EXPECT_TRUE(exists("_xlk/a:b.c"));
    EXPECT_EQ(lockrel(), TRUE);
    EXPECT_FALSE(exists("_xlk"));
}

TEST_F(Locks, OneLockPerNameInTheTable) {
    put("f", "");
    const std::string name = path("f");
    ASSERT_EQ(lockchk(name.c_str()), TRUE);
    // The same text again: found in the table, nothing asked.
    fake().take_output();
    ASSERT_EQ(lockchk(name.c_str()), TRUE);
    EXPECT_EQ(fake().output.find("overide"), std::string::npos);
    EXPECT_EQ(lock_count(), 1);

    // Another spelling of the same file meets this editor's own lock.
    const std::string other = dir + "/./f";
    EXPECT_EQ(check_answering(other, "n"), ABORT);
    std::string asked = "File in use by ";
    EXPECT_EQ(std::string(lastmesg).rfind(asked, 0), 0u) << lastmesg;
    EXPECT_NE(std::string(lastmesg).find(", overide? [y/n]? "), std::string::npos) << lastmesg;
    // Yes reads the file without a lock of its own.
    EXPECT_EQ(check_answering(other, "y"), TRUE);
    EXPECT_EQ(lock_count(), 1);
}

TEST_F(Locks, OtherEditorsLocks) {
    const struct {
        const char *what;
        bool dead;
        bool same_host;
        bool asked;
    } cases[] = {
        {"dead holder on this host: replaced silently", true, true, false},
        {"live holder on this host", false, true, true},
        {"holder on another host, whatever its id", true, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        lock_reset();
        put("g", "");
        int pid = c.dead ? dead_pid() : (int)getppid();
        plant_lock("g", pid, "LOCKSMITH", c.same_host ? this_host() : "far.away");
        fake().take_output();
        int status = check_answering(path("g"), "n");
        if (c.asked) {
            // A user name that looks like an error is still a holder.
            EXPECT_EQ(status, ABORT);
            std::string expect = "File in use by LOCKSMITH@" + std::string(c.same_host ? this_host() : "far.away") +
                                 " at Mon Jan  5 10:00:00 2026, overide? [y/n]? ";
            EXPECT_EQ(std::string(lastmesg), expect.substr(0, NSTRING - 1));
            EXPECT_EQ(lines("_xlk/g")[0], std::to_string(pid));
            EXPECT_EQ(lock_count(), 0);
        } else {
            EXPECT_EQ(status, TRUE);
            EXPECT_EQ(lines("_xlk/g")[0], std::to_string(getpid()));
            EXPECT_EQ(lock_count(), 1);
        }
        fake().input.clear();
        fake().input_pos = 0;
    }
}

TEST_F(Locks, ReleaseRemovesFilesAndTheEmptiedDirectory) {
    put("a", "");
    put("b", "");
    ASSERT_EQ(lockchk(path("a").c_str()), TRUE);
    ASSERT_EQ(lockchk(path("b").c_str()), TRUE);
    plant_lock("c", (int)getppid(), "u", "far.away");
    ASSERT_EQ(lockrel(), TRUE);
    EXPECT_EQ(lock_count(), 0);
    EXPECT_FALSE(exists("_xlk/a"));
    EXPECT_FALSE(exists("_xlk/b"));
    EXPECT_TRUE(exists("_xlk/c"));  // not ours: it stays, and so does the directory

    ASSERT_EQ(std::remove(path("_xlk/c").c_str()), 0);
    ASSERT_EQ(lockchk(path("a").c_str()), TRUE);
    ASSERT_EQ(lockrel(), TRUE);
    EXPECT_FALSE(exists("_xlk"));
}

TEST_F(Locks, ReleaseFailureIsReportedAndTheTableStillEmptied) {
    put("a", "");
    put("b", "");
    ASSERT_EQ(lockchk(path("a").c_str()), TRUE);
    ASSERT_EQ(lockchk(path("b").c_str()), TRUE);
    ASSERT_EQ(std::remove(path("_xlk/a").c_str()), 0);
    EXPECT_EQ(lockrel(), FALSE);
    EXPECT_STREQ(lastmesg, "could not remove lock file - No such file or directory");
    EXPECT_EQ(lock_count(), 0);
    EXPECT_FALSE(exists("_xlk"));
}

TEST_F(Locks, ErrorsAbortWithTheReason) {
    put("plain", "");
    mkdir(path("ro").c_str(), 0755);
    put("ro/_xlk", "a file where the directory goes");
    const struct {
        std::string name;
        const char *message;
    } cases[] = {
        {path("nodir/f"), "LOCK ERROR -- Path not found - No such file or directory"},
        {path("plain/f"), "LOCK ERROR -- Illegal Path - Not a directory"},
        {path("ro/f"), "LOCK ERROR -- Can not open lock file - Not a directory"},
        {path(std::string(300, 'n')), "LOCK ERROR -- File name too long - File name too long"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(lockchk(c.name.c_str()), ABORT) << c.name;
        EXPECT_STREQ(lastmesg, c.message) << c.name;
    }
    EXPECT_EQ(lock_count(), 0);
}

TEST_F(Locks, PlantedLinksAreNeverFollowed) {
    put("f", "");
    mkdir(path("_xlk").c_str(), 0777);
    // A dangling link as the lock file: creating through it would make
    // the victim file.
    ASSERT_EQ(symlink(path("victim").c_str(), path("_xlk/f").c_str()), 0);
    EXPECT_EQ(lockchk(path("f").c_str()), ABORT);
    EXPECT_STREQ(lastmesg, "LOCK ERROR -- Can not read lock file - Too many levels of symbolic links");
    EXPECT_FALSE(exists("victim"));

    // A link as the lock directory.
    mkdir(path("sub").c_str(), 0755);
    mkdir(path("elsewhere").c_str(), 0755);
    put("sub/g", "");
    ASSERT_EQ(symlink(path("elsewhere").c_str(), path("sub/_xlk").c_str()), 0);
    EXPECT_EQ(lockchk(path("sub/g").c_str()), ABORT);
    EXPECT_STREQ(lastmesg, "LOCK ERROR -- Can not open lock file - Too many levels of symbolic links");
    EXPECT_FALSE(exists("elsewhere/g"));

    // A FIFO as the lock file is refused without waiting for a writer.
    put("h", "");
    ASSERT_EQ(mkfifo(path("_xlk/h").c_str(), 0644), 0);
    EXPECT_EQ(lockchk(path("h").c_str()), ABORT);
    EXPECT_STREQ(lastmesg, "LOCK ERROR -- Can not read lock file - Invalid argument");
    EXPECT_EQ(lock_count(), 0);
}

TEST_F(Locks, TableHoldsAtMost256) {
    for (int i = 0; i < NLOCKS; ++i) ASSERT_EQ(lockchk(path("f" + std::to_string(i)).c_str()), TRUE) << i;
    EXPECT_EQ(lockchk(path("one-more").c_str()), ABORT);
    EXPECT_STREQ(lastmesg, "LOCK ERROR: Lock table full");
    EXPECT_FALSE(exists("_xlk/one-more"));
    // A name already held is still fine.
    EXPECT_EQ(lockchk(path("f7").c_str()), TRUE);
    EXPECT_EQ(lockrel(), TRUE);
    EXPECT_FALSE(exists("_xlk"));
}

// The file commands take locks through the read path, and leaving
// releases them.
TEST_F(Locks, FindFileLocksViewFileDoesNotAndExitReleases) {
    put("doc", "words\n");
    put("seen", "more\n");
    fake().keys({"^X^F", path("doc"), "^M", "^X^V", path("seen"), "^M"});
    norvik_test::run_editor();
    EXPECT_TRUE(exists("_xlk/doc"));
    EXPECT_FALSE(exists("_xlk/seen"));
    EXPECT_EQ(lock_count(), 1);

    loop_state.eexitflag = FALSE;
    fake().keys({"^X^C"});
    EXPECT_EQ(norvik_test::run_editor(), 0);
    EXPECT_FALSE(exists("_xlk"));
}

TEST_F(Locks, RefusedOverrideLeavesTheBufferEmpty) {
    put("doc", "words\n");
    plant_lock("doc", (int)getppid(), "someone", "far.away");
    fake().keys({"^X^F", path("doc"), "^M", "n"});
    norvik_test::run_editor();
    EXPECT_STREQ(curbp->b_bname, "doc");
    EXPECT_EQ(lforw(curbp->b_linep), curbp->b_linep);  // nothing read
    EXPECT_EQ(lock_count(), 0);

    loop_state.eexitflag = FALSE;
    fake().keys({"^X^R", path("doc"), "^M", "y"});
    norvik_test::run_editor();
    ASSERT_NE(lforw(curbp->b_linep), curbp->b_linep);
    EXPECT_EQ(std::string((const char *)lforw(curbp->b_linep)->l_text, 5), "words");
    EXPECT_EQ(lock_count(), 0);  // read, but the other editor's lock is left alone
    EXPECT_NE(get("_xlk/doc").find("someone"), std::string::npos);
}

}  // namespace
