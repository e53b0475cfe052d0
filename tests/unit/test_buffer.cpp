// Buffers: the ordered list, clearing and deleting, switching a window
// between buffers, the default buffer and the buffer list.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "command/buffer_commands.h"
#include "command/loop.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/window.h"
#include "edit/motion.h"
#include "fake_terminal.h"
#include "prompt/prompt.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text_helpers.h"

using namespace norvik;
using norvik_test::fake;

namespace {

// Follows the b_bufp links from bheadp, so the names come out in list order and the invisible
// buffers are included.
std::vector<std::string> buffer_names() {
    std::vector<std::string> out;
    for (BUFFER *bp = bheadp; bp != nullptr; bp = bp->b_bufp) out.push_back(bp->b_bname);
    return out;
}

using norvik_test::lines_of;

// Counts lines from 0. The list is circular through the header line b_linep, so in a buffer of
// three lines n = 3 gives the header itself, which is the end-of-buffer position.
LINE *nth_line(BUFFER *bp, int n) {
    LINE *lp = lforw(bp->b_linep);
    while (n-- > 0) lp = lforw(lp);
    return lp;
}

// Shared by every hook that points at count_hook, so a test sets it to 0 before it starts
// counting.
int hook_calls;
int count_hook(int, int) {
    ++hook_calls;
    return TRUE;
}

class Buffers : public norvik_test::EditorTest {};

}  // namespace

TEST_F(Buffers, NewBuffersGoInByteOrderOfName) {
    for (const char *name : {"b", "a", "zz", "B"}) ASSERT_NE(bfind(name, TRUE, 0), nullptr);
    // Bytes decide the order, not the alphabet: 'B' is 0x42, '[' is 0x5B and 'a' is 0x61, so
    // capitals come before the bracketed names and those before small letters.
    EXPECT_EQ(buffer_names(),
              (std::vector<std::string>{"B", "[Buffers]", "[Screens]", "a", "b", "main", "zz"}));
    // A renamed buffer stays where it was; later insertions walk the list
    // as it stands.
    BUFFER *a = bfind("a", FALSE, 0);
    std::snprintf(a->b_bname, NBUFN, "y");
    ASSERT_NE(bfind("c", TRUE, 0), nullptr);
    // The walk for "c" stops at the first name that sorts after it. That is now "y", which still
    // stands where "a" was, so "c" lands before "y" although "b" only follows later.
    EXPECT_EQ(buffer_names(),
              (std::vector<std::string>{"B", "[Buffers]", "[Screens]", "c", "y", "b", "main", "zz"}));
    EXPECT_EQ(bfind("a", FALSE, 0), nullptr);
    EXPECT_EQ(bfind("y", TRUE, 0), a) << "an existing buffer is found, not made";
}

TEST_F(Buffers, ANewBufferIsEmptyAndTakesTheGlobalModes) {
    norvik_test::set_variable("$gmode", std::to_string(MODE_WRAP | MODE_EXACT));
    BUFFER *bp = bfind("fresh", TRUE, BUF_INVISIBLE);
    ASSERT_NE(bp, nullptr);
    // An empty buffer is a lone header line linked to itself in both directions, and the dot rests
    // on that header.
    EXPECT_EQ(lforw(bp->b_linep), bp->b_linep);
    EXPECT_EQ(lback(bp->b_linep), bp->b_linep);
    EXPECT_EQ(bp->b_dotp, bp->b_linep);
    EXPECT_EQ(bp->b_doto, 0);
    for (int i = 0; i < MARK_COUNT; ++i) EXPECT_EQ(bp->b_markp[i], nullptr);
    EXPECT_EQ(bp->b_mode, MODE_WRAP | MODE_EXACT);
    EXPECT_EQ(bp->b_flag, BUF_INVISIBLE);
    EXPECT_EQ(bp->b_active, TRUE);
    EXPECT_EQ(bp->b_nwnd, 0);
    EXPECT_STREQ(bp->b_fname, "");
    EXPECT_STREQ(bp->b_key, "");
}

// The list runs [Buffers], [Screens], main, x, y. The search starts after the current buffer and
// wraps at the end, so from main it finds x first.
TEST_F(Buffers, DefaultBufferSkipsInvisibleOnesAndWraps) {
    BUFFER *x = bfind("x", TRUE, 0);
    bfind("y", TRUE, BUF_INVISIBLE);
    BUFFER *mainbp = curbp;
    EXPECT_EQ(getdefb(), x);
    swbuffer(x);
    EXPECT_EQ(getdefb(), mainbp) << "past the invisible y, round to main";
    // Main can be deleted here because the switch to x took it out of the only window.
    ASSERT_EQ(zotbuf(mainbp), TRUE);
    EXPECT_EQ(getdefb(), nullptr) << "the current buffer is never the default";
}

