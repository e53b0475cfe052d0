// The terminal driver seen from outside: start-up refusals, raw mode and
// its undoing, keys that only arrive when flow control and the tty's own
// editing are off, function-key sequences in several terminal types, and
// the signals that mean the terminal window went away.
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "session.h"

using namespace norvik_test;

namespace {

const std::string CTRL_Q = "\x11";
const std::string CTRL_S = "\x13";
const std::string CTRL_G = "\x07";
const std::string CTRL_X = "\x18";
const std::string SAVE = CTRL_X + CTRL_S;
const std::string EXIT = CTRL_X + "\x03";

// The editor has drawn its first screen.
::testing::AssertionResult ready(Session &s) { return s.wait_for_text("Norvik"); }

::testing::AssertionResult start_editor(Session &s) {
    ::testing::AssertionResult started = s.start();
    if (!started) return started;
    return ready(s);
}

// Leave with ^X^C and check the terminal got its settings back.
void quit_and_check(Session &s, const std::string &what) {
    s.send(EXIT);
    ExitStatus st = s.wait_exit();
    EXPECT_TRUE(st.ended && st.code == 0) << what << ": " << st << "\n" << s.dump();
    EXPECT_TRUE(same_settings(s.tty_settings(), s.initial_settings()))
        << what << ": left " << describe_settings(s.tty_settings()) << ", found "
        << describe_settings(s.initial_settings());
}

void save_and_quit(Session &s, const std::string &what) {
    s.send(SAVE);
    ASSERT_TRUE(s.wait_for_text("[Wrote")) << what;
    quit_and_check(s, what);
}

TEST(TerminalStartup, RefusesWhatItCannotDrive) {
    struct Case {
        const char *what;
        std::string term;
        bool term_unset;
        int rows, cols;
        std::string message;
    };
    const Case cases[] = {
        {"no TERM", "", true, 24, 80, "Environment variable TERM not defined!"},
        {"unknown type", "nosuchterminal", false, 24, 80, "Unknown terminal type nosuchterminal!"},
        // The library finds no database for a name this long.
        {"no database", std::string(600, 'v'), false, 24, 80, "Cannot open termcap file"},
        {"three lines", "xterm", false, 3, 80, "Screen size is too small!"},
        {"two columns", "xterm", false, 24, 2, "Screen size is too small!"},
        {"dumb terminal", "dumb", false, 24, 80, "This terminal doesn't have enough power to run Norvik!"},
    };
    for (const Case &c : cases) {
        SessionOptions o;
        o.term = c.term;
        o.term_unset = c.term_unset;
        o.rows = c.rows;
        o.cols = c.cols;
        o.stderr_to_pipe = true;
        Session s(o);
        ASSERT_TRUE(s.start()) << c.what;
        ExitStatus st = s.wait_exit();
        EXPECT_TRUE(st.ended && st.code == 1) << c.what << ": " << st;
        EXPECT_EQ(s.stderr_text(), c.message + "\n") << c.what;
        EXPECT_EQ(s.received(), "") << c.what << ": wrote to the terminal";
        EXPECT_TRUE(same_settings(s.tty_settings(), s.initial_settings())) << c.what;
    }
}

TEST(TerminalStartup, StandardInputNotATerminal) {
    Session s;
    RunResult r = s.run_without_tty("text\n");
    EXPECT_EQ(r.status.code, 1) << r.status;
    EXPECT_EQ(r.err, "Cannot open terminal: Cannot TCGETA: Inappropriate ioctl for device\n");
    EXPECT_EQ(r.out, "");

    SessionOptions o;
    o.term_unset = true;
    Session unset(o);
    r = unset.run_without_tty();
    EXPECT_EQ(r.status.code, 1) << r.status;
    EXPECT_EQ(r.err, "Environment variable TERM not defined!\n");
}

TEST(TerminalModes, RawWhileRunningRestoredAfter) {
    for (const char *type : {"xterm", "vt100", "screen", "linux"}) {
        SessionOptions o;
        o.term = type;
        Session s(o);
        ASSERT_TRUE(start_editor(s)) << type;
        ASSERT_TRUE(s.initial_settings().c_iflag & IXON) << "the pty should start with flow control";
        termios raw = s.tty_settings();
        EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u) << type;
        EXPECT_EQ(raw.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR), 0u) << type;
        EXPECT_NE(raw.c_oflag & OPOST, 0u) << type << ": output processing stays on";
        // No colour capabilities in these entries: no colour is ever sent.
        EXPECT_FALSE(std::regex_search(s.received(), std::regex("\x1b\\[[34][0-9]m")))
            << type << " sent a colour";
        quit_and_check(s, type);
    }
}

