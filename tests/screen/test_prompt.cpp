// Prompts on the real terminal: editing an answer, name completion with
// the candidate pop-up, aborting, and the help window.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "session.h"

using norvik_test::Session;

namespace {

const int MSG = 23;  // the message line of a 24-row terminal

::testing::AssertionResult started(Session &s) {
    ::testing::AssertionResult r = s.start();
    if (!r) return r;
    return s.wait_for_text("Norvik");
}

// The message line shows exactly `text` (trailing blanks aside).
::testing::AssertionResult message_is(Session &s, const std::string &text) {
    return s.wait_until([&] { return s.row(MSG) == text; }, "message line \"" + text + "\"");
}

}  // namespace

// Each case types into the apropos prompt, checks the message line, then
// ends the answer with Enter and checks the listing it selected.
TEST(ScreenPrompt, EditingKeys) {
    struct Case {
        std::string keys;
        std::string shown;   // message line before Enter
        std::string listed;  // a line the listing then shows
    } cases[] = {
        {"bind", "Apropos string: bind", "unbind-key"},
        {"biX\bnd", "Apropos string: bind", "describe-bindings"},
        {"bi\x7f\x7f" "bind", "Apropos string: bind", "bind-to-key"},
        {"xyz\x15" "bind", "Apropos string: bind", "unbind-key"},
        {"\x11\r", "Apropos string: <NL>", ""},
        {"\x11\r\x7f" "bind", "Apropos string: bind", "bind-to-key"},
        {"\x11\x01", "Apropos string: ^A", ""},
    };
    for (const Case &c : cases) {
        Session s;
        ASSERT_TRUE(started(s));
        s.send("\x1b" "a");
        ASSERT_TRUE(message_is(s, "Apropos string:"));
        s.send(c.keys);
        ASSERT_TRUE(message_is(s, c.shown)) << c.shown;
        s.send("\r");
        if (!c.listed.empty()) {
            ASSERT_TRUE(s.wait_for_text(c.listed)) << c.shown;
            // Only names holding the answer are listed.
            EXPECT_EQ(s.find_row("abort-command"), -1) << s.dump();
        }
        s.send("\x18\x03");
        EXPECT_TRUE(s.wait_exit().ended);
    }
}

TEST(ScreenPrompt, KillAnswerAndAbort) {
    Session s;
    ASSERT_TRUE(started(s));
    // ^K ends the prompt with an empty answer that counts: everything listed.
    s.send("\x1b" "axyz\x0b");
    ASSERT_TRUE(s.wait_for_text("abort-command"));
    s.send("\x01");  // leaves the pop-up, then moves to the line start
    s.send("\x1b" "aab");
    ASSERT_TRUE(message_is(s, "Apropos string: ab"));
    s.send("\x07");
    ASSERT_TRUE(message_is(s, "[Aborted]"));
    s.send("\x18\x06" "ab");
    ASSERT_TRUE(message_is(s, "Find file: ab"));
    s.send("\x07");
    ASSERT_TRUE(message_is(s, "[Aborted]"));
    s.send("\x18\x03");
    EXPECT_TRUE(s.wait_exit().ended);
}

TEST(ScreenPrompt, CommandNameCompletion) {
    Session s;
    ASSERT_TRUE(started(s));
    // Unique: completed and accepted by the space; the key comes next.
    s.send("\x1bkbind-t ");
    ASSERT_TRUE(message_is(s, ": bind-to-key bind-to-key"));
    s.send("\x18q");
    ASSERT_TRUE(message_is(s, ": bind-to-key bind-to-key ^XQ"));
    s.send("\x18?\x18q");
    ASSERT_TRUE(message_is(s, ": describe-key ^XQ bind-to-key"));

    // Ambiguous: completed as far as the names agree, the candidates
    // popped up; the key that leaves the pop-up goes on with the answer.
    s.send("\x1bkdes ");
    ASSERT_TRUE(s.wait_for_text("describe-bindings"));
    EXPECT_NE(s.find_row("describe-key"), -1) << s.dump();
    s.send("k ");
    ASSERT_TRUE(message_is(s, ": bind-to-key describe-key"));
    s.send("\x18w");
    ASSERT_TRUE(message_is(s, ": bind-to-key describe-key ^XW"));

    // No match: a beep, nothing added, and an empty list (only the
    // closing line of the pop-up); the key that leaves it is typed on.
    s.send("\x1bkzz");
    ASSERT_TRUE(message_is(s, ": bind-to-key zz"));
    s.clear_received();
    s.send(" ");
    ASSERT_TRUE(s.wait_until([&] { return s.received().find('\a') != std::string::npos; }, "a beep"));
    ASSERT_TRUE(s.wait_for_text(0, std::string(42, '-')));
    EXPECT_EQ(s.row(MSG), ": bind-to-key zz");
    s.send("q");
    ASSERT_TRUE(message_is(s, ": bind-to-key zzq"));
    s.send("\x07\x18\x03");
    EXPECT_TRUE(s.wait_exit().ended);
}