TEST_F(Buffers, SwitchingAwayAndBackRestoresDotAndMarks) {
    // Each "\r" ends a line, so this makes three lines that nth_line reaches as 0, 1 and 2.
    ASSERT_EQ(linstr("one\rtwo\rthree"), TRUE);
    BUFFER *mainbp = curbp;
    curwp->w_dotp = nth_line(mainbp, 1);
    curwp->w_doto = 2;
    curwp->w_markp[0] = nth_line(mainbp, 2);
    curwp->w_marko[0] = 4;
    curwp->w_markp[9] = nth_line(mainbp, 0);
    curwp->w_marko[9] = 1;
    curwp->w_fcol = 7;

    BUFFER *other = bfind("other", TRUE, 0);
    hook_calls = 0;
    exbhook = {0, BIND_FUNC, {count_hook}};
    bufhook = {0, BIND_FUNC, {count_hook}};
    ASSERT_EQ(swbuffer(other), TRUE);
    // One switch runs exbhook and bufhook once each, which gives 2 here and 4 after the switch
    // back.
    EXPECT_EQ(hook_calls, 2);
    EXPECT_EQ(curbp, other);
    EXPECT_EQ(curwp->w_bufp, other);
    EXPECT_EQ(mainbp->b_nwnd, 0);
    EXPECT_EQ(other->b_nwnd, 1);
    // No window shows main any more, so the position has to survive in the buffer itself: the
    // window's dot was copied to b_dotp and b_doto on leaving.
    EXPECT_EQ(mainbp->b_dotp, nth_line(mainbp, 1));
    EXPECT_EQ(mainbp->b_doto, 2);
    EXPECT_EQ(curwp->w_dotp, other->b_linep);
    EXPECT_EQ(curwp->w_markp[0], nullptr);
    EXPECT_EQ(curwp->w_fcol, 0);
    // Masking with the three flags and comparing with all three demands that each is set; a plain
    // truth test would pass with just one.
    EXPECT_EQ(curwp->w_flag & (WIN_FORCE | WIN_HARD | WIN_MODE), WIN_FORCE | WIN_HARD | WIN_MODE);

    ASSERT_EQ(swbuffer(mainbp), TRUE);
    EXPECT_EQ(curwp->w_dotp, nth_line(mainbp, 1));
    EXPECT_EQ(curwp->w_doto, 2);
    EXPECT_EQ(curwp->w_markp[0], nth_line(mainbp, 2));
    EXPECT_EQ(curwp->w_marko[0], 4);
    EXPECT_EQ(curwp->w_markp[9], nth_line(mainbp, 0));
    EXPECT_EQ(curwp->w_marko[9], 1);
    EXPECT_EQ(curwp->w_fcol, 7);
    // The top line is not brought back with the dot. It is the header line here, even though the
    // dot is on the second line.
    EXPECT_EQ(curwp->w_linep, mainbp->b_linep);
    EXPECT_EQ(hook_calls, 4);
}

TEST_F(Buffers, ABufferShownElsewhereLendsItsPosition) {
    ASSERT_EQ(linstr("one\rtwo\rthree"), TRUE);
    BUFFER *mainbp = curbp;
    ASSERT_EQ(splitwind(TRUE, 1), TRUE);
    WINDOW *me = curwp;
    WINDOW *below = curwp->w_wndp;
    ASSERT_NE(below, nullptr);
    // The lower window gets a position of its own, so that what the upper window shows after
    // coming back can only have been taken from there.
    below->w_dotp = nth_line(mainbp, 1);
    below->w_doto = 3;
    below->w_markp[5] = nth_line(mainbp, 2);
    below->w_marko[5] = 1;
    below->w_fcol = 4;

    BUFFER *other = bfind("other", TRUE, 0);
    swbuffer(other);
    // The lower window still shows main, so the count drops from 2 to 1 and not to 0.
    EXPECT_EQ(mainbp->b_nwnd, 1);
    swbuffer(mainbp);
    EXPECT_EQ(mainbp->b_nwnd, 2);
    EXPECT_EQ(me->w_dotp, below->w_dotp);
    EXPECT_EQ(me->w_doto, 3);
    EXPECT_EQ(me->w_markp[5], below->w_markp[5]);
    EXPECT_EQ(me->w_fcol, 4);

    // A window on a later screen wins over the one on this screen.
    SCREEN *two = init_screen("TWO", mainbp);
    ASSERT_NE(two, nullptr);
    // The new screen opens with a window on main, which makes three: two on this screen and one on
    // the other.
    EXPECT_EQ(mainbp->b_nwnd, 3);
    WINDOW *far = two->s_first_window;
    far->w_dotp = nth_line(mainbp, 2);
    far->w_doto = 5;
    swbuffer(other);
    swbuffer(mainbp);
    EXPECT_EQ(me->w_dotp, nth_line(mainbp, 2));
    EXPECT_EQ(me->w_doto, 5);
}

