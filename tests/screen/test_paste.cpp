// Bracketed paste at a real terminal: the terminal told to mark pastes
// while the editor has it (and only then), pasted text going in exactly as
// it came whatever modes and bindings would make of the same keys, and a
// large paste arriving whole and quickly.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "session.h"

using namespace norvik_test;

namespace {

const std::string BE = "\x1b[?2004h";  // mark pastes
const std::string BD = "\x1b[?2004l";  // stop marking them
const std::string PS = "\x1b[200~";    // a paste starts
const std::string PE = "\x1b[201~";    // and ends
const std::string CTRL_X = "\x18";
const std::string SAVE = CTRL_X + "\x13";
const std::string EXIT = CTRL_X + "\x03";
constexpr int MSG = 23;

std::string pasted(const std::string &text) { return PS + text + PE; }

bool has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

::testing::AssertionResult start_on(Session &s, const std::string &file, const std::string &content) {
    s.write_file(file, content);
    s.options.args = {file};
    ::testing::AssertionResult started = s.start();
    if (!started) return started;
    return s.wait_for_text("File: " + file);
}

// The editor asks for pastes to be marked once it waits for keys.
::testing::AssertionResult marking(Session &s) {
    return s.wait_until([&] { return has(s.received(), BE); }, "the paste marks turned on");
}

void save_and_quit(Session &s) {
    s.send(SAVE);
    ASSERT_TRUE(s.wait_for_text(MSG, "[Wrote")) << s.dump();
    s.send(EXIT);
    ExitStatus st = s.wait_exit();
    EXPECT_TRUE(st.ended && st.code == 0) << st;
}

TEST(Paste, MarksOnWhileTheEditorHasTheTerminal) {
    struct Case {
        const char *term;
        bool marks;  // from the entry, or known for the family
    };
    const Case cases[] = {{"xterm", true}, {"tmux", true},   {"screen", true},
                          {"rxvt", true},  {"vt100", false}, {"linux", false}};
    for (const Case &c : cases) {
        SessionOptions o;
        o.term = c.term;
        Session s(o);
        ASSERT_TRUE(start_on(s, "a.txt", "text\n")) << c.term;
        if (c.marks) {
            ASSERT_TRUE(marking(s)) << c.term;
        }
        s.send("Z");
        ASSERT_TRUE(s.wait_for_text(0, "Ztext")) << c.term;
        s.send(EXIT + "y");
        ASSERT_TRUE(s.wait_exit().ended) << c.term;
        const std::string &out = s.received();
        if (!c.marks) {
            EXPECT_FALSE(has(out, "2004")) << c.term;
            continue;
        }
        // Turned off for good before the terminal goes back.
        size_t off = out.rfind(BD);
        ASSERT_NE(off, std::string::npos) << c.term;
        EXPECT_GT(off, out.rfind(BE)) << c.term;
        EXPECT_TRUE(same_settings(s.tty_settings(), s.initial_settings())) << c.term;
    }
}

TEST(Paste, MarksOffAroundShellCommandsAndOnTheSignalThatEndsTheEditor) {
    Session s;
    ASSERT_TRUE(start_on(s, "a.txt", "text\n"));
    ASSERT_TRUE(marking(s));
    s.clear_received();
    s.send(CTRL_X + "!true\r");
    ASSERT_TRUE(s.wait_for_text(MSG, "[End]"));
    EXPECT_TRUE(has(s.received(), BD)) << visible(s.received());
    // On again for the key that ends the pause.
    ASSERT_TRUE(marking(s));
    s.send("Z");
    ASSERT_TRUE(s.wait_for_text(0, "text"));
    s.clear_received();
    s.signal(SIGTERM);
    ASSERT_TRUE(s.wait_exit().ended);
    EXPECT_TRUE(has(s.received(), BD)) << visible(s.received());
}

TEST(Paste, SwitchedOffByTheStartupFileTheTerminalNeverHearsOfIt) {
    Session s;
    s.write_file(s.home() + "/.vedrarc", "set $bpaste FALSE\n");
    ASSERT_TRUE(start_on(s, "a.txt", "text\n"));
    s.send("Z");
    ASSERT_TRUE(s.wait_for_text(0, "Ztext"));
    // Marks typed by hand are keys again, as they always were.
    s.send(pasted("q"));
    ASSERT_TRUE(s.wait_for_text(0, "Z200~q201~text"));
    s.send(EXIT + "y");
    ASSERT_TRUE(s.wait_exit().ended);
    EXPECT_FALSE(has(s.received(), "2004"));
}

TEST(Paste, SwitchedOffWhileRunningTheTerminalIsToldAtOnce) {
    Session s;
    ASSERT_TRUE(start_on(s, "a.txt", "text\n"));
    ASSERT_TRUE(marking(s));
    s.clear_received();
    s.send("\x1b\x18set $bpaste FALSE\r");  // M-^X: a command line
    ASSERT_TRUE(s.wait_until([&] { return has(s.received(), BD); }, "the paste marks turned off"));
    s.send(EXIT + "y");
    ASSERT_TRUE(s.wait_exit().ended);
    EXPECT_EQ(s.received().find(BD), s.received().rfind(BD)) << "turned off once only";
    EXPECT_FALSE(has(s.received(), BE));
}

// Everything CMODE, WRAP and the bindings would act on, typed; pasted,
// it must arrive untouched, line ends made plain.
TEST(Paste, TextGoesInLiterallyWhateverTheModesAndBindings) {
    Session s;
    s.write_file(s.home() + "/.vedrarc", "add-global-mode CMODE\nadd-global-mode WRAP\nset $fillcol 10\n");
    ASSERT_TRUE(start_on(s, "x.c", ""));
    ASSERT_TRUE(s.wait_for_text("CMODE")) << s.dump();
    const std::string text =
        "int main(void)\r{\r    if (x) {\r\t\treturn a long long line with blanks;\r    }\r"
        "#define X 1\r" "  }  ]  )\n"  // LF and CR LF are line ends too
        "keys: \x18\x03 \x1bx \x07 \x15 \x11 \x7f end\r\n"
        "nul:" + std::string(1, '\0') + ":\r" "no newline at the end";
    ASSERT_TRUE(marking(s));
    s.send(pasted(text));
    ASSERT_TRUE(s.wait_for_text("no newline at the end"));
    // Typing is itself again afterwards: the typed blank wraps the line.
    s.send(" typed");
    ASSERT_TRUE(s.wait_for_text("end typed"));
    save_and_quit(s);
    const std::string expected =
        "int main(void)\n{\n    if (x) {\n\t\treturn a long long line with blanks;\n    }\n"
        "#define X 1\n" "  }  ]  )\n"
        "keys: \x18\x03 \x1bx \x07 \x15 \x11 \x7f end\n"
        "nul:" + std::string(1, '\0') + ":\n" "no newline at the\nend typed\n";
    EXPECT_EQ(visible(s.read_file("x.c")), visible(expected));
}

// The end mark is found across reads and next to bytes that only look like
// its start; a paste whose end mark never comes ends when it goes quiet,
// and the late end mark is swallowed.
TEST(Paste, EndMarkFoundWhereverItFallsAndMissedOnesTimeOut) {
    Session s;
    ASSERT_TRUE(start_on(s, "a.txt", ""));
    ASSERT_TRUE(marking(s));
    s.send(PS + "x\x1b[20y\x1b[201\x1b\x1b[20");
    s.drain();
    usleep(100 * 1000);  // the rest of the mark comes in a later read
    s.send("1~z");
    ASSERT_TRUE(s.wait_for_text(0, "x^[[20y^[[201^[z")) << s.dump();
    s.send(PS + "abc");
    ASSERT_TRUE(s.wait_for_text(0, "zabc")) << s.dump();  // after a second of quiet
    s.send(PE + "d");
    ASSERT_TRUE(s.wait_for_text(0, "zabcd")) << s.dump();
    save_and_quit(s);
    EXPECT_EQ(visible(s.read_file("a.txt")), visible("x\x1b[20y\x1b[201\x1bzabcd\n"));
}

TEST(Paste, ViewModeRefusesItAsItRefusesTyping) {
    Session s;
    s.options.args = {"-v", "a.txt"};
    s.write_file("a.txt", "text\n");
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.wait_for_text("(VIEW)"));
    ASSERT_TRUE(marking(s));
    s.send(pasted("one\rtwo\r"));
    ASSERT_TRUE(s.wait_for_text(MSG, "[Key illegal in VIEW mode]"));
    EXPECT_EQ(s.row(0), "text");
    EXPECT_EQ(s.row(1), "");
    s.send(EXIT);
    ExitStatus st = s.wait_exit();
    EXPECT_TRUE(st.ended && st.code == 0) << st << "\n" << s.dump();
}

