// The editor (or any program) in a pseudo-terminal, its screen read back
// through libvterm.
//
//   Session s;                       // 24x80, TERM=xterm, empty HOME and dir
//   s.write_file("a.txt", "hello\n");
//   s.args = {"a.txt"};              // or SessionOptions
//   ASSERT_TRUE(s.start());
//   ASSERT_TRUE(s.wait_for_text("hello"));
//   s.send("\x18\x03");              // ^X^C
//   EXPECT_EQ(s.wait_exit().code, 0);
//
// Waits poll the pty with a deadline and return as soon as the condition
// holds; a failed wait carries the whole screen in its message. Nothing
// here sleeps or starts threads.
#pragma once

#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace norvik_test {

using Millis = std::chrono::milliseconds;
// Long enough for a loaded two-core machine running sanitizer builds;
// waits end as soon as the screen is right, so this costs nothing then.
constexpr Millis DEFAULT_WAIT{10000};

// The norvik binary of this build.
const char *norvik_binary();

struct SessionOptions {
    int rows = 24;
    int cols = 80;
    std::string term = "xterm";  // TERM given to the program
    bool term_unset = false;     // no TERM at all
    std::string program;         // empty: the norvik binary
    std::vector<std::string> args;                            // after the program name
    std::vector<std::pair<std::string, std::string>> env;     // added or replaced
    bool stderr_to_pipe = false;  // standard error collected apart from the screen
    bool ignore_sighup = false;   // start with SIGHUP ignored, as nohup does
    bool utf8 = false;            // decode output as UTF-8 (else one byte per cell)
};

struct ExitStatus {
    bool ended = false;  // false: still running at the deadline
    int code = -1;       // exit status when it exited
    int signal = 0;      // the signal that killed it, if one did
};

std::ostream &operator<<(std::ostream &os, const ExitStatus &st);

struct CellInfo {
    std::string text;    // the character as UTF-8 (" " for an empty cell)
    unsigned ch = ' ';   // its code point
    bool reverse = false;
    bool bold = false;
    bool underline = false;
    int fg = -1;         // palette index; -1 the default colour, -2 a direct colour
    int bg = -1;
};

struct RunResult {
    ExitStatus status;
    std::string out;  // standard output
    std::string err;  // standard error
};

class Session {
public:
    explicit Session(SessionOptions opts = {});
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    SessionOptions options;

    // The empty temporary HOME and working directory (removed at the end).
    const std::string &home() const { return home_; }
    const std::string &dir() const { return dir_; }
    // Paths relative to dir() unless absolute.
    std::string path(const std::string &name) const;
    void write_file(const std::string &name, const std::string &content) const;
    std::string read_file(const std::string &name) const;
    bool file_exists(const std::string &name) const;

    // Start the program in a pty of options.rows x options.cols.
    ::testing::AssertionResult start();
    // Run the program with standard input not a terminal (a pipe holding
    // `input`), standard output and error captured.
    RunResult run_without_tty(const std::string &input = "", Millis timeout = DEFAULT_WAIT);

    // Type raw bytes.
    void send(std::string_view bytes);
    // Press a key the way the terminal would send it in its current modes
    // (cursor keys follow the keypad/application mode the program set).
    void press(int key, VTermModifier mod = VTERM_MOD_NONE);  // a VTermKey or VTERM_KEY_FUNCTION(n)

    // Wait until pred() holds on the screen.
    ::testing::AssertionResult wait_until(const std::function<bool()> &pred, const std::string &what,
                                          Millis timeout = DEFAULT_WAIT);
    ::testing::AssertionResult wait_for_text(const std::string &text, Millis timeout = DEFAULT_WAIT);
    ::testing::AssertionResult wait_for_text(int row, const std::string &text,
                                             Millis timeout = DEFAULT_WAIT);
    ::testing::AssertionResult wait_for_cursor(int row, int col, Millis timeout = DEFAULT_WAIT);
    // Read whatever output is waiting now, without waiting.
    void drain();

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    // Row r as UTF-8 text, trailing blanks removed; row_raw keeps them.
    std::string row(int r) const;
    std::string row_raw(int r) const;
    // Row r with one byte per cell (code points above 255 become '?'),
    // trailing blanks removed like row().
    std::string row_latin1(int r) const;
    std::vector<std::string> screen() const;
    // First row containing text, or -1.
    int find_row(const std::string &text) const;
    std::pair<int, int> cursor() const;  // (row, column)
    CellInfo cell(int r, int c) const;
    // The whole screen with row numbers and the cursor, for messages.
    std::string dump() const;

    // Every byte the program wrote to the terminal since the start (or
    // since clear_received).
    const std::string &received() const { return received_; }
    void clear_received() { received_.clear(); }

    // Change the window size (the program gets SIGWINCH).
    void resize(int rows, int cols);
    // Send a signal to the program.
    void signal(int sig);
    // Close the terminal window: the pty's master side goes away.
    void hangup();
    bool running();
    ExitStatus wait_exit(Millis timeout = DEFAULT_WAIT);
    // Standard error collected so far (stderr_to_pipe).
    const std::string &stderr_text() const { return err_; }

    // The line settings of the program's terminal now, and as they were
    // when the pty was made.
    termios tty_settings() const;
    const termios &initial_settings() const { return initial_; }

private:
    void make_dirs();
    std::vector<std::string> environment() const;
    void child_exec(const std::vector<std::string> &env) const;
    // Wait up to `ms` for output, the child's end or room to write; read
    // and feed what came. Returns false when nothing can happen any more.
    bool pump(int ms);
    void feed(const char *buf, size_t n);
    void flush_out(Millis timeout);
    void reap(bool block);
    static void on_vterm_output(const char *s, size_t len, void *user);

    std::string root_, home_, dir_;
    int rows_ = 0, cols_ = 0;
    int master_ = -1;
    int slave_ = -1;   // kept open until the end, so the settings stay readable
    int errfd_ = -1;
    int pidfd_ = -1;
    int pid_ = -1;
    ExitStatus status_;
    bool hung_up_ = false;  // no more output can come from the terminal
    termios initial_{};
    termios final_{};  // the settings when the program ended
    VTerm *vt_ = nullptr;
    VTermScreen *vts_ = nullptr;
    std::string pending_out_;  // bytes for the program not yet written
    std::string received_;
    std::string utf8_partial_;  // the start of a character still to come (utf8)
    std::string err_;
};

// Small file and text helpers for the test programs built on sessions.
bool path_exists(const std::string &p);
std::string slurp(const std::string &p);  // the whole file, empty when unreadable
// Line ends shown as "$" and a newline, other control bytes as ^X.
std::string visible(const std::string &s);
// Print why a case failed, with the screen, and return 1 (a failing status).
int fail(const std::string &why, const Session &s);

// Two line settings agree in every flag and control character the editor
// could have changed.
bool same_settings(const termios &a, const termios &b);
std::string describe_settings(const termios &t);

}  // namespace norvik_test
