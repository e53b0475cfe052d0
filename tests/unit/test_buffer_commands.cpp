// The buffer commands on their keys: choosing, cycling, deleting, popping
// up, renaming, listing and unmarking buffers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command/loop.h"
#include "display/message.h"
#include "fake_terminal.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text_helpers.h"

using namespace norvik;
using norvik_test::fake;

namespace {

using norvik_test::lines_of;

std::vector<std::string> visible_names() {
    std::vector<std::string> out;
    for (BUFFER *bp = bheadp; bp != nullptr; bp = bp->b_bufp)
        if ((bp->b_flag & BUF_INVISIBLE) == 0) out.push_back(bp->b_bname);
    return out;
}

class BufferCommands : public norvik_test::EditorTest {
protected:
    // Run the keys; the script's end leaves the main loop (its exit
    // request is dropped so the next call runs again).
    void keys(const std::vector<std::string> &k) {
        loop_state.eexitflag = FALSE;
        fake().keys(k);
        norvik_test::run_editor();
    }
    BUFFER *make(const char *name, const char *text) {
        BUFFER *bp = bfind(name, TRUE, 0);
        addline(bp, text);
        return bp;
    }
};

}  // namespace

TEST_F(BufferCommands, SelectBuffer) {
    keys({"^XB", "notes", "^M", "hi"});
    EXPECT_STREQ(curbp->b_bname, "notes");
    EXPECT_EQ(curwp->w_bufp, curbp);
    EXPECT_EQ(lines_of(curbp), std::vector<std::string>{"hi"});

    // An empty answer takes the offered default: the buffer after the
    // current one, wrapping round.
    keys({"^XB", "^M"});
    EXPECT_STREQ(curbp->b_bname, "main");

    // With an argument the chosen buffer becomes invisible.
    keys({"^U", "^XB", "hidden", "^M"});
    EXPECT_STREQ(curbp->b_bname, "hidden");
    EXPECT_TRUE(curbp->b_flag & BUF_INVISIBLE);
    EXPECT_EQ(visible_names(), (std::vector<std::string>{"main", "notes"}));
}

TEST_F(BufferCommands, NextBufferCyclesThroughTheVisibleOnes) {
    make("a", "");
    make("b", "");
    bfind("c", TRUE, BUF_INVISIBLE);
    keys({"^XX"});
    EXPECT_STREQ(curbp->b_bname, "a");  // main is last in the list: wrap round
    keys({"^U", "2", "^XX"});
    EXPECT_STREQ(curbp->b_bname, "main");
    keys({"^U", "0", "^XX"});
    EXPECT_STREQ(curbp->b_bname, "main");

    norvik_test::start_editor();  // main alone: nothing to go to
    keys({"^XX"});
    EXPECT_STREQ(curbp->b_bname, "main");
}

TEST_F(BufferCommands, DeleteBuffer) {
    make("other", "x");
    keys({"^XK", "main", "^M"});
    EXPECT_STREQ(lastmesg, "Buffer is being displayed");
    EXPECT_NE(bfind("main", FALSE, 0), nullptr);

    keys({"^XK", "nosuch", "^M"});
    EXPECT_EQ(bfind("nosuch", FALSE, 0), nullptr);  // not made on the way

    // The lists the editor rebuilds itself stay.
    keys({"^XK", "[Buffers]", "^M", "^XK", "[Screens]", "^M", "^X^B", "A-B"});
    EXPECT_NE(bfind("[Buffers]", FALSE, 0), nullptr);
    EXPECT_NE(bfind("[Screens]", FALSE, 0), nullptr);
    EXPECT_STREQ(lastmesg, "%Can not kill an internal buffer");

    keys({"^XK", "^M"});  // the default: the other buffer
    EXPECT_EQ(bfind("other", FALSE, 0), nullptr);
    EXPECT_EQ(visible_names(), std::vector<std::string>{"main"});
}

TEST_F(BufferCommands, PopBufferShowsWithoutSwitchingOrChangingTheText) {
    BUFFER *bp = make("notes", "first");
    addline(bp, "second");
    keys({"M-X", "pop-buffer", "^M", "notes", "^M"});
    EXPECT_STREQ(curbp->b_bname, "main");
    EXPECT_EQ(norvik_test::screen_row(0).substr(0, 5), "first");
    EXPECT_EQ(norvik_test::screen_row(1).substr(0, 6), "second");
    EXPECT_EQ(norvik_test::screen_row(2).substr(0, 5), "-----");
    // The pop-up's closing rule is not left in the buffer.
    EXPECT_EQ(lines_of(bp), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(bp->b_flag & BUF_CHANGED, 0);

    keys({"^U", "M-X", "pop-buffer", "^M", "fresh", "^M"});
    BUFFER *fresh = bfind("fresh", FALSE, 0);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->b_flag & BUF_INVISIBLE);
    EXPECT_TRUE(lines_of(fresh).empty());
}

TEST_F(BufferCommands, NameBuffer) {
    make("taken", "");
    // A name in use asks again.
    keys({"M-^N", "taken", "^M", "mine", "^M"});
    EXPECT_STREQ(curbp->b_bname, "mine");
    EXPECT_NE(bfind("taken", FALSE, 0), nullptr);

    keys({"M-^N", "^M"});  // an empty answer keeps the name
    EXPECT_STREQ(curbp->b_bname, "mine");

    keys({"M-^N", "mine", "^M"});  // its own name is no clash
    EXPECT_STREQ(curbp->b_bname, "mine");

    std::string longest(31, 'n');
    keys({"M-^N", longest + "xyz", "^M"});
    EXPECT_EQ(std::string(curbp->b_bname), longest);
}

TEST_F(BufferCommands, ListBuffers) {
    ASSERT_EQ(linstr("hello"), TRUE);
    keys({"^X^B"});
    EXPECT_EQ(lines_of(blistp).size(), 5u);  // two headings, global modes, main, the rule
    EXPECT_EQ(norvik_test::screen_row(3).substr(0, 29), "@*   ..........       6 main ");

    keys({"^U", "^X^B"});  // the invisible ones too
    bool listed = false;
    for (const std::string &line : lines_of(blistp))
        if (line.size() > 24 && line.compare(24, 9, "[Buffers]") == 0) listed = true;
    EXPECT_TRUE(listed);
}

TEST_F(BufferCommands, UnmarkBuffer) {
    keys({"x"});
    ASSERT_TRUE(curbp->b_flag & BUF_CHANGED);
    ASSERT_EQ(norvik_test::screen_row(22)[1], '*');
    keys({"M-~"});
    EXPECT_EQ(curbp->b_flag & BUF_CHANGED, 0);
    EXPECT_EQ(lines_of(curbp), std::vector<std::string>{"x"});
    EXPECT_EQ(norvik_test::screen_row(22)[1], '=');  // the mode line lost its "*"
}