// Recorded in a keyboard macro, a paste is replayed as the same paste.
TEST(Paste, KeyboardMacroReplaysThePaste) {
    Session s;
    ASSERT_TRUE(start_on(s, "x.c", "end\n"));
    ASSERT_TRUE(marking(s));
    s.send(CTRL_X + "(");
    ASSERT_TRUE(s.wait_for_text(MSG, "[Start macro]"));
    s.send(pasted("{\r}\r"));
    s.send(CTRL_X + ")");
    ASSERT_TRUE(s.wait_for_text(MSG, "[End macro]"));
    s.send(CTRL_X + "e");
    ASSERT_TRUE(s.wait_until([&] { return s.row(3) == "}"; }, "the paste replayed"));
    save_and_quit(s);
    EXPECT_EQ(s.read_file("x.c"), "{\n}\n{\n}\nend\n");
}

TEST(Paste, OneUndoStepTakesTheWholePasteBack) {
    Session s;
    ASSERT_TRUE(start_on(s, "x.c", "end\n"));
    ASSERT_TRUE(marking(s));
    s.send("a");
    s.send(pasted("one\rtwo\rthree "));
    ASSERT_TRUE(s.wait_for_text(2, "three end"));
    s.send(CTRL_X + "u");  // undo: the paste goes, the typed a stays
    ASSERT_TRUE(s.wait_for_text(0, "aend"));
    EXPECT_EQ(s.row(1), "");
    s.send("\x1b_");  // redo
    ASSERT_TRUE(s.wait_for_text(2, "three end"));
    save_and_quit(s);
    EXPECT_EQ(s.read_file("x.c"), "aone\ntwo\nthree end\n");
}

