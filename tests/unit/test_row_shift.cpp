// A character typed or deleted in the middle of a long row shifts the
// rest of the row on the terminal instead of sending it again.
#include <gtest/gtest.h>

#include <string>

#include "display/redisplay.h"
#include "fake_terminal.h"
#include "text_helpers.h"
#include "text/line.h"

using namespace norvik;
using norvik_test::fake;
using norvik_test::screen_row;

namespace {

class RowShift : public norvik_test::EditorTest, public ::testing::WithParamInterface<bool> {
protected:
    std::string text;

    void SetUp() override {
        fake().has_insdel = GetParam();
        EditorTest::SetUp();
        for (int i = 0; i < 70; ++i) text += (char)('a' + i % 26);
        norvik_test::load(text.substr(0, 10) + "|" + text.substr(10));
        lchange(WIN_HARD);  // as if typed: the mode line shows it changed
        update(TRUE);
        fake().take_output();
    }
    void TearDown() override {
        EditorTest::TearDown();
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