TEST(TerminalModes, OpenAndCloseSendTheirStrings) {
    // xterm's initialisation, keypad-transmit and standout-end strings.
    const std::string is = "\x1b[!p\x1b[?3;4l\x1b[4l\x1b>", ks = "\x1b[?1h\x1b=", ke = "\x1b[?1l\x1b>";
    Session s;
    ASSERT_TRUE(start_editor(s));
    // The open: init, keypad on, and keypad on again with the flush; then
    // the screen's start-up turns the keypad on and standout off.
    EXPECT_EQ(s.received().rfind(is + ks + ks + ks + "\x1b[27m", 0), 0u) << s.received().substr(0, 80);
    s.clear_received();
    quit_and_check(s, "open and close");
    // The close: keypad off twice, the init string as a reset, keypad off.
    const std::string tail = ke + ke + is + ke;
    ASSERT_GE(s.received().size(), tail.size());
    EXPECT_EQ(s.received().substr(s.received().size() - tail.size()), tail);
}

TEST(TerminalModes, HugeWindowUsesItsTopLeftCorner) {
    SessionOptions o;
    o.rows = 510;
    o.cols = 2010;
    Session s(o);
    ASSERT_TRUE(start_editor(s));
    // 500 lines: the mode line above the message line on line 499.
    EXPECT_EQ(s.find_row("Norvik"), 498) << s.row(498);
    EXPECT_EQ(s.row(498).size(), 2000u);
    quit_and_check(s, "huge window");
}

TEST(TerminalKeys, FlowControlAndSignalCharactersAreKeys) {
    Session s;
    s.write_file("f.txt", "one\n");
    s.options.args = {"f.txt"};
    ASSERT_TRUE(start_editor(s));
    // With IXON still on, ^S would freeze the output and ^Q never arrive;
    // with ISIG, ^C, ^Z and ^\ would stop or kill the editor. In the
    // search prompt ^Q quotes each of them into the pattern.
    s.send(CTRL_S);
    ASSERT_TRUE(s.wait_for_text("Search"));
    s.send(CTRL_Q + CTRL_S + CTRL_Q + "\x03" + CTRL_Q + "\x1a" + CTRL_Q + "\x1c" + "typed");
    ASSERT_TRUE(s.wait_for_text("^S^C^Z^\\typed"));
    s.send(CTRL_G);
    ASSERT_TRUE(s.wait_for_text("[Aborted]"));
    // A real search; the lone ESC ends the pattern after the half-second
    // wait for a sequence.
    s.send(CTRL_S + "ne");
    ASSERT_TRUE(s.wait_for_text("Search <META>: ne"));
    s.send("\x1b");
    ASSERT_TRUE(s.wait_until([&] { return s.find_row("Search") < 0; }, "the search prompt to go"));
    s.send("!");
    save_and_quit(s, "flow control");
    EXPECT_EQ(s.read_file("f.txt"), "one!\n");
}

struct KeyCase {
    const char *term;
    const char *what;
    std::string down, right, end, home, ins;
};

// Cursor and editing keys as each terminal type sends them, in the keypad
// mode the editor sets, and the plain ANSI forms any terminal may send.
const KeyCase key_cases[] = {
    {"xterm", "application mode", "\x1bOB", "\x1bOC", "\x1bOF", "\x1bOH", "\x1b[2~"},
    {"xterm", "normal mode", "\x1b[B", "\x1b[C", "\x1b[F", "\x1b[H", "\x1b[2~"},
    {"vt100", "own and common sequences", "\x1bOB", "\x1bOC", "\x1b[4~", "\x1b[1~", "\x1b[2~"},
    {"screen", "own sequences", "\x1bOB", "\x1bOC", "\x1b[4~", "\x1b[1~", "\x1b[2~"},
    {"linux", "own sequences", "\x1b[B", "\x1b[C", "\x1b[4~", "\x1b[1~", "\x1b[2~"},
};