TEST(Paste, LargePasteArrivesWholeAndFast) {
    // About 83 KB of indented C, line ends as terminals send them.
    std::string text, expected;
    for (int i = 0; i < 2000; ++i) {
        std::string line = (i % 3 == 0 ? "}" : "    if (value_" + std::to_string(i) + " > limit) {") +
                           std::string((size_t)(i % 7), ' ') + "  /* a remark on it */";
        text += line + "\r";
        expected += line + "\n";
    }
    ASSERT_GT(text.size(), 80000u);
    Session s;
    s.write_file(s.home() + "/.vedrarc", "add-global-mode CMODE\nadd-global-mode WRAP\nset $fillcol 20\n");
    ASSERT_TRUE(start_on(s, "big.c", "end\n"));
    ASSERT_TRUE(marking(s));
    auto start = std::chrono::steady_clock::now();
    s.send(pasted(text) + SAVE);
    ASSERT_TRUE(s.wait_for_text(MSG, "[Wrote 2001 lines]")) << s.dump();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Generous for a sanitizer build on a loaded machine; a release build
    // takes a few hundredths of a second.
    EXPECT_LT(seconds, 2.0);
    EXPECT_TRUE(s.read_file("big.c") == expected + "end\n") << "the saved text differs from the paste";
    s.send(EXIT);
    EXPECT_TRUE(s.wait_exit().ended);
}

}  // namespace

