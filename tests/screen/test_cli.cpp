// --help and --version answer without touching the terminal.
#include <gtest/gtest.h>

#include "session.h"

using norvik_test::Session;

TEST(CommandLineInfo, HelpAndVersionNeedNoTerminal) {
    struct {
        const char *arg;
        const char *text;
    } cases[] = {
        {"--help", "Usage: norvik [options] [file...]"},
        // A new user learns how to get help and how to leave.
        {"--help", "M-? (Esc then ?) shows the help file"},
        {"--help", "^X^C exits"},
        {"--version", "Norvik 3.12\n"},
    };
    for (const auto &c : cases) {
        Session s;
        s.options.args = {c.arg};
        s.options.term_unset = true;  // no terminal is needed at all
        norvik_test::RunResult r = s.run_without_tty();
        EXPECT_TRUE(r.status.ended) << c.arg;
        EXPECT_EQ(r.status.code, 0) << c.arg;
        EXPECT_NE(r.out.find(c.text), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "") << c.arg;
    }
}
