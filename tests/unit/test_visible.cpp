// Outside text on its way to the screen: whatever route brings it (a
// message, a variable shown, a lock file's holder, a directory entry, a
// command's output, a pop-up list), its control bytes show as a caret and
// a letter and never reach the terminal as they are, where ESC, CR, BEL
// and a line feed would drive it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "display/message.h"
#include "display/redisplay.h"
#include "fake_terminal.h"
#include "text_helpers.h"
#include "files/lock.h"
#include "macro/exec.h"
#include "text/buffer.h"

using namespace norvik;
using norvik_test::fake;

namespace {

// A window title change, a clipboard write, a carriage return and a line
// feed; what the screen must show instead.
const std::string RAW = "A\x1b]0;T\x07" "B\rC\x1b]52;c;SGk=\x07" "D";
const std::string SHOWN = "A^[]0;T^GB^MC^[]52;c;SGk=^GD";
const std::string RAW_NL = RAW + "\nE";
const std::string SHOWN_NL = SHOWN + "^JE";

std::string printable(const std::string &s) {
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7F) {
            out += '^';
            out += (char)(c ^ 0x40);
        } else {
            out += (char)c;
        }
    }
    return out;
}

bool raw_control_sent(const std::string &out) {
    // The fake terminal's own operations are ESC [ sequences.
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char c = (unsigned char)out[i];
        if (c == '\x1b' && (i + 1 >= out.size() || out[i + 1] != '[')) return true;
        if (c == '\r' || c == '\n' || c == '\a') return true;
    }
    return false;
}

bool screen_shows(const std::string &text) {
    for (int r = 0; r < fake().rows; ++r)
        if (norvik_test::screen_row(r).find(text) != std::string::npos) return true;
    return false;
}

class Visible : public norvik_test::EditorTest {
protected:
    norvik_test::ScratchDir scratch{"visible", true};  // the working directory
    void TearDown() override {
        lock_reset();
        EditorTest::TearDown();
    }
};

}  // namespace

TEST_F(Visible, ControlBytesFromOutsideShowInTheirVisibleForm) {
    const struct {
        const char *route;
        std::function<void()> run;
        std::string shown;
    } cases[] = {
        {"write-message", [] { docmd(("write-message \"" + RAW_NL + "\"").c_str()); }, SHOWN_NL},
        {"write-message, a line feed first", [] { docmd(("write-message \"\n" + RAW + "\"").c_str()); },
         "^J" + SHOWN},
        {"display of a variable",
         [] {
             docmd(("set %v \"" + RAW_NL + "\"").c_str());
             docmd("display %v");
         },
         "%v = " + SHOWN_NL},
        {"an unknown variable's name", [] { docmd(("set $" + RAW.substr(0, 6) + " 1").c_str()); }, "$A^[]0;T"},
        {"the holder of a lock file",
         [] {
             mkdir("_xlk", 0777);
             std::ofstream("_xlk/f") << "1\n" << RAW << "\nfar.away\nMon Jan  5 10:00:00 2026\n";
             fake().keys({"n"});
             lockchk("f");
         },
         "File in use by " + SHOWN},
        {"a directory entry in the file list",
         [] {
             std::ofstream(RAW) << "x";
             docmd("show-files .");
             update(TRUE);
         },
         SHOWN.substr(0, 20)},
        {"a shell command's output in a window",
         [] {
             docmd("pipe-command \"printf 'A\\033]0;T\\007B\\rC'\"");
             update(TRUE);
         },
         "A^[]0;T^GB^MC"},
        {"a buffer list",
         [] {
             bfind(RAW.c_str(), TRUE, 0);
             docmd("list-buffers");
             update(TRUE);
         },
         SHOWN.substr(0, 20)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.route);
        start();
        update(TRUE);
        fake().take_output();
        c.run();
        std::string out = fake().take_output();
        EXPECT_FALSE(raw_control_sent(out)) << printable(out);
        // Shown on the screen, or at least sent (a refusal may erase it).
        EXPECT_TRUE(screen_shows(c.shown) || out.find(c.shown) != std::string::npos)
            << "sent: " << printable(out) << "\nlast message: " << printable(lastmesg);
        norvik_test::stop_editor();
        lock_reset();
    }
}
