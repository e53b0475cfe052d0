// The file commands: reading and inserting into buffers, buffer names
// from file names, finding files, writing and saving safely.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "command/buffer_commands.h"
#include "command/loop.h"
#include "command/shell_commands.h"
#include "display/message.h"
#include "fake_terminal.h"
#include "text_helpers.h"
#include "files/crypt.h"
#include "files/file.h"
#include "files/fileio.h"
#include "macro/exec.h"
#include "text/buffer.h"
#include "text/kill_ring.h"
#include "text/line.h"

using namespace norvik;
using norvik_test::fake;

namespace {

class Files : public norvik_test::EditorTest {
public:
    norvik_test::ScratchDir scratch{"file"};
    const std::string &dir = scratch.dir();

    void TearDown() override {
        clexec = FALSE;
        EditorTest::TearDown();
    }

    std::string path(const std::string &name) { return scratch.path(name); }
    void put(const std::string &name, const std::string &bytes) { scratch.put(name, bytes); }
    std::string get(const std::string &name) { return scratch.get(name); }
    // The files of the directory, without the lock directory that reading
    // for editing makes.
    std::set<std::string> listing() {
        std::set<std::string> names;
        DIR *d = opendir(dir.c_str());
        while (struct dirent *e = readdir(d))
            if (e->d_name[0] != '.' && std::strcmp(e->d_name, "_xlk") != 0) names.insert(e->d_name);
        closedir(d);
        return names;
    }

    // The current buffer's lines joined with "\n".
    static std::string text() { return norvik_test::text_of(curbp); }
    static std::string line_text(LINE *lp) { return std::string((const char *)lp->l_text, llength(lp)); }

    // Fill the current buffer as if typed: "\r" breaks lines.
    static void type_text(const char *s) { ASSERT_EQ(linstr(s), TRUE); }

};

}  // namespace

TEST_F(Files, ReadingSummarisesTheLineCount) {
    const struct {
        const char *bytes;
        const char *summary;
        const char *text;
    } cases[] = {
        {"one\n", "[Read 1 line]", "one"},
        {"", "[Read 0 line]", ""},
        {"a\nb", "[Read 2 lines]", "a\nb"},
        {"x\r\ny\r\n", "[Read 2 lines, CRLF]", "x\ny"},
    };
    for (const auto &c : cases) {
        put("f", c.bytes);
        EXPECT_EQ(readin(path("f").c_str(), TRUE), TRUE) << c.summary;
        EXPECT_STREQ(lastmesg, c.summary);
        EXPECT_EQ(text(), c.text) << c.summary;
        EXPECT_EQ(curwp->w_dotp, lforw(curbp->b_linep));
        EXPECT_EQ(curbp->b_flag & BUF_CHANGED, 0);
    }
    EXPECT_EQ(readin(path("none").c_str(), TRUE), FALSE);
    EXPECT_STREQ(lastmesg, "[New file]");
    EXPECT_EQ(text(), "");
    EXPECT_EQ(path("none"), curbp->b_fname);
}

TEST_F(Files, BufferNamesFromFileNames) {
    const std::string longname(40, 'L');
    const struct {
        std::string file;
        std::string bname;
        int base;  // offset of the base name in the file name
    } cases[] = {
        {"/tmp/a.c", "a.c", 5},
        {"plain", "plain", 0},
        {"x;3", "x", 0},
        {"dir/", "", 4},
        {"/d/" + longname, longname.substr(0, 31), 3},
    };
    for (const auto &c : cases) {
        char bname[NBUFN];
        std::memset(bname, '#', sizeof bname);
        const char *base = makename(bname, c.file.c_str());
        EXPECT_EQ(bname, c.bname) << c.file;
        EXPECT_EQ(base - c.file.c_str(), c.base) << c.file;
    }
}

TEST_F(Files, UniqueBufferNames) {
    const std::string a30(30, 'a'), a31(31, 'a');
    const struct {
        std::vector<std::string> existing;
        std::string name, want;
    } cases[] = {
        {{"foo"}, "foo", "foo0"},
        {{"foo", "foo0"}, "foo", "foo1"},
        {{"foo", "foo0", "foo1", "foo2", "foo3", "foo4", "foo5", "foo6", "foo7", "foo8", "foo9"},
         "foo", "foo90"},
        {{"free"}, "unused", "unused"},
        {{""}, "", "0"},
        // A full name has no room for another digit.
        {{a31}, a31, a30 + "0"},
        {{a31, a30 + "0"}, a31, a30 + "1"},
        {{a30 + "9", a30 + "0"}, a30 + "9", a30 + "1"},
        {{a30 + "5"}, a30 + "5", a30 + "6"},
    };
    for (const auto &c : cases) {
        start();
        for (const std::string &n : c.existing) ASSERT_NE(bfind(n.c_str(), TRUE, 0), nullptr);
        char name[NBUFN];
        std::snprintf(name, sizeof name, "%s", c.name.c_str());
        unqname(name);
        EXPECT_EQ(name, c.want) << c.name;
    }
}

