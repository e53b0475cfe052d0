// Palette commands and the colour output of the termcap driver, with the
// colour strings set through the palette and standard output captured.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "base/limits.h"
#include "macro/vars.h"
#include "terminal/termcap.h"

using namespace norvik;

namespace {

// What the driver writes to standard output while f runs.
std::string sent(const std::function<void()> &f) {
    std::fflush(stdout);
    int saved = dup(1);
    int p[2];
    if (saved < 0 || pipe(p) != 0) return "<no pipe>";
    dup2(p[1], 1);
    close(p[1]);
    f();
    ttflush();
    dup2(saved, 1);
    close(saved);
    fcntl(p[0], F_SETFL, O_NONBLOCK);
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = read(p[0], buf, sizeof buf)) > 0) out.append(buf, (size_t)n);
    close(p[0]);
    return out;
}

int palette(const std::string &text) {
    char cmd[64];
    std::snprintf(cmd, sizeof cmd, "%s", text.c_str());
    return spal(cmd);
}

class PaletteTest : public ::testing::Test {
protected:
    void SetUp() override { termcap_reset(); }
    void TearDown() override { termcap_reset(); }
    // Foreground n sends "<Fn>", background n "<Bn>".
    void all_colours() {
        for (int i = 0; i < 8; ++i) {
            ASSERT_EQ(palette("CLRMAP " + std::to_string(i) + " <F" + std::to_string(i) + ">"), 0);
            ASSERT_EQ(palette("CLRMAP " + std::to_string(i + 8) + " <B" + std::to_string(i) + ">"), 0);
        }
    }
};

TEST_F(PaletteTest, Commands) {
    struct Case {
        const char *text;
        int status;
        const char *left;  // the caller's text afterwards
    };
    const Case cases[] = {
        {"KEYMAP FN1 \x1b[99~", 0, "KEYMAP FN1"},
        {"KEYMAP FN1 a b", 0, "KEYMAP FN1"},
        {"KEYMAP FN1", 1, "KEYMAP FN1"},
        {"KEYMAP FN1 ", 1, "KEYMAP FN1"},
        {"CLRMAP 15 x", 0, "CLRMAP 15"},
        {"CLRMAP 16 x", 1, "CLRMAP 16"},
        {"CLRMAP -1 x", 1, "CLRMAP -1"},
        {"CLRMAP  x", 1, "CLRMAP "},
        {"CLRMAP 3", 1, "CLRMAP 3"},
        {"keymap FN1 x", 0, "keymap FN1 x"},
        {"KEYMAPFN1 x", 0, "KEYMAPFN1 x"},
        {"", 0, ""},
    };
    for (const Case &c : cases) {
        char cmd[64];
        std::snprintf(cmd, sizeof cmd, "%s", c.text);
        EXPECT_EQ(spal(cmd), c.status) << c.text;
        EXPECT_STREQ(cmd, c.left) << c.text;
    }
}

TEST_F(PaletteTest, ColoursSentOnlyOnChangeLowThreeBits) {
    all_colours();
    EXPECT_EQ(sent([] { scfcol(1); }), "<F1>");
    EXPECT_EQ(sent([] { scfcol(1); }), "");
    EXPECT_EQ(sent([] { scfcol(9); }), "<F1>");  // LRED looks like RED
    EXPECT_EQ(sent([] { scbcol(12); }), "<B4>");
    EXPECT_EQ(sent([] { scbcol(12); }), "");
    // Ending reverse video sends both colours again.
    EXPECT_EQ(sent([] { screv(FALSE); }), "<F1><B4>");
    ASSERT_EQ(palette("CLRMAP 1 <red>"), 0);  // a second string replaces the first
    EXPECT_EQ(sent([] { scfcol(2); scfcol(1); }), "<F2><red>");
}

TEST_F(PaletteTest, NoForegroundZeroNoColours) {
    // Every string but foreground 0's: nothing is switched on.
    for (int i = 1; i < 16; ++i) {
        ASSERT_EQ(palette("CLRMAP " + std::to_string(i) + " <" + std::to_string(i) + ">"), 0);
    }
    EXPECT_EQ(sent([] {
                  scfcol(3);
                  scbcol(4);
                  screv(FALSE);
              }),
              "");
    ASSERT_EQ(palette("CLRMAP 0 <F0>"), 0);
    EXPECT_EQ(sent([] { scfcol(3); scbcol(4); }), "<3><12>");
}

}  // namespace