// Into the answer editors a paste goes in as text, never as keys: its
// line end and ^G neither end nor cancel the prompt.
TEST(Paste, IntoANamePromptTheNameArrivesWhole) {
    Session s;
    ASSERT_TRUE(start_on(s, "a.txt", "text\n"));
    ASSERT_TRUE(marking(s));
    s.send(CTRL_X + "\x06");  // find-file
    ASSERT_TRUE(s.wait_for_text(MSG, "Find file"));
    s.send(pasted("ne\r\x07w name.txt\r\n"));
    ASSERT_TRUE(s.wait_for_text(MSG, "new name.txt")) << s.dump();
    s.send("\r");
    ASSERT_TRUE(s.wait_for_text("File: new name.txt")) << s.dump();
    s.send("made");
    save_and_quit(s);
    EXPECT_EQ(s.read_file("new name.txt"), "made\n");
}

TEST(Paste, IntoTheSearchPromptATwoLinePasteIsSearchedFor) {
    Session s;
    ASSERT_TRUE(start_on(s, "a.txt", "two\nthree\none \x07two\nthree tail\n"));
    ASSERT_TRUE(marking(s));
    s.send("\x13");  // search forward
    ASSERT_TRUE(s.wait_for_text(MSG, "Search <META>: "));
    s.send(pasted("\x07two\r\nthree"));
    ASSERT_TRUE(s.wait_for_text(MSG, "Search <META>: ^Gtwo<NL>three")) << s.dump();
    s.send("\x1b");
    s.send("X");
    ASSERT_TRUE(s.wait_for_text(3, "threeX tail")) << s.dump();
    save_and_quit(s);
    EXPECT_EQ(s.read_file("a.txt"), "two\nthree\none \x07two\nthreeX tail\n");
}

// In incremental search the pasted text is searched for as typed, and a
// key typed after it takes back its last byte as it would a typed one.
TEST(Paste, IntoIncrementalSearchTheTextIsSearchedForLiterally) {
    Session s;
    ASSERT_TRUE(start_on(s, "a.txt", "say hi\nthere\nsay \x07hi\nthere\n"));
    ASSERT_TRUE(marking(s));
    s.send(CTRL_X + "s");
    ASSERT_TRUE(s.wait_for_text(MSG, "ISearch"));
    s.send(pasted("\x07hi\nth"));
    ASSERT_TRUE(s.wait_for_text(MSG, "^Ghi<NL>th")) << s.dump();
    s.send("\x7f");  // delete-previous-character: the h goes
    ASSERT_TRUE(s.wait_until([&] { return !has(s.row(MSG), "<NL>th"); }, "the h taken back")) << s.dump();
    s.send("\x1bX");
    ASSERT_TRUE(s.wait_for_text(3, "tXhere")) << s.dump();
    save_and_quit(s);
    EXPECT_EQ(s.read_file("a.txt"), "say hi\nthere\nsay \x07hi\ntXhere\n");
}

// What does not fit the answer is dropped with a beep; the rest stands.
TEST(Paste, BeyondTheAnswersRoomTheRestIsDroppedWithABeep) {
    Session s;
    const std::string fits(127, 'x');  // a search pattern's room
    ASSERT_TRUE(start_on(s, "a.txt", fits + "Y\n"));
    ASSERT_TRUE(marking(s));
    s.send("\x13");
    ASSERT_TRUE(s.wait_for_text(MSG, "Search <META>: "));
    size_t before = s.received().size();
    s.send(pasted(fits + "xyz"));
    ASSERT_TRUE(s.wait_until([&] { return s.received().find('\a', before) != std::string::npos; },
                             "a beep"));
    s.send("\x1bZ");
    ASSERT_TRUE(s.wait_for_text(0, "Z")) << s.dump();
    save_and_quit(s);
    EXPECT_EQ(s.read_file("a.txt"), fits + "ZY\n");  // the whole paste would not be found
}