TEST(ScreenPrompt, FileNameCompletion) {
    Session s;
    s.write_file("alpha.txt", "first file\n");
    s.write_file("alpine.txt", "second file\n");
    ASSERT_EQ(mkdir(s.path("subdir").c_str(), 0755), 0);
    s.write_file("subdir/inner.txt", "inner file\n");
    ASSERT_TRUE(started(s));

    s.send("\x18\x06" "alph ");
    ASSERT_TRUE(s.wait_for_text("first file"));

    s.send("\x18\x06" "al ");
    ASSERT_TRUE(s.wait_for_text("alpine.txt"));
    EXPECT_NE(s.find_row("alpha.txt"), -1) << s.dump();
    s.send("i ");
    ASSERT_TRUE(s.wait_for_text("second file"));

    // A directory completes with "/" and shows what it holds.
    s.send("\x18\x06" "sub ");
    ASSERT_TRUE(s.wait_for_text("subdir/inner.txt"));
    s.send("i ");
    ASSERT_TRUE(s.wait_for_text("inner file"));

    // The current buffer's file is the default now.
    s.send("\x18\x06" "zz");
    ASSERT_TRUE(message_is(s, "Find file[subdir/inner.txt]: zz"));
    s.clear_received();
    s.send(" ");
    ASSERT_TRUE(s.wait_until([&] { return s.received().find('\a') != std::string::npos; }, "a beep"));
    EXPECT_EQ(s.row(MSG), "Find file[subdir/inner.txt]: zz");
    s.send("\x07");
    ASSERT_TRUE(message_is(s, "[Aborted]"));
    s.send("\x18\x03");
    EXPECT_TRUE(s.wait_exit().ended);
}

TEST(ScreenPrompt, BufferNameCompletion) {
    Session s;
    s.write_file("alpha.txt", "first file\n");
    s.write_file("alpine.txt", "second file\n");
    s.options.args = {"alpha.txt", "alpine.txt"};
    ASSERT_TRUE(started(s));
    ASSERT_TRUE(s.wait_for_text("first file"));
    s.send("\x18?\x18" "b");
    ASSERT_TRUE(s.wait_until([&] { return s.row(MSG) == ": describe-key ^XB select-buffer"; }, "key name"));

    s.send("\x18" "bal ");
    ASSERT_TRUE(s.wait_for_text("alpine.txt"));
    s.send("i ");
    ASSERT_TRUE(s.wait_for_text("second file"));
    s.send("\x18" "bzz");
    s.clear_received();
    s.send(" ");
    ASSERT_TRUE(s.wait_until([&] { return s.received().find('\a') != std::string::npos; }, "a beep"));
    s.send("\x07\x18\x03");
    EXPECT_TRUE(s.wait_exit().ended);
}

TEST(ScreenPrompt, HelpOpensTheHelpFile) {
    Session s;
    ASSERT_TRUE(started(s));
    s.send("\x1b?");
    ASSERT_TRUE(s.wait_for_text("NORVIK QUICK HELP"));
    // Two windows: the help below the first one's mode line, read-only.
    EXPECT_NE(s.find_row("vedra.hlp"), -1) << s.dump();
    EXPECT_NE(s.find_row("main"), -1) << s.dump();
    s.send("x");
    ASSERT_TRUE(message_is(s, "[Key illegal in VIEW mode]"));
    s.send("\x18\x03");
    EXPECT_TRUE(s.wait_exit().ended);
}
