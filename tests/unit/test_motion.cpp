// Cursor motion: characters, lines with the goal column, pages, lines by
// number, paragraphs, and the sixteen marks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command/loop.h"
#include "display/message.h"
#include "edit/motion.h"
#include "fake_terminal.h"
#include "text_helpers.h"
#include "text/columns.h"
#include "text/line.h"

using namespace norvik;
using norvik_test::fake;

namespace {

using norvik_test::Dot;
using norvik_test::dot;
using norvik_test::put_dot;

// fresh(text) is the editor at start-up on text, dot at its start.
class Motion : public norvik_test::EditorTest {};

}  // namespace

// Positions in "ab\nc" run {1,0}, {1,1}, {1,2}, {2,0}, {2,1}, {3,0}, so a line end counts as one
// character and five steps cross the whole buffer. A count that is too large returns FALSE, yet
// dot has still moved as far as it could.
TEST_F(Motion, CharacterMotionCountsLineEndsAndStopsAtTheEnds) {
    struct {
        Dot from;
        int n;
        int status;
        Dot to;
    } cases[] = {
        {{1, 0}, 3, TRUE, {2, 0}},   // a, b, the line end
        {{1, 0}, 5, TRUE, {3, 0}},   // onto the end of the buffer
        {{1, 0}, 6, FALSE, {3, 0}},  // no further
        {{2, 1}, -2, TRUE, {1, 2}},  // a negative count goes back
        {{2, 0}, -3, TRUE, {1, 0}},
        {{2, 0}, -4, FALSE, {1, 0}},
        {{3, 0}, -1, TRUE, {2, 1}},  // from the end of the buffer onto the last line
        {{1, 1}, 0, TRUE, {1, 1}},
    };
    for (const auto &c : cases) {
        fresh("ab\nc");
        put_dot(c.from.line, c.from.off);
        EXPECT_EQ(forwchar(FALSE, c.n), c.status) << c.from << " " << c.n;
        EXPECT_EQ(dot(), c.to) << c.from << " " << c.n;
        // The same case runs again through backchar with the count negated, which must give the
        // same status and the same place.
        put_dot(c.from.line, c.from.off);
        EXPECT_EQ(backchar(FALSE, -c.n), c.status) << c.from << " " << -c.n;
        EXPECT_EQ(dot(), c.to);
    }
    // With no text, start and end coincide, so neither direction can take a single step.
    fresh("");
    EXPECT_EQ(forwchar(FALSE, 1), FALSE);
    EXPECT_EQ(backchar(FALSE, 1), FALSE);
}

TEST_F(Motion, LineMotionReachesTheEndOfTheBufferOnce) {
    fresh("one\ntwo");
    put_dot(2, 1);
    EXPECT_EQ(forwline(FALSE, 1), TRUE);
    EXPECT_EQ(dot(), (Dot{3, 0}));
    EXPECT_EQ(forwline(FALSE, 1), FALSE);
    EXPECT_EQ(backline(FALSE, 5), TRUE) << "fewer lines than asked is still a success";
    EXPECT_EQ(dot().line, 1);
    EXPECT_EQ(backline(FALSE, 1), FALSE);
    EXPECT_EQ(dot().line, 1);
    EXPECT_EQ(forwline(FALSE, -1), FALSE) << "a negative count is the other direction";
}

// The lines are 30, 5 and 40 characters long. Going down from column 20 puts dot at offset 5, the
// end of the short line, but the goal stays 20 and the next ^N returns to it. These cases type
// keys, since the goal depends on which command came before; ^A in between ends the run and the
// goal becomes 0.
TEST_F(Motion, LineMovesKeepTheGoalColumn) {
    const std::string text = std::string(30, 'x') + "\nabcde\n" + std::string(40, 'y');
    struct {
        std::vector<std::string> keys;
        Dot to;
    } cases[] = {
        {{"^U", "2", "0", "^F", "^N", "^N"}, {3, 20}},
        {{"^U", "2", "0", "^F", "^N", "^A", "^N"}, {3, 0}},  // a new run, a new goal
        {{"^U", "2", "0", "^F", "^N"}, {2, 5}},
        {{"^U", "2", "0", "^F", "^N", "^N", "^P", "^P"}, {1, 20}},
        {{"^U", "2", "0", "^F", "^N", "^U", "1", "M-G"}, {1, 20}},  // goto-line is a line move
    };
    for (const auto &c : cases) {
        fresh(text.c_str());
        run(c.keys);
        EXPECT_EQ(dot(), c.to) << ::testing::PrintToString(c.keys);
    }
}

