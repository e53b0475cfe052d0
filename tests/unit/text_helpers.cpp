/*
 * Turns marked strings into editor state and editor state back into strings that tests can
 * compare. Loading splits the text into lines, inserts them byte by byte through the editor's own
 * calls and then sets dot, while reading back walks the ring of lines from the header line. Modes
 * and variables go through docmd, so they take the path of a typed command. Nearly everything here
 * works on curbp and curwp, so the editor has to be started first. A failed ASSERT in a helper
 * leaves only that helper, and the calling test goes on.
 */
#include "text_helpers.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "edit/motion.h"
#include "fake_terminal.h"
#include "macro/exec.h"
#include "prompt/prompt.h"
#include "text/buffer.h"
#include "text/columns.h"
#include "text/kill_ring.h"
#include "text/line.h"
#include "text/undo.h"

namespace norvik_test {

using namespace norvik;

// The header line b_linep closes the ring and is not part of the text, so the walk starts after it
// and stops on reaching it again. Lengths come from llength, which keeps NUL bytes. An empty
// buffer gives no lines, a buffer with one empty line gives one empty string.
std::vector<std::string> lines_of(const BUFFER *bp) {
    std::vector<std::string> out;
    for (LINE *lp = lforw(bp->b_linep); lp != bp->b_linep; lp = lforw(lp))
        out.emplace_back(reinterpret_cast<const char *>(lp->l_text), llength(lp));
    return out;
}

BUFFER *hidden_buffer(const char *name, const std::vector<std::string> &lines) {
    BUFFER *bp = bfind(name, TRUE, BUF_INVISIBLE);
    if (bp == nullptr) return nullptr;
    bclear(bp);
    for (const std::string &l : lines) addline(bp, l.c_str());
    return bp;
}

std::vector<std::string> lines_of(const char *bname) {
    BUFFER *bp = bfind(bname, FALSE, 0);
    return bp == nullptr ? std::vector<std::string>() : lines_of(bp);
}

// The separator goes before each line but the first, so an empty buffer and a buffer of one empty
// line both give "".
std::string text_of(const BUFFER *bp) {
    std::string s;
    for (LINE *lp = lforw(bp->b_linep); lp != bp->b_linep; lp = lforw(lp)) {
        if (lp != lforw(bp->b_linep)) s += '\n';
        s.append(reinterpret_cast<const char *>(lp->l_text), llength(lp));
    }
    return s;
}

std::string slot_text(int slot) {
    std::string s;
    kill_ring.each_byte(slot, [&](unsigned char c) {
        s += (char)c;
        return true;
    });
    return s;
}

// A carriage return that was killed as text also comes out as "\n" here; slot_text shows the
// stored bytes.
std::string kill_text() {
    std::string s = slot_text(kill_ring.current());
    for (char &c : s)
        if (c == '\r') c = '\n';
    return s;
}

// The "|" is always taken as dot, so the text itself cannot hold one.
void load(const std::string &marked) {
    ASSERT_LE(std::count(marked.begin(), marked.end(), '|'), 1) << marked;
    // The lines, and dot as a line number and an offset.
    std::vector<std::string> lines(1);
    size_t dot_line = 0, dot_off = 0;
    for (char c : marked) {
        if (c == '|') {
            dot_line = lines.size() - 1;
            dot_off = lines.back().size();
        } else if (c == '\n') {
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    // A final "\n" ends the last line rather than starting another.
    if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
    // "" means a buffer without lines, while "\n" means one empty line.
    if (lines.size() == 1 && lines[0].empty() && marked.find('\n') == std::string::npos) lines.clear();

    curbp->b_flag &= ~BUF_CHANGED;
    ASSERT_EQ(bclear(curbp), TRUE);
    curwp->w_dotp = curbp->b_linep;
    curwp->w_doto = 0;
    for (const std::string &text : lines) {
        // The line is added empty and then filled at dot, because addline takes a C string and
        // would end at a NUL byte.
        ASSERT_EQ(addline(curbp, ""), TRUE);
        curwp->w_dotp = lback(curbp->b_linep);
        curwp->w_doto = 0;
        for (char c : text) ASSERT_EQ(linsert(1, (unsigned char)c), TRUE);
    }
    // Lines are found by number: inserting may have moved them.
    LINE *lp = lforw(curbp->b_linep);
    for (size_t i = 0; i < dot_line && lp != curbp->b_linep; ++i) lp = lforw(lp);
    curwp->w_dotp = lp;
    curwp->w_doto = lp == curbp->b_linep ? 0 : (int)dot_off;
    curwp->w_linep = lforw(curbp->b_linep);
    curwp->w_flag |= WIN_HARD;
    // Cleared a second time, since the inserts above count as edits.
    curbp->b_flag &= ~BUF_CHANGED;
    undo_forget(curbp);  // as if just read: nothing to undo
}

// The header line as at puts the "|" after all the text. For other lines off must not pass the
// line's length, or std::string::insert throws.
std::string shown_at(const LINE *at, int off) {
    std::string s;
    LINE *head = curbp->b_linep;
    for (LINE *lp = lforw(head); lp != head; lp = lforw(lp)) {
        std::string text(reinterpret_cast<const char *>(lp->l_text), llength(lp));
        if (lp == at) text.insert((size_t)off, "|");
        s += text + "\n";
    }
    if (at == head) s += "|";
    return s;
}

std::string shown() { return shown_at(curwp->w_dotp, curwp->w_doto); }

void set_mark(const std::string &marked) {
    size_t bar = marked.find('|');
    ASSERT_NE(bar, std::string::npos) << marked;
    std::string text = marked.substr(0, bar) + marked.substr(bar + 1);
    // A marked text that differs from the buffer would put the mark in the wrong place unnoticed,
    // so the two are compared first.
    ASSERT_EQ(shown_at(nullptr, 0), text.empty() || text.back() == '\n' ? text : text + "\n") << marked;
    // The line of the "|" and its offset there.
    LINE *lp = lforw(curbp->b_linep);
    size_t line_start = 0;
    // For "ab\n|c" the "\n" at index 2 moves lp to the second line and sets line_start to 3; the
    // bar is at 3 too, so the offset is 0.
    for (size_t i = 0; i < bar; ++i)
        if (marked[i] == '\n') {
            lp = lforw(lp);
            line_start = i + 1;
        }
    curwp->w_markp[0] = lp;
    curwp->w_marko[0] = lp == curbp->b_linep ? 0 : (int)(bar - line_start);
}

std::ostream &operator<<(std::ostream &os, const Dot &d) { return os << "(" << d.line << "," << d.off << ")"; }

Dot dot() { return {getlinenum(curbp, curwp->w_dotp), curwp->w_doto}; }

// line runs from 1 to one past the last line, and that last value ends on the header line. Nothing
// checks the range.
void put_dot(long line, int off) {
    LINE *lp = lforw(curbp->b_linep);
    while (--line > 0) lp = lforw(lp);
    curwp->w_dotp = lp;
    curwp->w_doto = off;
}

// Bit i of modes belongs to modename[i], and each set bit becomes a command of its own.
static void change_modes(const char *command, int modes) {
    for (int i = 0; i < NUMMODES; ++i)
        if (modes & (1 << i)) {
            ASSERT_EQ(docmd((std::string(command) + " " + modename[i]).c_str()), TRUE) << command << " " << modename[i];
        }
}

void add_modes(int modes) { change_modes("add-mode", modes); }
void delete_modes(int modes) { change_modes("delete-mode", modes); }

void clear_mark() { ASSERT_EQ(remmark(FALSE, 0), TRUE); }

void set_variable(const std::string &name, const std::string &value) {
    ASSERT_EQ(docmd(("set " + name + " \"" + value + "\"").c_str()), TRUE) << name << " " << value;
}

// When this assertion fails, GoogleTest skips the test body.
void EditorTest::SetUp() { ASSERT_TRUE(start_editor()); }
void EditorTest::TearDown() { stop_editor(); }

void EditorTest::start(const std::vector<std::string> &args, int rows, int cols) {
    ASSERT_TRUE(start_editor(args, rows, cols));
}

int EditorTest::run(const std::vector<std::string> &keys) {
    fake().keys(keys);
    return run_editor();
}

void EditorTest::fresh(const std::string &marked) {
    ASSERT_TRUE(start_editor());
    load(marked);
}

ScratchDir::ScratchDir(const char *tag, bool enter) {
    std::string tmpl = std::string("/tmp/norvik-") + tag + "-XXXXXX";
    // mkdtemp writes the final name over the X's in place. dir_ is set only after it succeeds, so
    // the destructor can tell whether there is a directory to remove.
    if (mkdtemp(tmpl.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp " << tmpl;
        return;
    }
    dir_ = tmpl;
    if (!enter) return;
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr || chdir(dir_.c_str()) != 0) {
        ADD_FAILURE() << "cannot enter " << dir_;
        return;
    }
    // Set only once the directory has been entered; otherwise it stays empty and the destructor
    // does not change directory.
    saved_cwd_ = cwd;
}

// Goes back to the old working directory before removing this one.
ScratchDir::~ScratchDir() {
    if (!saved_cwd_.empty()) {
        EXPECT_EQ(chdir(saved_cwd_.c_str()), 0) << saved_cwd_;
    }
    if (dir_.empty()) return;
    EXPECT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0) << dir_;
}

void ScratchDir::put(const std::string &name, const std::string &bytes) const {
    // The temporary stream closes at the end of the statement, so the bytes are in the file on
    // return.
    std::ofstream(path(name), std::ios::binary) << bytes;
}

// A file that cannot be opened reads as "".
std::string ScratchDir::get(const std::string &name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

ScopedEnv::ScopedEnv(const char *name, const char *value) : name_(name) {
    const char *old = std::getenv(name);
    had_ = old != nullptr;
    // Copied before the change below, which may invalidate the pointer from getenv. had_ keeps a
    // variable that was set but empty apart from one that was not set.
    if (had_) saved_ = old;
    if (value != nullptr)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (had_)
        setenv(name_.c_str(), saved_.c_str(), 1);
    else
        unsetenv(name_.c_str());
}

}  // namespace norvik_test
