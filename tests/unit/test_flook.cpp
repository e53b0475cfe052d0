// The search for startup, command and help files, and the running of the
// file found.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/limits.h"
#include "command/bind.h"
#include "fake_terminal.h"
#include "text_helpers.h"
#include "macro/exec.h"
#include "prompt/prompt.h"
#include "text/buffer.h"

using namespace norvik;

namespace {

// The files that ran since the last call: each file made by touch() stores
// its own path as the procedure [ran] when it is run.
std::vector<std::string> take_ran() {
    std::vector<std::string> lines;
    BUFFER *bp = bfind("[ran]", FALSE, 0);
    if (bp == nullptr) return lines;
    for (LINE *lp = lforw(bp->b_linep); lp != bp->b_linep; lp = lforw(lp))
        lines.emplace_back(reinterpret_cast<const char *>(lp->l_text), llength(lp));
    bclear(bp);
    return lines;
}

bool exists(const std::string &p) { return access(p.c_str(), R_OK) == 0; }

// A scratch tree with a home, a working directory and PATH directories;
// HOME, PATH and the working directory are restored afterwards.
class Flook : public norvik_test::EditorTest {
protected:
    // The working directory is root/work.
    norvik_test::ScratchDir scratch{"flook", true};
    const std::string root = scratch.dir();
    const std::string home = root + "/home", cwd = root + "/work", p1 = root + "/p1", p2 = root + "/p2";
    norvik_test::ScopedEnv home_env{"HOME", home.c_str()};
    norvik_test::ScopedEnv path_env{"PATH", (p1 + ":" + p2).c_str()};

    void SetUp() override {
        for (const std::string &d : {home, cwd, p1, p2, cwd + "/rel"}) ASSERT_EQ(mkdir(d.c_str(), 0755), 0);
        ASSERT_EQ(chdir(cwd.c_str()), 0);
        EditorTest::SetUp();
    }
    void touch(const std::string &path, const std::string &text = "") {
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << path;
        std::string script = text.empty() ? "store-procedure ran\n" + path + "\n!endm\n" : text;
        ASSERT_EQ(write(fd, script.data(), script.size()), (ssize_t)script.size());
        close(fd);
    }
    static std::string found(const char *name, int hflag) {
        const char *p = flook(name, hflag);
        return p == nullptr ? "(none)" : p;
    }
};

}  // namespace

TEST_F(Flook, SearchOrder) {
    touch(home + "/f.cmd");
    touch(cwd + "/f.cmd");
    touch(p1 + "/f.cmd");
    touch(p2 + "/f.cmd");
    touch(p2 + "/g.cmd");
    EXPECT_EQ(found("f.cmd", TRUE), home + "/f.cmd");
    EXPECT_EQ(found("f.cmd", FALSE), "f.cmd");  // the name itself, in the current directory
    EXPECT_EQ(found("g.cmd", TRUE), p2 + "/g.cmd");
    unlink((cwd + "/f.cmd").c_str());
    EXPECT_EQ(found("f.cmd", FALSE), p1 + "/f.cmd");

    // PATH parts ending in "/" get no second one; empty parts are the
    // current directory.
    setenv("PATH", (":" + p2 + "/").c_str(), 1);
    EXPECT_EQ(found("g.cmd", FALSE), p2 + "/g.cmd");
    touch(cwd + "/h.cmd");
    EXPECT_EQ(found("h.cmd", FALSE), "h.cmd");
    unsetenv("PATH");
    EXPECT_EQ(found("g.cmd", FALSE), "(none)");
    unsetenv("HOME");
    EXPECT_EQ(found("f.cmd", TRUE), "(none)");
}

// A directory of that name is passed over.
TEST_F(Flook, DirectoriesAreNoCandidates) {
    ASSERT_EQ(mkdir((home + "/d.cmd").c_str(), 0755), 0);
    touch(p1 + "/d.cmd");
    EXPECT_EQ(found("d.cmd", TRUE), p1 + "/d.cmd");
}

