// A character typed or deleted in the middle of a long row shifts the
// rest of the row on the terminal instead of sending it again.
#include <gtest/gtest.h>

#include <string>

#include "display/redisplay.h"
#include "fake_terminal.h"
#include "text/line.h"

using namespace norvik;
using norvik_test::fake;
using norvik_test::screen_row;

namespace {

class RowShift : public ::testing::TestWithParam<bool> {
protected:
    std::string text;

    void SetUp() override {
        fake().has_insdel = GetParam();
        ASSERT_TRUE(norvik_test::start_editor());
        for (int i = 0; i < 70; ++i) text += (char)('a' + i % 26);
        linstr(text.c_str());
        curwp->w_doto = 10;
        update(TRUE);
        fake().take_output();
    }
    void TearDown() override {
        norvik_test::stop_editor();
        fake().has_insdel = true;
    }
};

}  // namespace

TEST_P(RowShift, InsertionAndDeletionKeepTheScreenRight) {
    bool insdel = GetParam();
    linsert(1, 'X');
    update(TRUE);
    std::string sent = fake().take_output();
    std::string expect = text.substr(0, 10) + "X" + text.substr(10);
    EXPECT_EQ(screen_row(0).substr(0, expect.size()), expect);
    if (insdel) {
        EXPECT_LT(sent.size(), 24u) << sent;
    } else {
        EXPECT_GT(sent.size(), 60u);  // without the capability the row is rewritten
    }

    ldelete(-1, FALSE);
    ldelete(3, FALSE);
    update(TRUE);
    sent = fake().take_output();
    expect = text.substr(0, 10) + text.substr(13);
    EXPECT_EQ(screen_row(0), expect + std::string(80 - expect.size(), ' '));
    if (insdel) {
        EXPECT_LT(sent.size(), 24u) << sent;
    }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutCapability, RowShift, ::testing::Bool());
