// A terminal for unit tests: scripted keys in, every operation recorded.
//
// FakeTerminal::install() puts its functions in the slots of `term`, so
// the editor can be started (editor_start) and driven without a real
// terminal. Keys are given in the printed key form ("^X^F", "M-X", "FNP",
// "abc" for plain text); when the script runs out, getchar asks the editor
// to exit with status 255 and delivers ^G, so a waiting prompt aborts and a
// test can never hang; the main loop leaves without running that key.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace norvik_test {

struct FakeTerminal {
    int rows = 24;               // terminal lines, message line included
    int cols = 80;
    bool has_eol = true;         // the terminal can erase to end of line
    bool has_rev = true;         // reverse video
    bool has_scroll = true;      // scroll region / insert-delete line
    bool has_insdel = true;      // insert and delete characters
    std::vector<int> input;      // raw input units still to deliver
    size_t input_pos = 0;
    std::string output;          // every byte sent, cursor moves as "\x1b[r;cH"
    int cursor_row = 0, cursor_col = 0;
    int beeps = 0;
    bool typeahead = false;      // what typahead() reports
    // Units typed while the editor works: the abort poll may take one
    // out; getchar delivers what is left after `input`.
    std::vector<int> arrived;
    // When set, the units in `arrived` come only once it says so.
    std::function<bool()> arrive_when;
    bool opened = false;

    // Install into `term` (and typahead); sizes are read at t_open.
    void install();
    // Append keys in printed form, e.g. keys("^U", "1", "2", "x"); each
    // argument is one key, except plain text of several characters,
    // which is typed character by character.
    void keys(const std::vector<std::string> &printed);
    // Append raw bytes, each delivered as one unit.
    void type(const std::string &bytes);
    // The bytes sent since the last call.
    std::string take_output();
    // The window changes size: what the terminal shows is cut or padded
    // with blanks, and the editor hears of it as from the real driver.
    void resize(int new_rows, int new_cols);
};

// Row r as the terminal shows it now (what was written there since the
// last clear), for checking the end result of redisplay.
std::string screen_row(int r);

// The one fake terminal the editor is attached to.
FakeTerminal &fake();

// Start the editor on the fake terminal with the given arguments (program
// name not included) in a fresh state; returns editor_start's result.
int start_editor(const std::vector<std::string> &args = {}, int rows = 24, int cols = 80);
// Run the main loop on the scripted keys; returns the exit status.
int run_editor();
// Tidy up, freeing everything (safe to call twice).
void stop_editor();

}  // namespace norvik_test
