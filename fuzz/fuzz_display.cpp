// Redisplay on arbitrary edits: text typed (control bytes, tabs, high
// bytes, long lines), motion, paging and scrolling, windows split, moved,
// grown and deleted, the terminal resized, display settings changed. After
// every step the screen the terminal shows after the ordinary, lazy update
// must be the screen a redraw from scratch paints, row for row (the message
// line apart). The first byte chooses what the terminal can do.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tests/unit/fake_terminal.h"
#include "display/message.h"
#include "display/redisplay.h"
#include "macro/exec.h"
#include "terminal/term.h"
#include "text/line.h"
#include "text/records.h"

namespace {

using namespace norvik;

const char *const commands[] = {
    "forward-character", "backward-character", "next-line",        "previous-line",
    "next-page",         "previous-page",      "beginning-of-file", "end-of-file",
    "end-of-line",       "beginning-of-line",  "split-current-window", "delete-other-windows",
    "next-window",       "previous-window",    "grow-window",      "shrink-window",
    "move-window-down",  "move-window-up",     "scroll-next-up",   "scroll-next-down",
    "kill-to-end-of-line", "delete-window",    "redraw-display",   "next-word",
    "set $hardtab 4",    "set $hardtab 8",     "set $disphigh TRUE", "set $disphigh FALSE",
    "set $curcol 70",    "set $hscroll TRUE",  "set $hscroll FALSE", "set $hjump 3",
    "set-mark",          "exchange-point-and-mark", "goto-line 3",  "add-mode wrap",
};
constexpr int NCOMMANDS = (int)(sizeof commands / sizeof commands[0]);

std::vector<std::string> shown() {
    std::vector<std::string> rows;
    for (int r = 0; r < term.t_nrow; ++r) rows.push_back(norvik_test::screen_row(r).substr(0, (size_t)term.t_ncol));
    return rows;
}

void check_screen() {
    update(TRUE);
    std::vector<std::string> lazy = shown();
    sgarbf = TRUE;
    update(TRUE);
    std::vector<std::string> fresh = shown();
    if (lazy == fresh) return;
    for (size_t r = 0; r < lazy.size(); ++r)
        if (lazy[r] != fresh[r])
            std::fprintf(stderr, "row %zu\n  lazy  [%s]\n  fresh [%s]\n", r, lazy[r].c_str(), fresh[r].c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || size > 3000) return 0;
    norvik_test::FakeTerminal &f = norvik_test::fake();
    f.has_scroll = data[0] & 1;
    f.has_insdel = data[0] & 2;
    f.has_eol = data[0] & 4;
    f.has_rev = data[0] & 8;
    norvik_test::start_editor({}, 6 + (data[0] >> 4), 20 + (data[0] >> 2) % 40);
    discmd = FALSE;

    for (size_t i = 1; i < size;) {
        unsigned char op = data[i++];
        unsigned char arg = i < size ? data[i] : 0;
        switch (op % 8) {
        case 0:  // type up to 16 bytes as text
        case 1: {
            size_t n = arg % 17;
            ++i;
            for (size_t k = 0; k < n && i < size; ++k, ++i) {
                if (data[i] == '\n')
                    lnewline();
                else
                    linsert(1, data[i]);
            }
            break;
        }
        case 2:  // a long line
            ++i;
            linsert(arg * 3, (unsigned char)('a' + arg % 26));
            break;
        case 3:
            ++i;
            ldelete(arg % 40, FALSE);
            break;
        case 4: {
            ++i;
            int rows = 4 + arg % 30, cols = 12 + (arg * 7) % 120;
            f.resize(rows, cols);
            break;
        }
        default: {
            ++i;
            std::string line = std::to_string(1 + arg / NCOMMANDS % 4) + " " + commands[arg % NCOMMANDS];
            docmd(line.c_str());
            break;
        }
        }
        check_screen();
    }
    norvik_test::stop_editor();
    return 0;
}