TEST(TerminalKeys, CursorKeysRunTheirCommands) {
    for (const KeyCase &k : key_cases) {
        std::string what = std::string(k.term) + " " + k.what;
        SessionOptions o;
        o.term = k.term;
        Session s(o);
        s.write_file("f.txt", "abc\ndef\nghi\n");
        s.options.args = {"f.txt"};
        ASSERT_TRUE(start_editor(s)) << what;
        // End goes to the end of the file, Home back to its start; then down
        // a line, right a character, Insert opens a space after the cursor.
        s.send(k.end + k.home + k.down + k.right + k.ins + "X");
        ASSERT_TRUE(s.wait_for_text("dX ef")) << what;
        save_and_quit(s, what);
        EXPECT_EQ(s.read_file("f.txt"), "abc\ndX ef\nghi\n") << what;
    }
}

TEST(TerminalKeys, KeysPressedOnTheEmulatedTerminal) {
    // libvterm answers the keypad mode the editor set, as a real xterm would.
    Session s;
    s.write_file("f.txt", "abc\ndef\n");
    s.options.args = {"f.txt"};
    ASSERT_TRUE(start_editor(s));
    s.press(VTERM_KEY_DOWN);
    s.press(VTERM_KEY_RIGHT);
    s.press(VTERM_KEY_RIGHT);
    s.press(VTERM_KEY_LEFT);
    s.press(VTERM_KEY_INS);
    s.send("Y");
    ASSERT_TRUE(s.wait_for_text("dY ef"));
    // ESC and a key typed together are a meta key, not a broken sequence:
    // M-< goes to the start of the file.
    s.send("\x1b<Z");
    ASSERT_TRUE(s.wait_for_text("Zabc"));
    save_and_quit(s, "pressed keys");
    EXPECT_EQ(s.read_file("f.txt"), "Zabc\ndY ef\n");
}

TEST(TerminalKeys, PaletteAddsASequence) {
    Session s;
    s.write_file("f.txt", "abc\ndef\n");
    // A sequence the terminal entry does not know, sending next-line's key.
    s.options.args = {"-i$palette", "KEYMAP FNN \x1b[99~", "f.txt"};
    ASSERT_TRUE(start_editor(s));
    s.send("\x1b[99~W");
    ASSERT_TRUE(s.wait_for_text("Wdef"));
    save_and_quit(s, "palette");
    EXPECT_EQ(s.read_file("f.txt"), "abc\nWdef\n");
}

// A terminal type of the test's own, compiled into a directory that
// TERMINFO points the editor at.
::testing::AssertionResult install_terminal(Session &s, const std::string &source) {
    std::string dir = s.home() + "/terminfo";
    std::string file = s.home() + "/entry.ti";
    std::ofstream(file) << source;
    std::string cmd = "tic -x -o '" + dir + "' '" + file + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return ::testing::AssertionFailure() << "tic failed on\n" << source;
    s.options.env.push_back({"TERMINFO", dir});
    return ::testing::AssertionSuccess();
}

// The key each capability's string delivers, as describe-key names it.
::testing::AssertionResult describes(Session &s, const std::string &bytes, const std::string &name) {
    int last = s.rows() - 1;
    s.send(CTRL_X + "?");
    auto prompt = s.wait_until([&] { return s.row(last) == ": describe-key"; }, "the describe-key prompt");
    if (!prompt) return prompt;
    s.send(bytes);
    return s.wait_until([&] { return s.row(last).rfind(": describe-key " + name + " ", 0) == 0; },
                        "describe-key " + name);
}

