// Random editing sessions for the undo history, shared by the unit test
// (a fixed seed) and the fuzz target (bytes from the fuzzer): a small
// buffer, a script of editing commands with counts, then everything undone
// and redone, each time compared with the text before and after.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace undo_test {

using Keys = std::vector<std::string>;

struct Session {
    std::vector<std::string> lines;  // the text as read
    int dot_line = 0;                // dot: line (lines.size() for the end) and offset
    int dot_off = 0;
    int modes = 0;                   // buffer modes for the session (wrap, overwrite)
    Keys script;                     // the keys typed
};

// Type the keys through the main loop; the script's end leaves it (a
// prefix key left over is dropped).
void type_keys(const Keys &k);

// A session made from choices: pick(n) gives a number in 0 .. n - 1.
Session make_session(const std::function<int(int)> &pick);

// Load the session's text into the current buffer as if just read (dot
// where it says, no history), run its script through the main loop, undo
// everything and redo everything. Returns what went wrong, "" when
// nothing did.
std::string run_session(const Session &s);

}  // namespace undo_test