TEST_F(Files, FindingAFileTwiceSwitchesToItsBuffer) {
    put("a.c", "first\n");
    ASSERT_EQ(getfile(path("a.c").c_str(), TRUE), TRUE);
    BUFFER *bp = curbp;
    EXPECT_STREQ(bp->b_bname, "a.c");
    put("a.c", "changed on disk\n");
    swbuffer(bfind("main", FALSE, 0));

    EXPECT_EQ(getfile(path("a.c").c_str(), TRUE), TRUE);
    EXPECT_EQ(curbp, bp);
    EXPECT_STREQ(lastmesg, "[Old buffer]");
    EXPECT_EQ(text(), "first");  // not read again
}

TEST_F(Files, FindingAFileWhoseNameIsTakenMakesAUniqueBuffer) {
    put("a.c", "mine\n");
    BUFFER *other = bfind("a.c", TRUE, 0);
    std::snprintf(other->b_fname, NFILEN, "/elsewhere/a.c");

    clexec = TRUE;  // from a command line: no question
    ASSERT_EQ(getfile(path("a.c").c_str(), TRUE), TRUE);
    EXPECT_STREQ(curbp->b_bname, "a.c0");
    EXPECT_EQ(text(), "mine");
    clexec = FALSE;

    // At the keyboard the proposed name can be replaced.
    put("dup", "x\n");
    bfind("dup", TRUE, 0);
    fake().keys({"n", "e", "w", "^M"});
    ASSERT_EQ(getfile(path("dup").c_str(), TRUE), TRUE);
    EXPECT_STREQ(curbp->b_bname, "new");
    EXPECT_EQ(text(), "x");
}

TEST_F(Files, InsertingPutsWholeLinesBeforeTheCursorLine) {
    put("ins", "one\ntwo\nthree\n");
    for (int yank_at_start : {FALSE, TRUE}) {
        start();
        type_text("top\rmiddle line");
        curwp->w_doto = 3;
        LINE *cursor_line = curwp->w_dotp;
        norvik_test::set_variable("$yankflag", yank_at_start ? "TRUE" : "FALSE");
        run({"^X^I", path("ins"), "^M"});
        EXPECT_EQ(text(), "top\none\ntwo\nthree\nmiddle line");
        EXPECT_EQ(line_text(curwp->w_markp[0]), "one");
        EXPECT_EQ(line_text(curwp->w_dotp), yank_at_start ? "one" : "middle line");
        if (!yank_at_start) {
            EXPECT_EQ(curwp->w_dotp, cursor_line);
        }
        EXPECT_EQ(curwp->w_doto, 0);
        EXPECT_TRUE(curbp->b_flag & BUF_CHANGED);
    }
    EXPECT_EQ(ifile(path("ins").c_str()), TRUE);
    EXPECT_STREQ(lastmesg, "[Inserted 3 lines]");
    EXPECT_EQ(ifile(path("missing").c_str()), FALSE);
    EXPECT_STREQ(lastmesg, "[No such file]");
}