// A goal inside a wide character gives the offset of that character. The tab covers columns 0 to
// 7, so goals 5 and 7 give offset 0 and goal 8 gives offset 1. Control characters and \x7F take
// two columns, \xE9 takes one, and a goal past the text gives the line end.
TEST_F(Motion, GoalColumnMapsToTheCharacterCoveringIt) {
    struct {
        const char *text;
        int goal;
        int off;
    } cases[] = {
        {"\tabc", 5, 0}, {"\tabc", 7, 0}, {"\tabc", 8, 1}, {"\tabc", 9, 2},
        {"\x01" "abc", 1, 0}, {"\x01" "abc", 2, 1}, {"\x7F" "abc", 2, 1},
        {"\xE9" "abc", 1, 1}, {"ab", 10, 2}, {"ab", 0, 0},
    };
    for (const auto &c : cases) {
        fresh(c.text);
        curgoal = c.goal;
        EXPECT_EQ(getgoal(curwp->w_dotp), c.off) << c.text << " goal " << c.goal;
    }
    fresh("\tabc");
    norvik_test::set_variable("$hardtab", "4");
    // Goal 4 tells the two tab widths apart: with stops every 8 columns the tab would still cover
    // it and the offset would be 0.
    curgoal = 4;
    EXPECT_EQ(getgoal(curwp->w_dotp), 1) << "tab stops follow $hardtab";
}

TEST_F(Motion, PagingMovesTheTopLine) {
    std::string text;
    for (int i = 1; i <= 100; ++i) text += (i > 1 ? "\nline " : "line ") + std::to_string(i);
    struct {
        int rows;
        int f, n;
        bool back;
        long from, top;
    } cases[] = {
        {24, FALSE, 1, false, 1, 23},  // 24 rows less the overlap of 2
        {24, TRUE, 3, false, 1, 4},    // an argument counts lines
        {2, FALSE, 1, false, 1, 2},    // never less than one line
        {24, TRUE, -3, false, 10, 7},
        {24, FALSE, 1, true, 30, 8},
        {24, FALSE, 1, true, 10, 1},   // stops at the first line
        {24, TRUE, 500, false, 1, 101},  // stops at the end of the buffer
    };
    for (const auto &c : cases) {
        fresh(text.c_str());
        // Sets the window height directly, so the page size can be tested without a terminal of
        // that size.
        curwp->w_ntrows = c.rows;
        put_dot(c.from, 3);
        // Paging counts from the top line of the window, not from dot, so the window is made to
        // start at the case's line.
        curwp->w_linep = curwp->w_dotp;
        EXPECT_EQ(c.back ? backpage(c.f, c.n) : forwpage(c.f, c.n), TRUE);
        EXPECT_EQ(getlinenum(curbp, curwp->w_linep), c.top) << c.rows << " " << c.n;
        // Dot follows to the start of the new top line, whatever offset it had; it began at offset
        // 3.
        EXPECT_EQ(dot(), (Dot{c.top, 0}));
        EXPECT_NE(curwp->w_flag & WIN_HARD, 0);
    }
    fresh(text.c_str());
    curwp->w_ntrows = 24;
    curwp->w_linep = curwp->w_dotp;
    norvik_test::set_variable("$overlap", "20");
    forwpage(FALSE, 1);
    EXPECT_EQ(dot().line, 5) << "$overlap is honoured";
}

// With f TRUE the number is n; with f FALSE it is read from the queued keys and n is not used. The
// typed number may have a leading plus and ends at the first other character, so "+4x" means 4.
// Numbers below 1 fail and leave dot where it was, while 9 in a four-line buffer goes to its end,
// {5,0}.
TEST_F(Motion, GotoLineByArgumentAndByPrompt) {
    struct {
        int f, n;
        std::vector<std::string> answer;
        int status;
        Dot to;
        const char *message;
    } cases[] = {
        {TRUE, 3, {}, TRUE, {3, 0}, nullptr},
        {TRUE, 9, {}, TRUE, {5, 0}, nullptr},  // past the last line: the end
        {FALSE, 1, {"2", "^M"}, TRUE, {2, 0}, nullptr},
        {FALSE, 1, {"+", "4", "x", "^M"}, TRUE, {4, 0}, nullptr},
        {FALSE, 1, {"^M"}, FALSE, {1, 1}, "[Aborted]"},
        {FALSE, 1, {"3", "^G"}, ABORT, {1, 1}, "[Aborted]"},
        {FALSE, 1, {"0", "^M"}, FALSE, {1, 1}, nullptr},
        {TRUE, 0, {}, FALSE, {1, 1}, nullptr},
        {TRUE, -4, {}, FALSE, {1, 1}, nullptr},
    };
    for (const auto &c : cases) {
        fresh("a1\nb2\nc3\nd4");
        put_dot(1, 1);
        fake().keys(c.answer);
        EXPECT_EQ(gotoline(c.f, c.n), c.status) << c.n << ::testing::PrintToString(c.answer);
        EXPECT_EQ(dot(), c.to) << c.n << ::testing::PrintToString(c.answer);
        // A null message means the case makes no claim about lastmesg.
        if (c.message) {
            EXPECT_STREQ(lastmesg, c.message);
        }
    }
    fresh("");
    EXPECT_EQ(gotoline(TRUE, 1), FALSE) << "an empty buffer has no line 1";
}

