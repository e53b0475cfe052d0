// Screens: creating, switching (and what a switch restores), deleting,
// renaming, cycling and listing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command/buffer_commands.h"
#include "display/message.h"
#include "display/redisplay.h"
#include "display/screen.h"
#include "display/window.h"
#include "edit/motion.h"
#include "fake_terminal.h"
#include "terminal/term.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text_helpers.h"

using namespace norvik;
using norvik_test::fake;

namespace {

std::vector<std::string> screen_names() {
    std::vector<std::string> out;
    for (SCREEN *sp = first_screen; sp != nullptr; sp = sp->s_next_screen) out.push_back(sp->s_screen_name);
    return out;
}

using norvik_test::lines_of;

class Screens : public norvik_test::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        std::string text = "|";
        for (int i = 0; i < 30; ++i) text += "line " + std::to_string(i) + "\n";
        norvik_test::load(text + "\n");
        update(FALSE);
    }

    // Run a prompting screen command with the answer typed in.
    int answer(int (*cmd)(int, int), const std::string &reply) {
        fake().keys({reply, "^M"});
        return cmd(FALSE, 1);
    }
    std::string msg() { return lastmesg; }
};

TEST_F(Screens, FindScreenCreatesOneOnTheCurrentBuffer) {
    forwline(FALSE, 7);
    BUFFER *mainbp = curbp;
    LINE *dot = curwp->w_dotp;
    ASSERT_EQ(answer(find_screen, "two"), TRUE);
    EXPECT_EQ(msg(), "[Switched to screen two]");
    EXPECT_EQ(screen_names(), (std::vector<std::string>{"two", "MAIN"}));
    EXPECT_EQ(gettwnum(), 1);
    EXPECT_EQ(curbp, mainbp);
    EXPECT_EQ(curwp->w_dotp, dot);
    EXPECT_EQ(curwp->w_toprow, 0);
    EXPECT_EQ(curwp->w_ntrows, 22);
    EXPECT_EQ(mainbp->b_nwnd, 2);
    EXPECT_EQ(first_screen->s_first_window, wheadp);

    // Its own name again: nothing changes.
    ASSERT_EQ(answer(find_screen, "two"), TRUE);
    EXPECT_EQ(screen_names(), (std::vector<std::string>{"two", "MAIN"}));
    EXPECT_EQ(msg().find("Switched"), std::string::npos);
}

TEST_F(Screens, SwitchingRestoresLayoutCurrentWindowAndSize) {
    splitwind(FALSE, 1);
    nextwind(FALSE, 1);
    WINDOW *lower = curwp;
    ASSERT_EQ(answer(find_screen, "two"), TRUE);
    ASSERT_EQ(newsize(TRUE, 20), TRUE);
    update(FALSE);
    EXPECT_EQ(curwp->w_ntrows, 18);

    ASSERT_EQ(answer(find_screen, "MAIN"), TRUE);
    EXPECT_EQ(gettwnum(), 2);
    EXPECT_EQ(curwp, lower);
    EXPECT_EQ(term.t_nrow, 23);
    EXPECT_TRUE(sgarbf);  // a different size means a full redraw
    update(FALSE);

    ASSERT_EQ(answer(find_screen, "two"), TRUE);
    EXPECT_EQ(term.t_nrow, 19);
    EXPECT_EQ(gettwnum(), 1);
    EXPECT_EQ(screen_names(), (std::vector<std::string>{"two", "MAIN"}));
}

TEST_F(Screens, CyclingVisitsEveryScreen) {
    answer(find_screen, "Q");
    answer(find_screen, "R");
    answer(find_screen, "MAIN");
    // Most recently selected first: R was shown before MAIN came back.
    ASSERT_EQ(screen_names(), (std::vector<std::string>{"MAIN", "R", "Q"}));
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(cycle_screens(FALSE, 1), TRUE);
        seen.push_back(first_screen->s_screen_name);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Q", "R", "MAIN"}));
}

TEST_F(Screens, DeletingAScreenLeavesItsBuffers) {
    BUFFER *mainbp = curbp;
    forwline(FALSE, 3);
    LINE *maindot = curwp->w_dotp;
    answer(find_screen, "two");
    BUFFER *notes = bfind("notes", TRUE, 0);
    ASSERT_NE(notes, nullptr);
    swbuffer(notes);
    linstr("a\rb\rc");
    LINE *notesdot = curwp->w_dotp;
    EXPECT_EQ(mainbp->b_nwnd, 1);
    answer(find_screen, "MAIN");

    EXPECT_EQ(answer(delete_screen, "nothere"), FALSE);
    EXPECT_EQ(msg(), "[No such screen]");
    EXPECT_EQ(answer(delete_screen, "MAIN"), FALSE);
    EXPECT_EQ(msg(), "%Can't delete current screen");

    ASSERT_EQ(answer(delete_screen, "two"), TRUE);
    EXPECT_EQ(screen_names(), (std::vector<std::string>{"MAIN"}));
    EXPECT_EQ(notes->b_nwnd, 0);
    EXPECT_EQ(notes->b_dotp, notesdot);  // the last window's dot is kept
    EXPECT_EQ(notes->b_doto, 1);
    EXPECT_EQ(mainbp->b_nwnd, 1);
    EXPECT_EQ(curwp->w_dotp, maindot);
}

TEST_F(Screens, Renaming) {
    answer(find_screen, "two");
    EXPECT_EQ(answer(rename_screen, "two"), FALSE);
    EXPECT_EQ(msg(), "[Screen name already in use]");
    EXPECT_EQ(answer(rename_screen, "MAIN"), FALSE);
    ASSERT_EQ(answer(rename_screen, "notes view"), TRUE);
    EXPECT_EQ(screen_names(), (std::vector<std::string>{"notes view", "MAIN"}));
    EXPECT_NE(lookup_screen("notes view"), nullptr);
    EXPECT_EQ(lookup_screen("Notes view"), nullptr);
}

TEST_F(Screens, TheScreenList) {
    splitwind(FALSE, 1);
    nextwind(FALSE, 1);
    BUFFER *notes = bfind("notes", TRUE, 0);
    swbuffer(notes);
    answer(find_screen, "two");
    swbuffer(bfind("main", FALSE, 0));
    answer(find_screen, "MAIN");
    ASSERT_EQ(screenlist(FALSE), TRUE);
    EXPECT_EQ(lines_of(slistp), (std::vector<std::string>{
                                    "Screen         Buffers",
                                    "------         -------",
                                    "MAIN           main notes",
                                    "two            main",
                                }));

    // Long screen names are cut to the column; a full line wraps.
    const std::string name = "buffer-with-a-rather-long-name1";  // 31 characters
    answer(find_screen, "a-very-long-screen-name");
    swbuffer(bfind(name.c_str(), TRUE, 0));
    splitwind(FALSE, 1);
    splitwind(FALSE, 1);
    ASSERT_EQ(screenlist(FALSE), TRUE);
    EXPECT_EQ(lines_of(slistp), (std::vector<std::string>{
                                    "Screen         Buffers",
                                    "------         -------",
                                    "a-very-long-scr" + name + " " + name,
                                    std::string(15, ' ') + name,
                                    "MAIN           main notes",
                                    "two            main",
                                }));
}

TEST_F(Screens, ListScreensPopsUp) {
    answer(find_screen, "two");
    fake().keys({"q"});
    ASSERT_EQ(list_screens(FALSE, 1), TRUE);
    EXPECT_TRUE(slistp->b_flag & BUF_INVISIBLE);
    std::string row = norvik_test::screen_row(2);
    EXPECT_EQ(row.substr(0, 19), "two            main");
}

}  // namespace