TEST(TerminalTypes, EveryKeyCapabilityGivesItsKey) {
    // Capability (terminfo name), termcap name, key.
    const struct {
        const char *cap, *tc, *key;
    } keys[] = {
        {"cbt", "bt", "S-^i"},   {"kf1", "k1", "FN1"},    {"kf2", "k2", "FN2"},    {"kf3", "k3", "FN3"},
        {"kf4", "k4", "FN4"},    {"kf5", "k5", "FN5"},    {"kf6", "k6", "FN6"},    {"kf7", "k7", "FN7"},
        {"kf8", "k8", "FN8"},    {"kf9", "k9", "FN9"},    {"kf0", "k0", "FN0"},    {"kf10", "k;", "FN0"},
        {"kf11", "F1", "S-FN1"}, {"kf12", "F2", "S-FN2"}, {"kf13", "F3", "S-FN3"}, {"kf14", "F4", "S-FN4"},
        {"kf15", "F5", "S-FN5"}, {"kf16", "F6", "S-FN6"}, {"kf17", "F7", "S-FN7"}, {"kf18", "F8", "S-FN8"},
        {"kf19", "F9", "S-FN9"}, {"kf20", "FA", "S-FN0"}, {"kil1", "kA", "^O"},    {"kbs", "kb", "^H"},
        {"kclr", "kC", "^L"},    {"kdch1", "kD", "FND"},  {"kcud1", "kd", "FNN"},  {"kel", "kE", "^K"},
        {"kind", "kF", "^V"},    {"kll", "kH", "FN>"},    {"kend", "@7", "FN>"},   {"khome", "kh", "FN<"},
        {"kich1", "kI", "FNC"},  {"kdl1", "kL", "^K"},    {"kcub1", "kl", "FNB"},  {"knp", "kN", "FNV"},
        {"kpp", "kP", "FNZ"},    {"kri", "kR", "^Z"},     {"kcuf1", "kr", "FNF"},  {"kcuu1", "ku", "FNP"},
    };
    static_assert(sizeof keys / sizeof keys[0] == 40);
    std::string entry = "nvk-keys|every key its own string,\n\tcols#80, lines#24, clear=\\E[H\\E[2J,"
                        " cup=\\E[%i%p1%d;%p2%dH, cuu1=\\E[A, el=\\E[K,\n";
    auto seq = [](int i) { return "\x1b[" + std::to_string(10 + i) + "~"; };
    for (int i = 0; i < 40; ++i) entry += "\t" + std::string(keys[i].cap) + "=\\E[" + std::to_string(10 + i) + "~,\n";
    SessionOptions o;
    o.term = "nvk-keys";
    Session s(o);
    ASSERT_TRUE(install_terminal(s, entry));
    ASSERT_TRUE(start_editor(s));
    for (int i = 0; i < 40; ++i) EXPECT_TRUE(describes(s, seq(i), keys[i].key)) << keys[i].tc;
    quit_and_check(s, "every key");
}

TEST(TerminalTypes, WithoutClearOrCursorAddressing) {
    // No clear: the screen is erased row by row, so what was on it before
    // goes. Colour strings in the entry itself switch colours on. Of two
    // keys with one string the first in the table (cursor down before home)
    // keeps it.
    const std::string noclear =
        "nvk-noclear|no clear screen,\n\tcols#80, lines#24, cup=\\E[%i%p1%d;%p2%dH, cuu1=\\E[A, el=\\E[K,\n"
        "\tc0=\\E[30m, c7=\\E[37m, d0=\\E[40m, kcud1=\\E[9~, khome=\\E[9~,\n";
    // No cursor addressing: moves go from the home position.
    const std::string nocup =
        "nvk-nocup|no cursor addressing,\n\tcols#80, lines#24, clear=\\E[H\\E[2J, home=\\E[H,"
        " cud1=\\E[B, cuf1=\\E[C, cud=\\E[%p1%dB, el=\\E[K,\n";
    for (const auto &[type, entry] : {std::pair{"nvk-noclear", noclear}, std::pair{"nvk-nocup", nocup}}) {
        SessionOptions o;
        o.term = type;
        o.program = "/bin/sh";
        o.args = {"-c", "printf 'junk\\n\\n    junk'; exec \"$0\" f.txt", norvik_binary()};
        Session s(o);
        s.write_file("f.txt", "abc\n\tdef\n");
        ASSERT_TRUE(install_terminal(s, entry)) << type;
        ASSERT_TRUE(s.start()) << type;
        ASSERT_TRUE(s.wait_for_text(22, "==== Norvik")) << type;
        EXPECT_EQ(s.row(0), "abc") << type << "\n" << s.dump();
        EXPECT_EQ(s.row(1), "        def") << type;
        EXPECT_EQ(s.row(2), "") << type;
        s.send("\x0e\x05");  // ^N ^E: the end of the second line
        EXPECT_TRUE(s.wait_for_cursor(1, 11)) << type;
        if (std::string(type) == "nvk-noclear") {
            EXPECT_NE(s.received().find("\x1b[37m\x1b[40m"), std::string::npos);
            EXPECT_TRUE(describes(s, "\x1b[9~", "FNN"));
        }
        quit_and_check(s, type);
    }
}