TEST_F(Motion, ParagraphsByBlankLinesIndentsAndFormatterLines) {
    const char *text =
        "First para line one\n"
        "continues here.\n"
        "\n"
        "Second para\n"
        "  indented starts third\n"
        "more third\n"
        ".fmt\n"
        "fourth";
    struct {
        const char *fmt;
        bool forward;
        Dot from;
        std::vector<Dot> stops;
    } cases[] = {
        {"", true, {1, 3}, {{2, 15}, {4, 11}, {8, 6}}},
        {"", false, {8, 6}, {{5, 2}, {4, 0}, {1, 0}}},
        {".", true, {4, 11}, {{6, 10}, {8, 6}}},
        {".", false, {8, 6}, {{8, 0}, {5, 2}}},
    };
    for (const auto &c : cases) {
        fresh(text);
        norvik_test::set_variable("$fmtlead", c.fmt);
        put_dot(c.from.line, c.from.off);
        // The stops are visited in turn, each search starting where the last one ended, so a
        // command must also get away from a boundary it already stands on.
        for (const Dot &want : c.stops) {
            EXPECT_EQ(c.forward ? gotoeop(FALSE, 1) : gotobop(FALSE, 1), TRUE);
            EXPECT_EQ(dot(), want) << "fmtlead '" << c.fmt << "' from " << c.from;
        }
    }
    // $fmtlead has to be empty again after fresh(): with "." still set, two steps back from {8,6}
    // would end at {5,2} instead of {4,0}.
    fresh(text);
    put_dot(8, 6);
    EXPECT_EQ(gotoeop(TRUE, -2), TRUE);
    EXPECT_EQ(dot(), (Dot{4, 0})) << "a negative count walks back";
    EXPECT_EQ(gotobop(TRUE, -1), TRUE);
    EXPECT_EQ(dot(), (Dot{4, 11}));
}

// The argument is taken modulo 16, so 17 names mark 1 and -1 names mark 15. Without an argument
// the mark is 0 whatever n holds, as the call with 9 shows.
TEST_F(Motion, MarksAreChosenByTheArgument) {
    fresh("abc\ndef");
    put_dot(1, 2);
    EXPECT_EQ(setmark(TRUE, 17), TRUE);
    EXPECT_STREQ(lastmesg, "[Mark 1 set]");
    EXPECT_EQ(curwp->w_markp[1], curwp->w_dotp);
    EXPECT_EQ(curwp->w_marko[1], 2);

    EXPECT_EQ(gotomark(TRUE, 3), FALSE);
    EXPECT_STREQ(lastmesg, "No mark 3 in this window");
    EXPECT_EQ(swapmark(FALSE, 1), FALSE);
    EXPECT_STREQ(lastmesg, "No mark 0 in this window");

    put_dot(2, 1);
    // Swapping exchanges both line and offset: dot takes the mark's {1,2} and the mark takes dot's
    // old {2,1}.
    EXPECT_EQ(swapmark(TRUE, 1), TRUE);
    EXPECT_EQ(dot(), (Dot{1, 2}));
    EXPECT_EQ(getlinenum(curbp, curwp->w_markp[1]), 2);
    EXPECT_EQ(curwp->w_marko[1], 1);
    EXPECT_EQ(gotomark(TRUE, 1), TRUE);
    EXPECT_EQ(dot(), (Dot{2, 1}));
    EXPECT_NE(curwp->w_markp[1], nullptr) << "goto-mark keeps the mark";

    EXPECT_EQ(remmark(TRUE, 1), TRUE);
    EXPECT_STREQ(lastmesg, "[Mark 1 removed]");
    EXPECT_EQ(curwp->w_markp[1], nullptr);
    // Removing a mark that is not set still succeeds, unlike going to one or swapping with one.
    EXPECT_EQ(remmark(TRUE, 1), TRUE);

    // A negative argument still names one of the sixteen.
    EXPECT_EQ(setmark(TRUE, -1), TRUE);
    EXPECT_STREQ(lastmesg, "[Mark 15 set]");
    EXPECT_EQ(setmark(FALSE, 9), TRUE);
    EXPECT_STREQ(lastmesg, "[Mark 0 set]");
}

TEST_F(Motion, MarkCommandsOnTheirKeys) {
    fresh("abc\ndef");
    run({"^F", "M- ", "^N", "^X^X"});
    EXPECT_EQ(dot(), (Dot{1, 1}));
    EXPECT_EQ(getlinenum(curbp, curwp->w_markp[0]), 2);
    fresh("abc\ndef");
    // Here M-. sets the mark and M-^G returns to it. Once ^X and space have removed it, the
    // closing swap has no mark to use and must leave dot at {1,1}.
    run({"^F", "M-.", "^N", "M-^G", "^X ", "^X^X"});
    EXPECT_EQ(dot(), (Dot{1, 1}));
    EXPECT_EQ(curwp->w_markp[0], nullptr);
}
