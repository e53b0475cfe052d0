// Restricted mode (-r) on every route out: commands by name, keys and
// macros, the variable that names the file a save writes, the functions
// that read the environment or the file system. Each route is refused with
// the restricted-mode message; no file is written, no buffer shows what
// was read, and the editor keeps its own file.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <functional>
#include <set>
#include <string>

#include "base/keycodes.h"
#include "command/loop.h"
#include "display/message.h"
#include "fake_terminal.h"
#include "files/file.h"
#include "macro/eval.h"
#include "macro/exec.h"
#include "macro/macro_buffer.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text_helpers.h"

using namespace norvik;
using norvik_test::fake;

namespace {

std::set<std::string> entries(const std::string &dir) {
    std::set<std::string> out;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) out.insert(e->d_name);
        closedir(d);
    }
    return out;
}

std::set<std::string> buffer_names() {
    std::set<std::string> out;
    for (BUFFER *bp = bheadp; bp != nullptr; bp = bp->b_bufp) out.insert(bp->b_bname);
    return out;
}

class Restricted : public norvik_test::EditorTest {
protected:
    norvik_test::ScratchDir scratch{"restricted", true};  // the working directory
    const std::string &dir = scratch.dir();
    void SetUp() override {
        scratch.put("own.txt", "mine\n");
        scratch.put("secret.cmd", "insert-string \"leaked\"\n");
        start({"-r", "own.txt"});
    }
};

}  // namespace

TEST_F(Restricted, EveryRouteOutIsRefused) {
    const struct {
        const char *route;
        std::function<int()> run;
    } cases[] = {
        {"find-file by name", [] { return docmd("find-file secret.cmd"); }},
        {"write-file by name", [] { return docmd("write-file pwned"); }},
        {"execute-file", [] { return docmd("execute-file secret.cmd"); }},
        {"source", [] { return docmd("source secret.cmd"); }},
        {"show-files", [] { return docmd("show-files ."); }},
        {"suspend-vedra", [] { return docmd("suspend-vedra"); }},
        {"shell-command", [] { return docmd("shell-command \"touch pwned\""); }},
        {"find-file by key", [] { return execute(KEY_CTLX | KEY_CTRL | 'F', FALSE, 1); }},
        {"suspend by key", [] { return execute(KEY_CTLX | 'D', FALSE, 1); }},
        {"i-shell by key", [] { return execute(KEY_CTLX | 'C', FALSE, 1); }},
        {"a macro line", [] {
             BUFFER *bp = bfind("[m]", FALSE, 0);
             addline(bp, "write-file pwned");
             return dobuf(bp);
         }},
        {"execute-named-command", [] { return docmd("execute-named-command execute-file secret.cmd"); }},
        {"$cfname, then a save", [] {
             int status = docmd("set $cfname pwned");
             docmd("save-file");
             return status;
         }},
        {"&env", [] { return docmd("set %v &env HOME"); }},
        {"&exist", [] { return docmd("set %v &exist own.txt"); }},
        {"&find", [] { return docmd("set %v &find secret.cmd"); }},
    };
    // The file named on the command line is the editor's own.
    ASSERT_EQ(docmd("insert-string \"x\""), TRUE);
    std::set<std::string> files = entries(dir);
    bfind("[m]", TRUE, BUF_INVISIBLE);
    std::set<std::string> buffers = buffer_names();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.route);
        exec_error = FALSE;
        fake().take_output();
        int status = c.run();
        EXPECT_NE(status, TRUE);
        // Said on the message line (a macro's failure report may follow).
        EXPECT_NE(fake().take_output().find("[That command is RESTRICTED]"), std::string::npos) << lastmesg;
        EXPECT_EQ(entries(dir), files);
        EXPECT_EQ(buffer_names(), buffers);
        EXPECT_STREQ(curbp->b_fname, "own.txt");
        EXPECT_EQ(norvik_test::text_of(curbp).find("leaked"), std::string::npos);
        if (c.route[0] == '&') {
            EXPECT_EQ(gtusr("v"), std::string("ERROR"));
        }
    }
    // What is left allowed: saving the editor's own file.
    EXPECT_EQ(docmd("save-file"), TRUE);
    std::ifstream in("own.txt");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("mine"), std::string::npos);
    EXPECT_EQ(entries(dir), files);
}