TEST_F(Files, SafeSaveReplacesTheFileAndKeepsItsAttributes) {
    put("keep", "old\n");
    ASSERT_EQ(chmod(path("keep").c_str(), 0640), 0);
    bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(path("keep").c_str(), 1234, 4321), 0);
    }
    struct stat before;
    ASSERT_EQ(stat(path("keep").c_str(), &before), 0);

    ASSERT_EQ(readin(path("keep").c_str(), TRUE), TRUE);
    type_text("new\r");
    ASSERT_EQ(writeout(path("keep").c_str(), "w"), TRUE);
    EXPECT_STREQ(lastmesg, "[Wrote 2 lines]");
    EXPECT_EQ(get("keep"), "new\nold\n");
    EXPECT_EQ(listing(), std::set<std::string>{"keep"});  // no temporary left

    struct stat after;
    ASSERT_EQ(stat(path("keep").c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_NE(after.st_ino, before.st_ino);  // a new file took the name
    if (root) {
        EXPECT_EQ(after.st_uid, 1234u);
        EXPECT_EQ(after.st_gid, 4321u);
    }

    // Without safe save the same file is rewritten in place.
    norvik_test::set_variable("$ssave", "FALSE");
    ASSERT_EQ(writeout(path("keep").c_str(), "w"), TRUE);
    struct stat inplace;
    ASSERT_EQ(stat(path("keep").c_str(), &inplace), 0);
    EXPECT_EQ(inplace.st_ino, after.st_ino);
    EXPECT_EQ(get("keep"), "new\nold\n");
}

TEST_F(Files, SafeSaveWritesThroughASymbolicLink) {
    put("real", "old\n");
    ASSERT_EQ(symlink("real", path("link").c_str()), 0);
    ASSERT_EQ(readin(path("link").c_str(), TRUE), TRUE);
    type_text("via link\r");
    ASSERT_EQ(writeout(path("link").c_str(), "w"), TRUE);
    struct stat st;
    ASSERT_EQ(lstat(path("link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(get("real"), "via link\nold\n");
    EXPECT_EQ(listing(), (std::set<std::string>{"link", "real"}));
}

TEST_F(Files, AFailedSafeSaveLeavesTheOriginalAlone) {
    std::string precious;
    for (int i = 0; i < 5000; ++i) precious += "precious line " + std::to_string(i) + "\n";
    put("orig", precious);
    ASSERT_EQ(readin(path("orig").c_str(), TRUE), TRUE);
    type_text("edit");

    // Files may not grow past 4 KiB: the temporary file cannot be written.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    void (*oldsig)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int status = writeout(path("orig").c_str(), "w");
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldsig);

    EXPECT_EQ(status, FALSE);
    EXPECT_STREQ(lastmesg, "Write I/O error: File too large, file unchanged");
    EXPECT_TRUE(get("orig") == precious);
    EXPECT_EQ(listing(), std::set<std::string>{"orig"});
}

TEST_F(Files, SavingNeedsAChangeAndAName) {
    EXPECT_EQ(filesave(FALSE, 1), TRUE);  // unchanged: nothing to do
    type_text("text");
    EXPECT_EQ(filesave(FALSE, 1), FALSE);
    EXPECT_STREQ(lastmesg, "No file name");

    std::snprintf(curbp->b_fname, NFILEN, "%s", path("saved").c_str());
    curbp->b_flag &= ~BUF_CHANGED;
    EXPECT_EQ(filesave(FALSE, 1), TRUE);
    EXPECT_TRUE(listing().empty());  // unchanged buffers are not written

    curbp->b_flag |= BUF_CHANGED;
    EXPECT_EQ(filesave(FALSE, 1), TRUE);
    EXPECT_EQ(get("saved"), "text\n");
    EXPECT_EQ(curbp->b_flag & BUF_CHANGED, 0);

    curbp->b_flag |= BUF_CHANGED | BUF_TRUNCATED;
    fake().keys({"n"});
    EXPECT_EQ(filesave(FALSE, 1), FALSE);
    EXPECT_STREQ(lastmesg, "[Aborted]");
}

TEST_F(Files, CommandsOnKeys) {
    put("doc", "body\n");
    run({"^X^F", path("doc"), "^M", "x", "^X^S"});
    EXPECT_STREQ(curbp->b_bname, "doc");
    EXPECT_EQ(get("doc"), "xbody\n");

    start();
    run({"^X^F", path("doc"), "^M", "^X^W", path("copy"), "^M", "^XN", "^M"});
    EXPECT_EQ(get("copy"), "xbody\n");
    EXPECT_STREQ(curbp->b_fname, "");  // change-file-name with an empty answer

    start();
    run({"^X^V", path("doc"), "^M", "y"});
    EXPECT_TRUE(curbp->b_mode & MODE_VIEW);
    EXPECT_EQ(text(), "xbody");

    start();
    run({"^X^F", path("doc"), "^M", "^X^A", path("copy"), "^M", "z", "M-Z"});
    EXPECT_EQ(get("copy"), "xbody\nxbody\n");
    EXPECT_EQ(get("doc"), "zxbody\n");  // quick-exit saved it
    EXPECT_EQ(loop_state.eexitval, 0);

    start({"-r"});
    run({"^X^F", path("doc"), "^M"});
    EXPECT_STREQ(curbp->b_bname, "main");
}

TEST_F(Files, ShowFilesListsADirectory) {
    put("one", "");
    put("two", "");
    fake().keys({dir + "/", "^M"});
    ASSERT_EQ(showfiles(FALSE, 1), TRUE);
    BUFFER *bp = bfind("File List", FALSE, 0);
    ASSERT_NE(bp, nullptr);
    std::set<std::string> names;
    for (LINE *lp = lforw(bp->b_linep); lp != bp->b_linep; lp = lforw(lp)) names.insert(line_text(lp));
    EXPECT_EQ(names.count(path("one")), 1u);
    EXPECT_EQ(names.count(path("two")), 1u);
}

// A file whose lines all end in CR LF is written back so; any other file
// (mixed ends, stray carriage returns) as it always was, with newlines.
TEST_F(Files, LineEndsKeepTheFormOfTheFileRead) {
    const struct {
        const char *what;
        std::string bytes;
        const char *summary;
        std::string saved;  // after a line typed at the top
    } cases[] = {
        {"LF", "a\nb\n", "[Read 2 lines]", "new\na\nb\n"},
        {"CRLF", "a\r\nb\r\n", "[Read 2 lines, CRLF]", "new\r\na\r\nb\r\n"},
        {"CRLF, last line open", "a\r\nb", "[Read 2 lines, CRLF]", "new\r\na\r\nb\r\n"},
        {"mixed", "a\r\nb\n", "[Read 2 lines]", "new\na\nb\n"},
        {"two CRs", "a\r\r\nb\r\n", "[Read 2 lines]", "new\na\nb\n"},
    };
    for (const auto &c : cases) {
        bool crlf = c.saved.find('\r') != std::string::npos;
        const std::string form = crlf ? ", CRLF]" : "]";
        put("f", c.bytes);
        put("log", "old\n");
        ASSERT_EQ(readin(path("f").c_str(), TRUE), TRUE) << c.what;
        EXPECT_STREQ(lastmesg, c.summary) << c.what;
        EXPECT_EQ(text(), "a\nb") << c.what;
        type_text("new\r");
        ASSERT_EQ(filesave(FALSE, 1), TRUE) << c.what;
        EXPECT_EQ(lastmesg, "[Wrote 3 lines" + form) << c.what;
        EXPECT_EQ(get("f"), c.saved) << c.what;
        // Writing elsewhere and appending keep the buffer's form.
        ASSERT_EQ(writeout(path("copy").c_str(), "w"), TRUE) << c.what;
        EXPECT_EQ(get("copy"), c.saved) << c.what;
        ASSERT_EQ(writeout(path("log").c_str(), "a"), TRUE) << c.what;
        EXPECT_EQ(get("log"), "old\n" + c.saved) << c.what;
        // Read again, the file saved keeps its form.
        curbp->b_flag &= ~BUF_CHANGED;
        ASSERT_EQ(readin(path("f").c_str(), TRUE), TRUE) << c.what;
        EXPECT_EQ(std::string(lastmesg), "[Read 3 lines" + form) << c.what;
        curbp->b_flag &= ~BUF_CHANGED;
    }
    // A file that is not there starts a buffer with plain newlines.
    put("f", "a\r\n");
    ASSERT_EQ(readin(path("f").c_str(), TRUE), TRUE);
    ASSERT_EQ(readin(path("none").c_str(), TRUE), FALSE);
    type_text("x");
    ASSERT_EQ(writeout(path("none").c_str(), "w"), TRUE);
    EXPECT_EQ(get("none"), "x\n");
}

TEST_F(Files, EncipheredCrlfFileKeepsItsForm) {
    curbp->b_mode |= MODE_CRYPT;
    char key[NSTRING] = "sesame";
    encipher_key(key);
    std::snprintf(curbp->b_key, NSTRING, "%s", key);
    curbp->b_crlf = TRUE;
    type_text("Attack at dawn\rsecond line");
    ASSERT_EQ(writeout(path("secret").c_str(), "w"), TRUE);
    std::string disk = get("secret");
    ASSERT_EQ(disk.size(), std::strlen("Attack at dawn\r\nsecond line\r\n"));
    EXPECT_EQ(disk.substr(14, 2), "\r\n");
    curbp->b_flag &= ~BUF_CHANGED;
    curbp->b_crlf = FALSE;
    ASSERT_EQ(readin(path("secret").c_str(), TRUE), TRUE);
    EXPECT_STREQ(lastmesg, "[Read 2 lines, CRLF]");
    EXPECT_EQ(text(), "Attack at dawn\nsecond line");
    EXPECT_TRUE(curbp->b_crlf);
}

TEST_F(Files, EncipheredBuffersRoundTrip) {
    curbp->b_mode |= MODE_CRYPT;
    char key[NSTRING] = "sesame";
    encipher_key(key);
    std::snprintf(curbp->b_key, NSTRING, "%s", key);
    type_text("Attack at dawn\r\tsecond line ~");
    ASSERT_EQ(writeout(path("secret").c_str(), "w"), TRUE);
    std::string disk = get("secret");
    EXPECT_EQ(disk.size(), std::strlen("Attack at dawn\n\tsecond line ~\n"));
    EXPECT_EQ(disk.find("Attack"), std::string::npos);
    EXPECT_EQ(disk[14], '\n');

    curbp->b_flag &= ~BUF_CHANGED;
    ASSERT_EQ(readin(path("secret").c_str(), TRUE), TRUE);
    EXPECT_EQ(text(), "Attack at dawn\n\tsecond line ~");
}

namespace {

// Run body in a child process as the unprivileged user, so that
// permission bits hold even when the tests run as root; the child's
// failures make the test fail.
void as_nobody(const std::string &dir, const std::function<void()> &body) {
    if (geteuid() != 0) {
        body();
        return;
    }
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    std::fflush(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        body();
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the unprivileged run failed";
}

}  // namespace

// Whatever stopped the read, the buffer left behind can never replace the
// file by what little it holds: the save refuses, or asks and is told no.
TEST_F(Files, AFileThatWasNotReadIsNeverSavedOverUnasked) {
    const std::string precious = "precious\n";
    const struct {
        const char *name;
        std::function<void(const std::string &)> make;  // makes the thing at the path
        const char *message;                            // shown by the read
        bool via_lock;                                  // the read of a command-line buffer
    } cases[] = {
        {"directory", [](const std::string &p) { ASSERT_EQ(mkdir(p.c_str(), 0755), 0); },
         "%Cannot read file: it is a directory", false},
        {"socket",
         [](const std::string &p) {
             int fd = socket(AF_UNIX, SOCK_STREAM, 0);
             struct sockaddr_un sa {};
             sa.sun_family = AF_UNIX;
             std::snprintf(sa.sun_path, sizeof sa.sun_path, "%s", p.c_str());
             ASSERT_EQ(bind(fd, (struct sockaddr *)&sa, sizeof sa), 0);
             close(fd);
         },
         "%Cannot read file: it is a socket", false},
        {"device", nullptr, "%Cannot read file: it is a device", false},
        {"declined lock", nullptr, "", true},
        {"failed lock", nullptr, "", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        start();
        std::string p = c.make ? path(c.name) : std::string("/dev/null");
        if (c.make) c.make(p);
        if (c.via_lock) {
            p = path("locked");
            put("locked", precious);
            ASSERT_EQ(std::system(("rm -rf " + path("_xlk")).c_str()), 0);
            ASSERT_EQ(mkdir(path("_xlk").c_str(), 0777), 0);
            if (std::string(c.name) == "declined lock") {
                // Held by a live process of this host: the question comes.
                char host[300] = "";
                gethostname(host, sizeof host);
                put("_xlk/locked", "1\nsomeone\n" + std::string(host) + "\nyesterday\n");
            } else {
                ASSERT_EQ(mkdir(path("_xlk/locked").c_str(), 0777), 0);  // cannot be a lock file
            }
            // A buffer named on the command line, read when first shown.
            BUFFER *bp = bfind("locked", TRUE, 0);
            std::snprintf(bp->b_fname, NFILEN, "%s", p.c_str());
            bp->b_active = FALSE;
            fake().keys({"n"});
            swbuffer(bp);
        } else {
            EXPECT_EQ(readin(p.c_str(), TRUE), FALSE);
            EXPECT_STREQ(lastmesg, c.message);
        }
        EXPECT_EQ(text(), "");
        type_text("oops");
        fake().keys({"n"});
        EXPECT_EQ(filesave(FALSE, 1), FALSE);
        EXPECT_STREQ(lastmesg, c.via_lock ? "No file name" : "[Aborted]");
        if (c.via_lock) {
            EXPECT_EQ(get("locked"), precious);
        }
    }
    struct stat st;
    ASSERT_EQ(stat(path("directory").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    ASSERT_EQ(stat(path("socket").c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));

    // A file without read permission shows the system's reason.
    put("private", precious);
    ASSERT_EQ(chmod(path("private").c_str(), 0200), 0);
    start();
    as_nobody(dir, [&] {
        EXPECT_EQ(readin(path("private").c_str(), FALSE), FALSE);
        EXPECT_STREQ(lastmesg, "%Cannot read file: Permission denied");
        type_text("oops");
        fake().keys({"n"});
        EXPECT_EQ(filesave(FALSE, 1), FALSE);
        EXPECT_STREQ(lastmesg, "[Aborted]");
    });
    ASSERT_EQ(chmod(path("private").c_str(), 0600), 0);
    EXPECT_EQ(get("private"), precious);
}

TEST_F(Files, APipeIsReadAsItComesAndTheAbortKeyStopsIt) {
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    for (bool abort : {false, true}) {
        SCOPED_TRACE(abort ? "aborted" : "read to the end");
        start();
        pid_t writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            int fd = open(path("fifo").c_str(), O_WRONLY);
            if (write(fd, "one\ntwo\n", 8) != 8) _exit(1);
            if (abort) pause();  // keeps the pipe open: only the abort key ends the read
            _exit(0);
        }
        if (abort) fake().arrived = {7};  // ^G typed while the pipe is read
        int status = readin(path("fifo").c_str(), TRUE);
        if (abort) {
            EXPECT_EQ(status, ABORT);
            EXPECT_EQ(std::string(lastmesg).rfind("[Aborted, Read ", 0), 0u) << lastmesg;
            EXPECT_TRUE(curbp->b_flag & BUF_TRUNCATED);
            kill(writer, SIGKILL);
        } else {
            EXPECT_EQ(status, TRUE);
            EXPECT_STREQ(lastmesg, "[Read 2 lines]");
            EXPECT_EQ(text(), "one\ntwo");
        }
        waitpid(writer, nullptr, 0);
    }
}

// The questions before a save that would lose something, each answered
// no (the file stays as it was, the buffer changed) and yes (written).
TEST_F(Files, SavesThatWouldLoseSomethingAskFirst) {
    const struct {
        const char *name;
        const char *question;
        std::function<void(Files &)> setup;   // after "old" was read into the buffer from "f"
        std::function<int()> save;
        const char *written;                  // the file that the save writes
        bool asks_from_macro;
    } cases[] = {
        {"read-only", "File is read-only, write anyway",
         [](Files &t) { ASSERT_EQ(chmod(t.path("f").c_str(), 0444), 0); },
         [] { return filesave(FALSE, 1); }, "f", true},
        {"changed on disk", "File changed on disk since it was read, write anyway",
         [](Files &t) {
             t.put("f", "other program\n");
             struct timespec ts[2] = {{1, 0}, {1, 0}};  // another time, whatever the clock's grain
             utimensat(AT_FDCWD, t.path("f").c_str(), ts, 0);
         },
         [] { return filesave(FALSE, 1); }, "f", false},
        {"existing target", "File exists, overwrite",
         [](Files &t) {
             t.put("g", "other file\n");
             fake().keys({t.path("g"), "^M"});
         },
         [] { return filewrite(FALSE, 1); }, "g", false},
    };
    for (const auto &c : cases) {
        for (bool yes : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (yes ? ": yes" : ": no"));
            start();
            put("f", "old\n");
            unlink(path("g").c_str());
            ASSERT_EQ(readin(path("f").c_str(), TRUE), TRUE);
            type_text("new ");
            c.setup(*this);
            std::string before = get(c.written);
            fake().keys({yes ? "y" : "n"});
            fake().take_output();
            EXPECT_EQ(c.save(), yes ? TRUE : FALSE);
            EXPECT_NE(fake().take_output().find(c.question), std::string::npos);
            if (yes) {
                EXPECT_EQ(get(c.written), "new old\n");
                EXPECT_EQ(curbp->b_flag & BUF_CHANGED, 0);
            } else {
                EXPECT_STREQ(lastmesg, "[Aborted]");
                EXPECT_EQ(get(c.written), before);
                EXPECT_TRUE(curbp->b_flag & BUF_CHANGED);
            }
            chmod(path("f").c_str(), 0644);
        }
        // From a macro's command line only the read-only question is asked.
        start();
        put("f", "old\n");
        ASSERT_EQ(readin(path("f").c_str(), TRUE), TRUE);
        type_text("new ");
        c.setup(*this);
        fake().input.clear();
        fake().keys({"n"});
        clexec = TRUE;
        if (std::string(c.name) == "existing target") {
            ASSERT_EQ(docmd(("write-file " + path("g")).c_str()), TRUE);
        } else {
            EXPECT_EQ(c.save(), c.asks_from_macro ? FALSE : TRUE);
        }
        clexec = FALSE;
        chmod(path("f").c_str(), 0644);
    }
    // A save of its own, unchanged since, asks nothing; nor a write-file
    // to the buffer's own file under another form of its name.
    start();
    put("f", "old\n");
    ASSERT_EQ(readin(path("f").c_str(), TRUE), TRUE);
    type_text("1");
    EXPECT_EQ(filesave(FALSE, 1), TRUE);
    type_text("2");
    EXPECT_EQ(filesave(FALSE, 1), TRUE);
    type_text("3");
    fake().keys({dir + "/./f", "^M"});
    EXPECT_EQ(filewrite(FALSE, 1), TRUE);
    EXPECT_EQ(get("f"), "123old\n");
}

TEST_F(Files, AFilterSeesTheTextOfAnEncipheredBuffer) {
    put("secret", "");
    ASSERT_EQ(readin(path("secret").c_str(), TRUE), TRUE);
    curbp->b_mode |= MODE_CRYPT;
    char key[NSTRING] = "sesame";
    encipher_key(key);
    std::snprintf(curbp->b_key, NSTRING, "%s", key);
    type_text("Attack at dawn");
    fake().keys({"tr a-z A-Z", "^M", "y"});  // y: discard the changed text for the result
    ASSERT_EQ(filter(FALSE, 1), TRUE) << lastmesg;
    EXPECT_EQ(text(), "ATTACK AT DAWN");
    EXPECT_TRUE(curbp->b_mode & MODE_CRYPT);
    EXPECT_EQ(curbp->b_fname, path("secret"));
    // Saved without a question (the file is as it was read), enciphered.
    EXPECT_EQ(filesave(FALSE, 1), TRUE);
    std::string disk = get("secret");
    EXPECT_EQ(disk.size(), std::strlen("ATTACK AT DAWN\n"));
    EXPECT_EQ(disk.find("ATTACK"), std::string::npos);
}

TEST_F(Files, LongTypedFileNamesAreTakenWholeOrRefused) {
    // A 150-byte path to an existing file: found, not a new file at a cut path.
    std::string sub = dir;
    for (int i = 0; i < 3; ++i) {
        sub += "/" + std::string(40, (char)('a' + i));
        ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
    }
    std::string file = sub + "/long-name.txt";
    ASSERT_GT(file.size(), 150u);
    { std::ofstream(file) << "far away\n"; }
    run({"^X^F", file, "^M", "!", "^X^S"});
    EXPECT_EQ(text(), "!far away");
    EXPECT_EQ(curbp->b_fname, file);
    std::ifstream in(file);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "!far away");

    // Longer than a file name can be: refused with a message.
    start();
    std::string huge = dir + "/" + std::string(300, 'x');
    run({"^X^F", huge, "^M"});
    EXPECT_STREQ(lastmesg, "%File name too long");
    EXPECT_STREQ(curbp->b_bname, "main");
    EXPECT_EQ(listing(), (std::set<std::string>{"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}));
}

// A save keeps what the file was besides its text: its other names, its
// owner, its ACL and extended attributes, and its place in a directory
// that takes no new files.
TEST_F(Files, SavesKeepLinksOwnerAclAndAttributes) {
    auto inode = [this](const std::string &name) {
        struct stat st;
        return stat(path(name).c_str(), &st) == 0 ? st.st_ino : 0;
    };
    auto save_with = [this](const std::string &name, const char *typed) {
        ASSERT_EQ(readin(path(name).c_str(), FALSE), TRUE);
        type_text(typed);
        ASSERT_EQ(filesave(FALSE, 1), TRUE) << lastmesg;
    };

    // Hard links: rewritten in place, every name sees the new text.
    put("linked", "old\n");
    ASSERT_EQ(link(path("linked").c_str(), path("other name").c_str()), 0);
    ino_t before = inode("linked");
    save_with("linked", "new ");
    EXPECT_EQ(get("other name"), "new old\n");
    EXPECT_EQ(inode("linked"), before);

    // ACL and extended attributes: copied to the replacement.
    put("tagged", "old\n");
    ASSERT_EQ(chmod(path("tagged").c_str(), 0640), 0);
    const std::string note = "kept";
    ASSERT_EQ(setxattr(path("tagged").c_str(), "user.note", note.data(), note.size(), 0), 0);
    // user::rw- user:65534:rw- group::r-- mask::rw- other::---
    struct { uint16_t tag, perm; uint32_t id; } entries[] = {
        {0x01, 6, 0xFFFFFFFF}, {0x02, 6, 65534}, {0x04, 4, 0xFFFFFFFF}, {0x10, 6, 0xFFFFFFFF}, {0x20, 0, 0xFFFFFFFF}};
    std::string acl("\x02\0\0\0", 4);
    acl.append((const char *)entries, sizeof entries);
    bool have_acl = setxattr(path("tagged").c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
    struct stat st0;
    ASSERT_EQ(stat(path("tagged").c_str(), &st0), 0);
    save_with("tagged", "new ");
    EXPECT_EQ(get("tagged"), "new old\n");
    char value[256];
    ssize_t n = getxattr(path("tagged").c_str(), "user.note", value, sizeof value);
    EXPECT_EQ(std::string(value, n > 0 ? (size_t)n : 0), note);
    if (have_acl) {
        n = getxattr(path("tagged").c_str(), "system.posix_acl_access", value, sizeof value);
        EXPECT_EQ(std::string(value, n > 0 ? (size_t)n : 0), acl);
    }
    struct stat st1;
    ASSERT_EQ(stat(path("tagged").c_str(), &st1), 0);
    EXPECT_EQ(st1.st_mode, st0.st_mode);
    EXPECT_EQ(listing().count("tagged"), 1u);

    // Another user's file in a shared directory, and a writable file in a
    // directory that takes no new files: both written in place, so the
    // owner stays and nothing is needed from the directory.
    put("theirs", "old\n");
    ASSERT_EQ(chmod(path("theirs").c_str(), 0666), 0);
    ASSERT_EQ(mkdir(path("closed").c_str(), 0755), 0);
    put("closed/mine", "old\n");
    ASSERT_EQ(chmod(path("closed/mine").c_str(), 0666), 0);
    ASSERT_EQ(chmod(path("closed").c_str(), 0555), 0);
    ino_t theirs = inode("theirs"), mine = inode("closed/mine");
    as_nobody(dir, [&] {
        save_with("theirs", "new ");
        start();
        save_with("closed/mine", "new ");
    });
    EXPECT_EQ(get("theirs"), "new old\n");
    EXPECT_EQ(get("closed/mine"), "new old\n");
    EXPECT_EQ(inode("theirs"), theirs);
    EXPECT_EQ(inode("closed/mine"), mine);
    struct stat st;
    ASSERT_EQ(stat(path("theirs").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, geteuid());
    chmod(path("closed").c_str(), 0755);
}

namespace {

int fault_at;    // the write that fails, from 1
int fault_errno;
int writes_seen;
int failing_write(int nth) {
    writes_seen = nth;
    return nth == fault_at ? fault_errno : 0;
}
int killing_write(int nth) {
    if (nth == fault_at) raise(SIGKILL);
    return 0;
}

// A text of `lines` numbered lines.
std::string numbered(int lines, const char *tag) {
    std::string s;
    for (int i = 0; i < lines; ++i) s += std::string(tag) + " line " + std::to_string(i) + " of some length\n";
    return s;
}

}  // namespace

// Each write of a save failing in turn, for each error a disk gives.
TEST_F(Files, AWriteFailingAnywhereLeavesTheFileAndTheBufferAsTheyWere) {
    const std::string old_text = numbered(12000, "old");  // several output blocks
    put("f", old_text);
    ASSERT_EQ(readin(path("f").c_str(), TRUE), TRUE);
    type_text("new\r");
    fault_at = 0;
    ffwrite_fault = failing_write;
    ASSERT_EQ(writeout(path("g").c_str(), "w"), TRUE);  // counts the writes of a whole save
    int writes = writes_seen;
    ASSERT_GT(writes, 3);
    for (int err : {ENOSPC, EFBIG, EIO}) {
        for (int k = 1; k <= writes; ++k) {
            SCOPED_TRACE(std::string(std::strerror(err)) + " at write " + std::to_string(k));
            fault_at = k;
            fault_errno = err;
            EXPECT_EQ(filesave(FALSE, 1), FALSE);
            EXPECT_EQ(std::string(lastmesg), std::string("Write I/O error: ") + std::strerror(err) + ", file unchanged");
            EXPECT_TRUE(curbp->b_flag & BUF_CHANGED);
            ASSERT_TRUE(get("f") == old_text);
            EXPECT_EQ(listing(), (std::set<std::string>{"f", "g"}));
        }
    }
    ffwrite_fault = nullptr;
    EXPECT_EQ(filesave(FALSE, 1), TRUE);
    EXPECT_EQ(get("f"), "new\n" + old_text);
}

// A save killed at any point leaves the old file or the new one, whole,
// and nothing that troubles the next save.
TEST_F(Files, ASaveKilledAnywhereLeavesTheOldFileOrTheNew) {
    const std::string old_text = numbered(20000, "old");  // about 800 KB: a dozen writes
    const std::string new_text = "new\n" + old_text;
    put("f", old_text);
    ASSERT_EQ(readin(path("f").c_str(), TRUE), TRUE);
    type_text("new\r");
    fault_at = 0;
    ffwrite_fault = failing_write;
    struct timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    ASSERT_EQ(writeout(path("timing").c_str(), "w"), TRUE);
    clock_gettime(CLOCK_MONOTONIC, &t1);
    ffwrite_fault = nullptr;
    ASSERT_EQ(unlink(path("timing").c_str()), 0);
    int writes = writes_seen;
    long save_us = (t1.tv_sec - t0.tv_sec) * 1000000L + (t1.tv_nsec - t0.tv_nsec) / 1000;

    // At times spread over a whole save and a little beyond (the sync,
    // the rename, the clean-up), then at every write (those last, so that
    // no save completed after them removes what they leave).
    const int timed = 200;
    for (int point = 0; point < timed + writes; ++point) {
        bool at_write = point >= timed;
        std::fflush(nullptr);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            fault_at = at_write ? point - timed + 1 : 0;
            ffwrite_fault = killing_write;
            writeout(path("f").c_str(), "w");
            _exit(0);
        }
        if (!at_write) {
            usleep((useconds_t)(save_us * 3 / 2 * point / timed));
            kill(child, SIGKILL);
        }
        int wstatus = 0;
        waitpid(child, &wstatus, 0);
        ASSERT_TRUE(WIFSIGNALED(wstatus) || !at_write) << "point " << point << " was not reached";
        std::string now = get("f");
        ASSERT_TRUE(now == old_text || now == new_text) << "point " << point << ": " << now.size() << " bytes";
    }
    EXPECT_GT(listing().size(), 1u);  // killed saves left their temporary files
    fake().keys({"y"});  // yes, the file has changed since it was read: by those saves
    EXPECT_EQ(filesave(FALSE, 1), TRUE);
    EXPECT_EQ(get("f"), new_text);
    EXPECT_EQ(listing(), std::set<std::string>{"f"});  // and this save removed them
}

TEST_F(Files, LongFileNamesFromACommandLineAreTakenWholeOrRefused) {
    std::string sub = dir + "/" + std::string(100, 'd');
    ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
    std::string file = sub + "/" + std::string(40, 'f');
    ASSERT_GT(file.size(), (size_t)NSTRING);
    { std::ofstream(file) << "from a macro\n"; }
    ASSERT_EQ(docmd(("find-file " + file).c_str()), TRUE);
    EXPECT_EQ(text(), "from a macro");
    EXPECT_EQ(curbp->b_fname, file);

    start();
    EXPECT_NE(docmd(("find-file " + dir + "/" + std::string(300, 'x')).c_str()), TRUE);
    EXPECT_STREQ(lastmesg, "%File name too long");
    EXPECT_STREQ(curbp->b_bname, "main");
}
