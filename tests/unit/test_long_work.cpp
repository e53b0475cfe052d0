// Long work on a big file: reading, searching (plain and MAGIC), replacing
// and writing show their progress on the message line once they have run
// for half a second (a clock that runs fast here), then their usual last
// message; short work shows nothing extra. The abort key stops each of
// them, leaving the buffer and the file on disk whole.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "base/interrupt.h"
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

constexpr int LINES = 6000;

long long fake_now = 0;
long long fast_clock() { return fake_now += 20000000; }  // 20 ms a look
void run_fast() {
    fake_now = work_clock();
    work_clock = fast_clock;
}

std::string slurp(const char *name) {
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::set<std::string> entries() {
    std::set<std::string> out;
    if (DIR *d = opendir(".")) {
        while (dirent *e = readdir(d)) out.insert(e->d_name);
        closedir(d);
    }
    return out;
}

class LongWork : public norvik_test::EditorTest {
protected:
    norvik_test::ScratchDir scratch{"long", true};  // the working directory
    std::string content;
    void SetUp() override {
        for (int i = 0; i < LINES; ++i) content += "line " + std::to_string(i) + " of some text\n";
        scratch.put("big.txt", content);
        start({"big.txt"});
        ASSERT_EQ(norvik_test::text_of(curbp) + "\n", content);
    }
    void TearDown() override {
        work_clock_reset();
        EditorTest::TearDown();
    }
    static void work_clock_reset() {
        static long long (*const real)() = work_clock;
        work_clock = real;
    }
};

const struct {
    const char *what;
    const char *command;
    const char *progress;  // shown while it runs
    const char *last;      // its own last message
} kinds[] = {
    {"read", "read-file big.txt", "[Reading file ", "[Read 6000 lines]"},
    {"plain search", "search-forward absent", "[Searching ", "Not found "},
    {"MAGIC search", "search-forward abs[e]nt", "[Searching ", "Not found "},
    {"replace", "replace-string text words", "[Replacing ", "6000 substitutions"},
    {"write", "write-file copy.txt", "[Writing ", "[Wrote 6000 lines]"},
};

}  // namespace

TEST_F(LongWork, ProgressOnlyForWorkPastHalfASecond) {
    for (bool slow : {false, true}) {
        for (const auto &k : kinds) {
            SCOPED_TRACE(std::string(k.what) + (slow ? ", slow" : ", quick"));
            if (std::string(k.command).find("abs[e]nt") != std::string::npos) docmd("add-mode magic");
            curwp->w_dotp = lforw(curbp->b_linep);
            curwp->w_doto = 0;
            if (slow) run_fast();
            fake().take_output();
            docmd(k.command);
            work_clock_reset();
            std::string out = fake().take_output();
            EXPECT_STREQ(lastmesg, k.last);
            bool shown = out.find(k.progress) != std::string::npos && out.find(", ^G stops]") != std::string::npos;
            EXPECT_EQ(shown, slow) << lastmesg;
            docmd("delete-mode magic");
            if (std::string(k.what) == "replace") docmd("read-file big.txt");
        }
    }
}

TEST_F(LongWork, TheAbortKeyStopsItAndLeavesEverythingWhole) {
    const std::set<std::string> files = entries();
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.what);
        if (std::string(k.command).find("abs[e]nt") != std::string::npos) docmd("add-mode magic");
        // The write goes over the file itself, through a temporary file.
        std::string command = std::string(k.what) == "write" ? "save-file" : k.command;
        if (command == "save-file") curbp->b_flag |= BUF_CHANGED;
        curwp->w_dotp = lforw(curbp->b_linep);
        curwp->w_doto = 0;
        fake().arrived = {0x07, 'q'};
        run_fast();
        EXPECT_EQ(docmd(command.c_str()), ABORT);
        work_clock_reset();
        EXPECT_EQ(fake().arrived, std::vector<int>{'q'});
        interrupt_clear();
        if (std::string(k.what) == "read") {
            // Part of the file: said so, and a save asks first.
            EXPECT_EQ(std::string(lastmesg).rfind("[Aborted, Read ", 0), 0u) << lastmesg;
            EXPECT_TRUE(curbp->b_flag & BUF_TRUNCATED);
            std::string part = norvik_test::text_of(curbp) + "\n";
            EXPECT_LT(part.size(), content.size());
            EXPECT_EQ(content.compare(0, part.size(), part), 0);
            curbp->b_flag &= ~BUF_CHANGED;
            ASSERT_EQ(docmd("read-file big.txt"), TRUE);
            EXPECT_FALSE(curbp->b_flag & BUF_TRUNCATED);  // a whole read again
        } else {
            EXPECT_STREQ(lastmesg, "[Aborted]");
        }
        if (std::string(k.what) == "replace") {
            // Whole replacements only: every line has one word or the other.
            std::string t = norvik_test::text_of(curbp);
            EXPECT_NE(t, content.substr(0, content.size() - 1));
            EXPECT_EQ(t.find(" of some tex "), std::string::npos);
        }
        EXPECT_EQ(slurp("big.txt"), content);
        EXPECT_EQ(entries(), files);
        docmd("delete-mode magic");
    }
}