TEST_F(Buffers, AFileNamedButNotYetReadIsReadWhenFirstShown) {
    char path[] = "/tmp/norvik_bufXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // The stream takes over the descriptor, so the fclose below closes both and writes the text
    // out before the editor reads the file.
    FILE *fp = fdopen(fd, "w");
    std::fputs("alpha\nbeta\n", fp);
    std::fclose(fp);

    BUFFER *bp = bfind("pending", TRUE, 0);
    std::snprintf(bp->b_fname, NFILEN, "%s", path);
    // A file name together with b_active FALSE is what marks the buffer as waiting to be read.
    bp->b_active = FALSE;
    bp->b_mode |= MODE_VIEW;  // no lock file beside it
    ASSERT_EQ(makelist(FALSE), TRUE);
    // Rows 0 to 2 are the two headings and the global modes, row 3 is main. The "@" is absent
    // because nothing has been read. The name column takes 15 places and a space, so the 7 letters
    // of "pending" are followed by 9 spaces.
    EXPECT_EQ(lines_of(blistp)[4],
              std::string("     ....V.....       0 pending") + std::string(9, ' ') + path);

    ASSERT_EQ(swbuffer(bp), TRUE);
    EXPECT_EQ(bp->b_active, TRUE);
    EXPECT_EQ(lines_of(bp), (std::vector<std::string>{"alpha", "beta"}));
    // After reading, the dot is on the first line of text, not on the header where an empty buffer
    // has it.
    EXPECT_EQ(curwp->w_dotp, lforw(bp->b_linep));
    EXPECT_EQ(curwp->w_doto, 0);
    std::remove(path);
}

TEST_F(Buffers, ClearingAModifiedBufferAsksFirst) {
    BUFFER *bp = bfind("work", TRUE, 0);
    ASSERT_EQ(addline(bp, "text"), TRUE);
    bp->b_flag |= BUF_CHANGED;
    struct {
        const char *answer;
        int status;
        bool cleared;
    } cases[] = {{"n", FALSE, false}, {"^G", ABORT, false}, {"y", TRUE, true}};
    for (const auto &c : cases) {
        fake().keys({c.answer});
        EXPECT_EQ(bclear(bp), c.status) << c.answer;
        EXPECT_STREQ(lastmesg, "Discard changes [y/n]? ");
        EXPECT_EQ(lines_of(bp).empty(), c.cleared) << c.answer;
    }
    EXPECT_EQ(bp->b_flag & BUF_CHANGED, 0);

    // An invisible buffer is never asked about.
    BUFFER *list = bfind("[list]", TRUE, BUF_INVISIBLE | BUF_CHANGED);
    addline(list, "x");
    // Wipes the question left by the loop above, so that an empty message proves nothing was
    // asked.
    lastmesg[0] = '\0';
    EXPECT_EQ(bclear(list), TRUE);
    EXPECT_STREQ(lastmesg, "");
    EXPECT_TRUE(lines_of(list).empty());
}

TEST_F(Buffers, ClearingMovesEveryPositionToTheEnd) {
    ASSERT_EQ(linstr("one\rtwo"), TRUE);
    BUFFER *mainbp = curbp;
    SCREEN *two = init_screen("TWO", mainbp);
    ASSERT_NE(two, nullptr);
    WINDOW *far = two->s_first_window;
    far->w_dotp = far->w_linep = nth_line(mainbp, 1);
    far->w_doto = 2;
    far->w_markp[4] = nth_line(mainbp, 0);
    far->w_marko[4] = 1;
    // Inserting the text marked the buffer as changed. Without this line bclear would stop to ask
    // for an answer that no key supplies.
    mainbp->b_flag &= ~BUF_CHANGED;
    ASSERT_EQ(bclear(mainbp), TRUE);
    for (WINDOW *wp : {curwp, far}) {
        EXPECT_EQ(wp->w_dotp, mainbp->b_linep);
        EXPECT_EQ(wp->w_doto, 0);
        EXPECT_EQ(wp->w_linep, mainbp->b_linep);
    }
    // A mark that was set does not become null; it moves to the header with offset 0, since the
    // line it pointed to is gone.
    EXPECT_EQ(far->w_markp[4], mainbp->b_linep);
    EXPECT_EQ(far->w_marko[4], 0);
}

