// Setting the editor's text up and reading it back in tests, and the
// fixture that starts the editor for each test.
//
// Text with dot is written as the buffer's lines, each ended by "\n" (the
// last one may leave it out), with "|" where dot is: load("ab|cd\n") is
// one line with dot after "ab"; "ab\n|" puts dot at the end of the buffer.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "text/records.h"

namespace norvik_test {

// Replace the text of the current buffer with marked, dot where its one
// "|" stands (at the start without one); the buffer reads as unchanged,
// with nothing to undo.
// Bytes go in one by one, so NUL bytes are text like any other.
void load(const std::string &marked);
// The current buffer in the same form: every line ended by "\n", "|" at dot.
std::string shown();
// The same with "|" at (lp, off) instead; shown_at(nullptr, 0) has no "|".
std::string shown_at(const norvik::LINE *lp, int off);
// Mark 0 where the "|" of marked stands; marked is the buffer's text.
void set_mark(const std::string &marked);
// No mark 0 in the current window, as remove-mark leaves it.
void clear_mark();

// Dot as (line number from 1, offset), for tables over long texts where
// marked text would not read well; the end of the buffer is the line
// after the last.
struct Dot {
    long line;
    int off;
    bool operator==(const Dot &o) const { return line == o.line && off == o.off; }
};
std::ostream &operator<<(std::ostream &os, const Dot &d);
// Dot of the current window, and putting it there.
Dot dot();
void put_dot(long line, int off);

// Give the current buffer the modes (MODE_ bits) with add-mode, or take
// them away with delete-mode, as a command line does.
void add_modes(int modes);
void delete_modes(int modes);

// Set a variable the way a command line does (set $fillcol "20"); the
// value is quoted, so it may be empty or hold blanks.
void set_variable(const std::string &name, const std::string &value);

// Each test starts with the editor freshly started on the fake terminal;
// start() starts it again with arguments or another screen size; fresh()
// starts it again on a text, for a table of cases each of which must find
// the editor as at start-up.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void start(const std::vector<std::string> &args = {}, int rows = 24, int cols = 80);
    void fresh(const std::string &marked);
    // Run the main loop on the keys (printed form, as FakeTerminal::keys
    // takes them) until the script runs out; its exit status.
    int run(const std::vector<std::string> &keys);
};

// A directory of the test's own under /tmp, removed with all it holds when
// it goes; with enter it is the working directory meanwhile. Declared as a
// member of a fixture, it goes after TearDown has stopped the editor.
class ScratchDir {
public:
    explicit ScratchDir(const char *tag, bool enter = false);
    ~ScratchDir();
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;

    const std::string &dir() const { return dir_; }
    std::string path(const std::string &name) const { return dir_ + "/" + name; }
    // Write bytes to the file name in the directory; read them back.
    void put(const std::string &name, const std::string &bytes) const;
    std::string get(const std::string &name) const;

private:
    std::string dir_;
    std::string saved_cwd_;  // empty unless entered
};

// An environment variable set (or, with nullptr, unset) for the life of
// the object, and put back as it was afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const char *value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    std::string name_, saved_;
    bool had_;
};

// The invisible buffer named name (made when there is none) holding
// lines and nothing else, as a procedure or macro buffer is kept;
// nullptr when it cannot be made.
norvik::BUFFER *hidden_buffer(const char *name, const std::vector<std::string> &lines);

// The lines of bp, or of the buffer named bname (none when there is no
// such buffer).
std::vector<std::string> lines_of(const norvik::BUFFER *bp);
std::vector<std::string> lines_of(const char *bname);
// The lines of bp joined with "\n", no line end after the last.
std::string text_of(const norvik::BUFFER *bp);
// The text of a kill-ring slot as it is stored (line ends as CR).
std::string slot_text(int slot);
// The current kill-ring slot, its line ends (CR) shown as "\n".
std::string kill_text();

}  // namespace norvik_test
