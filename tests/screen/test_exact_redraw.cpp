// The display's cheapest output is exact: after random edits, scrolls and
// pages the terminal shows precisely what a full redraw (^L) then paints,
// on terminal types that offer different ways of moving, erasing and
// repeating.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "session.h"

using norvik_test::Millis;
using norvik_test::Session;
using norvik_test::SessionOptions;

namespace {

constexpr int ROWS = 20;
constexpr int COLS = 72;

// Text with what the row writer treats specially: indentation, tabs,
// runs of one character, lines differing in a number only, blank lines,
// lines longer than the screen, control and high bytes (shown as they
// are, but printable ones: see the test below for one that is not), and
// reverse video in the mode line.
std::string fixture(bool utf8) {
    std::mt19937 rng(7);
    const char *words[] = {"alpha", "beta", "gamma", "delta", "if", "return", "{", "}", "x = y;"};
    std::string text;
    for (int i = 0; i < 300; ++i) {
        switch (i % 7) {
        case 0: text += "record " + std::to_string(1000 + i) + " of the table\n"; break;
        case 1: text += std::string(4 * (i % 5), ' ') + words[rng() % 9] + " " + words[rng() % 9] + "\n"; break;
        case 2: text += "\t\tcase " + std::to_string(i) + ":\t" + words[rng() % 9] + "\n"; break;
        case 3: text += std::string(10 + rng() % 60, (char)('a' + rng() % 3)) + "\n"; break;
        case 4: text += "\n"; break;
        case 5: text += "//" + std::string(rng() % 150, '-') + " " + std::to_string(i) + "\n"; break;
        default: text += "    " + std::string(rng() % 20, ' ') + "end " + std::to_string(i % 10) + "\n"; break;
        }
        // Controls and high bytes, and a line far wider than the screen.
        if (i % 11 == 0) text += "ctl:\001\002\033 high:\240\377 tab\there\n";
        if (i % 13 == 0) text += std::string(300, 'x') + "\n";
        // Double-width and multibyte characters, some across the right edge.
        if (utf8 && i % 5 == 0) text += std::string(60 + rng() % 20, ' ').substr(0, 50 + rng() % 20) + "日本語の文字 é è\n";
    }
    return text;
}

// Every row above the message line, characters and reverse video.
std::vector<std::string> snapshot(const Session &s) {
    std::vector<std::string> rows;
    for (int r = 0; r < s.rows() - 1; ++r) {
        std::string text = s.row(r), attrs;
        for (int c = 0; c < s.cols(); ++c) attrs += s.cell(r, c).reverse ? 'R' : '.';
        rows.push_back(text + " | " + attrs);
    }
    return rows;
}

// Wait until the message line shows `marker` (is empty, for an empty
// marker) and output has then been quiet for a moment: every key before
// the one that wrote it has been displayed.
::testing::AssertionResult settled(Session &s, const std::string &marker) {
    ::testing::AssertionResult shown = s.wait_until(
        [&] {
            std::string msg = s.row(s.rows() - 1);
            return marker.empty() ? msg.empty() : msg.find(marker) != std::string::npos;
        },
        "\"" + marker + "\" on the message line");
    if (!shown) return shown;
    for (int i = 0; i < 100; ++i) {
        size_t size = s.received().size();
        if (!s.wait_until([&] { return s.received().size() != size; }, "more output", Millis(80)))
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "output does not stop";
}

struct Op {
    const char *keys;
    int weight;
};

// Edits, motion, scrolling and paging, picked at random.
const Op ops[] = {
    {"x", 6},      {"ab", 3},        {"  ", 2},        {"\x04", 3},  {"\x08", 3},  {"\r", 2},
    {"\x0b", 2},   {"\x19", 1},      {"\x0e", 6},      {"\x10", 4},  {"\x06", 3},  {"\x02", 2},
    {"\x05", 3},   {"\x01", 2},      {"\x16", 3},      {"\x1a", 2},  {"\x18\x0e", 2}, {"\x18\x10", 2},
    {"\x1b>", 1},  {"\x1b<", 1},     {"\t", 2},        {"\x0f", 1},  {"\x1b" "f", 2},
    // The mode line changes: a mode on, the same mode off.
    {"\x1bxadd-mode\rwrap\r", 1}, {"\x1bxdelete-mode\rwrap\r", 1},
};

}  // namespace

TEST(ExactRedraw, CheapestOutputShowsWhatAFullRedrawShows) {
    int total = 0;
    for (const Op &op : ops) total += op.weight;
    struct Terminal {
        const char *type;
        bool utf8;
    };
    for (const Terminal &t : {Terminal{"xterm", false}, Terminal{"screen", false}, Terminal{"vt100", false},
                              Terminal{"xterm", true}}) {
        std::string type = std::string(t.type) + (t.utf8 ? " (UTF-8)" : "");
        SessionOptions o;
        o.term = t.type;
        o.rows = ROWS;
        o.cols = COLS;
        o.utf8 = t.utf8;
        if (t.utf8) o.env = {{"NORVIK_UTF8", "1"}};
        Session s(o);
        s.write_file("f.txt", fixture(t.utf8));
        s.options.args = {"f.txt"};
        ASSERT_TRUE(s.start()) << type;
        ASSERT_TRUE(s.wait_for_text(ROWS - 2, "Norvik")) << type;
        // NORVIK_EXACT_SEED runs another sequence (for a longer search).
        const char *seed = std::getenv("NORVIK_EXACT_SEED");
        std::mt19937 rng(seed != nullptr ? (unsigned)std::strtoul(seed, nullptr, 10) : 11u);
        std::string before;  // what the batch before sent, redraw included
        for (int batch = 0; batch < 10; ++batch) {
            std::string keys;
            if (batch == 4) keys += "\x18" "2";  // two windows, each scrolling on its own
            if (batch == 8) keys += "\x18" "1";
            if (t.utf8 && batch % 3 == 1) keys += "日é";
            for (int i = 0, n = 1 + (int)(rng() % 6); i < n; ++i) {
                int pick = (int)(rng() % (unsigned)total);
                for (const Op &op : ops) {
                    if (pick < op.weight) {
                        keys += op.keys;
                        break;
                    }
                    pick -= op.weight;
                }
            }
            // ^X= reports the position on the message line: the keys
            // before it are done once it shows.
            before = s.received();
            s.clear_received();
            s.send(keys + "\x18=");
            ASSERT_TRUE(settled(s, "Line ")) << type << ", batch " << batch;
            std::vector<std::string> updated = snapshot(s);
            std::string sent = s.received();
            auto cursor = s.cursor();
            // ^L redraws everything, the message line blank.
            s.send("\x0c");
            ASSERT_TRUE(settled(s, "")) << type << ", batch " << batch;
            EXPECT_EQ(updated, snapshot(s)) << type << ", batch " << batch << ", keys "
                                            << norvik_test::visible(keys) << "\n" << s.dump()
                                            << "sent: " << norvik_test::visible(sent)
                                            << "\nbefore: " << norvik_test::visible(before);
            EXPECT_EQ(cursor, s.cursor()) << type << ", batch " << batch;
            if (HasFailure()) break;
        }
        s.send("\x18\x03" "y");
        EXPECT_TRUE(s.wait_exit().ended) << type;
    }
}

TEST(ExactRedraw, AByteTheTerminalTakesForAControlUpsetsNoOtherRow) {
    // \200 shown as it is: a terminal in 8-bit mode takes it for a control
    // that does not move the cursor, so the row's own rest may land
    // elsewhere; the rows updated after it (the mode line here) must not.
    SessionOptions o;
    o.term = "vt100";
    Session s(o);
    s.write_file("t.txt", "short\n" + std::string(300, 'x') + "\nctl:\001\002\033 high:\200\377 tab\there\n");
    s.options.args = {"t.txt"};
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.wait_for_text(22, "Norvik"));
    for (const char *keys : {"\x1bxadd-mode\rwrap\r", "\x1bxadd-mode\rcmode\r", "\x05", "\x01\x0e\x05", "{ foo\r", "bar }"}) {
        s.send(keys);
        s.send("\x18=");
        ASSERT_TRUE(settled(s, "Line ")) << norvik_test::visible(keys);
        std::string mode = s.row(22);
        s.send("\x0c");
        ASSERT_TRUE(settled(s, ""));
        EXPECT_EQ(mode, s.row(22)) << "after " << norvik_test::visible(keys) << "\n" << s.dump();
    }
    s.send("\x18\x03" "y");
    EXPECT_TRUE(s.wait_exit().ended);
}