TEST_F(Buffers, DeletingABuffer) {
    BUFFER *mainbp = curbp;
    EXPECT_EQ(zotbuf(mainbp), FALSE);
    EXPECT_STREQ(lastmesg, "Buffer is being displayed");

    BUFFER *bp = bfind("macro", TRUE, 0);
    bp->b_exec = 1;
    EXPECT_EQ(zotbuf(bp), FALSE);
    EXPECT_STREQ(lastmesg, "%Can not kill an executing buffer");
    bp->b_exec = 0;

    addline(bp, "changed");
    // Only a changed buffer brings up the question, so the flag is needed for the two answers
    // below to be read.
    bp->b_flag |= BUF_CHANGED;
    fake().keys({"n"});
    EXPECT_EQ(zotbuf(bp), FALSE);
    EXPECT_EQ(bfind("macro", FALSE, 0), bp);
    fake().keys({"y"});
    EXPECT_EQ(zotbuf(bp), TRUE);
    EXPECT_EQ(bfind("macro", FALSE, 0), nullptr);
    EXPECT_EQ(buffer_names(), (std::vector<std::string>{"[Buffers]", "[Screens]", "main"}));
}

TEST_F(Buffers, OnlyVisibleChangedBuffersCountAsModified) {
    EXPECT_EQ(anycb(), FALSE);
    BUFFER *list = bfind("[list]", TRUE, BUF_INVISIBLE | BUF_CHANGED);
    EXPECT_EQ(anycb(), FALSE);
    list->b_flag &= ~BUF_INVISIBLE;
    EXPECT_EQ(anycb(), TRUE);
    // Clears the flags of this buffer, so the last result can only come from the text inserted in
    // the current one.
    list->b_flag = 0;
    ASSERT_EQ(linsert(1, 'x'), TRUE);
    EXPECT_EQ(anycb(), TRUE);
}

TEST_F(Buffers, TheBufferListLaysOutFixedColumns) {
    ASSERT_EQ(linstr("hello"), TRUE);
    curbp->b_mode = MODE_WRAP | MODE_EXACT;
    BUFFER *f = bfind("notes", TRUE, 0);
    std::snprintf(f->b_fname, NFILEN, "notes.txt");
    addline(f, "12345678");
    addline(f, "");
    f->b_flag |= BUF_TRUNCATED | BUF_NARROWED;
    f->b_mode = MODE_VIEW | MODE_REP;
    BUFFER *longname = bfind("a-rather-long-buffer-name", TRUE, 0);
    std::snprintf(longname->b_fname, NFILEN, "f");
    // The global modes are copied when a buffer is made. All buffers here exist already, so only
    // the Global Modes row shows the C.
    norvik_test::set_variable("$gmode", std::to_string(MODE_CMODE));

    ASSERT_EQ(makelist(FALSE), TRUE);
    // The size counts one extra character for each line end: "hello" gives 5 + 1 = 6, and notes
    // gives (8 + 1) + (0 + 1) = 10. A name longer than 15 characters is not cut but pushes its
    // file name to the right. Without a file name the row ends one space after the buffer name.
    EXPECT_EQ(lines_of(blistp), (std::vector<std::string>{
                                    "ACTN   Modes       Size Buffer          File",
                                    "---- ---------  ------- --------------- ----",
                                    "     .C........         Global Modes",
                                    "@    .......... " "      0 a-rather-long-buffer-name f",
                                    "@*   W..E......       6 main ",
                                    "@ #< ....V....R      10 notes           notes.txt",
                                }));
    EXPECT_EQ(blistp->b_flag & BUF_CHANGED, 0);

    // With an argument the invisible buffers are listed too.
    ASSERT_EQ(makelist(TRUE), TRUE);
    std::vector<std::string> all = lines_of(blistp);
    // Two headings, the global modes and five buffers. Names start at offset 24: 5 places for the
    // flags, 10 for the modes, a space, 7 for the size and another space.
    ASSERT_EQ(all.size(), 8u);
    EXPECT_EQ(all[3].substr(24), "[Buffers] ");
    EXPECT_EQ(all[4].substr(24), "[Screens] ");
}

TEST_F(Buffers, ASizeBeyondSevenDigitsWidensItsColumn) {
    ASSERT_EQ(linsert(12345678, 'x'), TRUE);
    ASSERT_EQ(makelist(FALSE), TRUE);
    // 12345678 characters and one line end make 12345679. That eighth digit is kept and moves the
    // name one place to the right.
    EXPECT_EQ(lines_of(blistp)[3], "@*   .......... 12345679 main ");
}

TEST_F(Buffers, RightAlignedNumbers) {
    struct {
        int width;
        long num;
        const char *text;
    } cases[] = {
        {7, 6, "      6"}, {7, 0, "      0"}, {7, 1234567, "1234567"}, {1, 9, "9"}, {4, -12, " -12"},
    };
    for (const auto &c : cases) {
        char buf[16];
        // Leaves no zero byte in the buffer, so the comparison holds only if flong_asc ends the
        // string itself right after the given width.
        std::memset(buf, '#', sizeof buf);
        flong_asc(buf, c.width, c.num);
        EXPECT_STREQ(buf, c.text);
    }
}