TEST(TerminalColours, OnlyWithAForegroundZeroString) {
    // The palette gives foreground 7 and background 0 their strings; the
    // first clear of the screen sends the global colours (7 on 0), but only
    // when foreground 0 has a string too.
    const std::vector<std::string> fg7 = {"-i$palette", "CLRMAP 7 \x1b[37m", "-i$palette", "CLRMAP 8 \x1b[40m"};
    const std::vector<std::string> fg0 = {"-i$palette", "CLRMAP 0 \x1b[30m"};
    for (bool with_c0 : {true, false}) {
        Session s;
        s.options.args = fg7;
        if (with_c0) s.options.args.insert(s.options.args.end(), fg0.begin(), fg0.end());
        ASSERT_TRUE(start_editor(s)) << with_c0;
        bool sent = s.received().find("\x1b[37m") != std::string::npos &&
                    s.received().find("\x1b[40m") != std::string::npos;
        EXPECT_EQ(sent, with_c0) << "with c0: " << with_c0;
        EXPECT_EQ(std::regex_search(s.received(), std::regex("\x1b\\[[34][0-9]m")), with_c0);
        quit_and_check(s, "colours");
    }
}

TEST(TerminalScroll, ScrolledScreensMatchTheText) {
    struct Case {
        const char *term;
        const char *scrolls;  // what the scroll looks like on the wire
    };
    const Case cases[] = {
        {"xterm", "\x1b\\[\\d+;\\d+r"}, {"vt100", "\x1b\\[\\d+;\\d+r"},
        {"screen", "\x1b\\[\\d+;\\d+r"}, {"linux", "\x1b\\[\\d+;\\d+r"},
        {"ansi", "\x1b\\[\\d*M"},  // no scroll region: delete and insert line
    };
    // Each line shares no column with the others, so moving rows is
    // cheaper than rewriting them in place.
    auto line = [](int i) {
        std::string s = std::to_string(i) + " ";
        for (int k = 0; k < 40; ++k) s += (char)('a' + (i * 7 + k) % 26);
        return s;
    };
    std::string text;
    for (int i = 1; i <= 100; ++i) text += line(i) + "\n";
    for (const Case &c : cases) {
        const char *type = c.term;
        SessionOptions o;
        o.term = type;
        Session s(o);
        s.write_file("f.txt", text);
        s.options.args = {"f.txt"};
        ASSERT_TRUE(start_editor(s)) << type;
        // Every text row shows the line after the one above it, the cursor
        // is on the line dot is on, and the mode line stays in place.
        auto shows = [&](int dotline) {
            return [&s, &line, dotline] {
                int first = -1;
                if (std::sscanf(s.row(0).c_str(), "%d", &first) != 1) return false;
                for (int r = 1; r < 22; ++r)
                    if (s.row(r) != line(first + r)) return false;
                return s.row(s.cursor().first) == line(dotline) && s.row(22).find("Norvik") != std::string::npos;
            };
        };
        s.send(std::string(30, '\x0e'));  // ^N thirty times: the window moves down
        EXPECT_TRUE(s.wait_until(shows(31), "line 31 at the cursor")) << type;
        EXPECT_NE(s.row(0), line(1)) << type;
        EXPECT_TRUE(std::regex_search(s.received(), std::regex(c.scrolls))) << type << ": no scrolling seen";
        s.send(std::string(25, '\x10'));  // ^P: and back up
        EXPECT_TRUE(s.wait_until(shows(6), "line 6 at the cursor")) << type;
        quit_and_check(s, type);
    }
}

TEST(TerminalSignals, HangUpAndTerminateRestoreTheTerminal) {
    struct Case {
        const char *what;
        int sig;  // 0: close the terminal window
        bool ignore_hup;
    };
    const Case cases[] = {
        {"SIGHUP", SIGHUP, false},
        {"SIGTERM", SIGTERM, false},
        {"window closed", 0, false},
        {"window closed under nohup", 0, true},
    };
    for (const Case &c : cases) {
        SessionOptions o;
        o.ignore_sighup = c.ignore_hup;
        Session s(o);
        ASSERT_TRUE(start_editor(s)) << c.what;
        ASSERT_FALSE(same_settings(s.tty_settings(), s.initial_settings())) << c.what;
        if (c.sig != 0)
            s.signal(c.sig);
        else
            s.hangup();
        ExitStatus st = s.wait_exit();
        EXPECT_TRUE(st.ended && st.code == 1) << c.what << ": " << st;
        if (c.sig != 0) {
            EXPECT_TRUE(same_settings(s.tty_settings(), s.initial_settings())) << c.what;
            // The keypad is switched back before the settings.
            EXPECT_NE(s.received().rfind("\x1b[?1l\x1b>"), std::string::npos) << c.what;
        }
    }
}

}  // namespace