TEST_F(Flook, NameWithADirectoryIsTakenAsIs) {
    ASSERT_EQ(mkdir((home + "/sub").c_str(), 0755), 0);
    touch(home + "/sub/f.cmd");
    touch(p1 + "/f.cmd");
    EXPECT_EQ(found("sub/f.cmd", TRUE), "(none)");
    touch(cwd + "/rel/f.cmd");
    EXPECT_EQ(found("rel/f.cmd", TRUE), "rel/f.cmd");
    std::string abs = p1 + "/f.cmd";
    EXPECT_EQ(found(abs.c_str(), TRUE), abs);
}

// A home directory or PATH part too long to combine with the name is
// skipped; one that just fits is used.
TEST_F(Flook, LongCandidatesAreSkipped) {
    const std::string name = "f.cmd";
    int room = NFILEN - 1 - (int)name.size() - 1 - (int)root.size() - 1;
    std::string fits = root + "/" + std::string(room, 'h');  // + "/" + name = 255
    std::string longer = root + "/" + std::string(room + 1, 'k');
    ASSERT_EQ(mkdir(fits.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(longer.c_str(), 0755), 0);
    touch(fits + "/" + name);
    touch(longer + "/" + name);
    touch(p2 + "/" + name);

    setenv("HOME", fits.c_str(), 1);
    EXPECT_EQ(found(name.c_str(), TRUE), fits + "/" + name);
    setenv("HOME", longer.c_str(), 1);
    EXPECT_EQ(found(name.c_str(), TRUE), p2 + "/" + name);
    setenv("PATH", (longer + ":" + std::string(600, 'z') + ":" + p2).c_str(), 1);
    EXPECT_EQ(found(name.c_str(), FALSE), p2 + "/" + name);
}

TEST_F(Flook, HelpFileFromTheDataDirectories) {
    touch(home + "/vedra.hlp");  // the home directory is not searched for help
    for (const char *dir : {"/usr/local/", "/usr/lib/", NORVIK_DATADIR})
        if (exists(std::string(dir) + "vedra.hlp")) GTEST_SKIP() << "an installed help file in " << dir;
    std::string built = std::string(NORVIK_BUILD_DATADIR) + "vedra.hlp";
    ASSERT_TRUE(exists(built)) << built;
    EXPECT_EQ(found("vedra.hlp", FALSE), built);
    EXPECT_EQ(std::string(pathname[1]), "vedra.hlp");
}

// The default startup file is not taken from a directory the editor merely
// happens to start in; named command files are.
TEST_F(Flook, StartupFileSkipsTheWorkingDirectory) {
    touch(cwd + "/.vedrarc");
    touch(cwd + "/rel/.vedrarc");
    setenv("PATH", (std::string(".:") + ":rel:" + p1).c_str(), 1);
    EXPECT_EQ(startup(""), TRUE);
    EXPECT_EQ(take_ran(), std::vector<std::string>{});

    touch(p1 + "/.vedrarc");
    EXPECT_EQ(startup(""), TRUE);
    EXPECT_EQ(take_ran(), std::vector<std::string>{p1 + "/.vedrarc"});

    // Started in the home directory, its own file counts.
    setenv("HOME", cwd.c_str(), 1);
    EXPECT_EQ(startup(""), TRUE);
    EXPECT_EQ(take_ran(), std::vector<std::string>{cwd + "/.vedrarc"});

    setenv("HOME", home.c_str(), 1);
    touch(home + "/.vedrarc");
    EXPECT_EQ(startup(""), TRUE);
    EXPECT_EQ(take_ran(), std::vector<std::string>{home + "/.vedrarc"});
}

TEST_F(Flook, StartupNamesAndStatus) {
    touch(cwd + "/foo.cmd");
    touch(cwd + "/foo.rc");
    touch(cwd + "/x.cmd");
    touch(p1 + "/x.cmd");
    struct Case {
        std::string arg;
        std::vector<std::string> ran;
    } cases[] = {
        {"foo", {cwd + "/foo.cmd"}},
        {"foo.rc", {cwd + "/foo.rc"}},
        {p2 + "/x", {}},  // only that path: no x.cmd there
        {p1 + "/x", {p1 + "/x.cmd"}},
        {"missing", {}},
        {std::string(300, 'a'), {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(startup(c.arg.c_str()), TRUE) << c.arg;
        EXPECT_EQ(take_ran(), c.ran) << c.arg;
    }
    // The file's status is the result.
    touch(cwd + "/foo.cmd", "no-such-command\n");
    EXPECT_EQ(startup("foo"), FALSE);
}
