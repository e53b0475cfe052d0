// What redisplay sends for common updates on a real terminal description:
// only what changed, by the cheapest means the description offers (the
// screens themselves are checked against full redraws elsewhere).
#include <gtest/gtest.h>

#include <string>

#include "session.h"

using norvik_test::Session;
using norvik_test::SessionOptions;

namespace {

// Start on the file and wait until the screen is complete and quiet.
::testing::AssertionResult started(Session &s, const std::string &text) {
    s.write_file("f.txt", text);
    s.options.args = {"f.txt"};
    ::testing::AssertionResult r = s.start();
    if (!r) return r;
    return s.wait_for_text(s.rows() - 2, "Norvik");
}

// Send keys, wait until `shown` is on the screen, and return what the
// keys made the editor send.
std::string sent_for(Session &s, const std::string &keys, const std::string &shown) {
    s.drain();
    s.clear_received();
    s.send(keys);
    EXPECT_TRUE(s.wait_for_text(shown));
    s.drain();
    return s.received();
}

}  // namespace

TEST(TerminalOutput, PagingSendsTheDigitsThatDifferAndSkipsBlanks) {
    struct Case {
        const char *what;
        std::string (*line)(int i);
        const char *shown;     // on the screen after one page down
        size_t most;           // bytes the page may take
        const char *never;     // must not be sent
    } cases[] = {
        // 22 rows of which only the last two or three digits change.
        {"lines differing in a number",
         [](int i) { return "this line of the file has the number " + std::to_string(100000 + i) + " in it"; },
         "number 100040", 22 * 10, "this line"},
        // Deep indentation: the blanks after an erase or a scroll are
        // never sent (nor are they on rows that already show them).
        {"indented lines",
         [](int i) { return std::string(8 + i % 3 * 8, ' ') + "word" + std::to_string(i); },
         "word40", 22 * 16, "        "},
    };
    for (const Case &c : cases) {
        Session s;
        std::string text;
        for (int i = 0; i < 200; ++i) text += c.line(i) + "\n";
        ASSERT_TRUE(started(s, text)) << c.what;
        std::string out = sent_for(s, "\x16", c.shown);
        EXPECT_LE(out.size(), c.most) << c.what << ": " << norvik_test::visible(out);
        EXPECT_EQ(out.find(c.never), std::string::npos) << c.what << ": " << norvik_test::visible(out);
        s.send("\x18\x03");
        EXPECT_TRUE(s.wait_exit().ended) << c.what;
    }
}

TEST(TerminalOutput, RunsAreRepeatedWhereTheTerminalCan) {
    // A full redraw of a row of one character: xterm repeats it, vt100
    // cannot, so the run goes out as it is.
    struct Case {
        const char *term;
        bool repeats;
    } cases[] = {{"xterm", true}, {"vt100", false}};
    const std::string run(60, '=');
    for (const Case &c : cases) {
        SessionOptions o;
        o.term = c.term;
        Session s(o);
        ASSERT_TRUE(started(s, run + "\nnext\n")) << c.term;
        s.drain();
        s.clear_received();
        s.send("\x0c");
        ASSERT_TRUE(s.wait_until([&] { return s.received().find("next") != std::string::npos; }, "the redraw"));
        std::string out = s.received();
        EXPECT_EQ(out.find(std::string(20, '=')) == std::string::npos, c.repeats)
            << c.term << ": " << norvik_test::visible(out);
        s.send("\x18\x03");
        EXPECT_TRUE(s.wait_exit().ended) << c.term;
    }
}
