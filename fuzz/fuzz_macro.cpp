// The macro language on arbitrary command files: the input is run as a
// macro buffer by an editor in restricted mode, with text in its buffer.
// Whatever the lines say (tokens, directives, variables, functions,
// commands), the run ends (an endless loop is stopped by the abort key,
// typed for it after a while), no file appears or changes in the working
// directory or the home directory, and every buffer and window is whole:
// the line rings link both ways, dot and the marks lie on lines of their
// buffer.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "../tests/unit/fake_terminal.h"
#include "base/interrupt.h"
#include "command/loop.h"
#include "display/window.h"
#include "macro/macro_buffer.h"
#include "terminal/term.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/records.h"

namespace {

using namespace norvik;
using Clock = std::chrono::steady_clock;

std::string work_dir, home_dir;
Clock::time_point started;

// Name, size and modification time of every entry.
std::map<std::string, std::string> listing(const std::string &dir) {
    std::map<std::string, std::string> out;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) {
            struct stat st;
            std::string p = dir + "/" + e->d_name;
            if (std::string(e->d_name) == ".." || lstat(p.c_str(), &st) != 0) continue;
            out[e->d_name] = std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_nsec);
        }
        closedir(d);
    }
    return out;
}

// The abort key arrives once the run has gone on for a while.
int late_abort(int) { return Clock::now() - started > std::chrono::milliseconds(50) ? 1 : 0; }

bool on_ring(const BUFFER *bp, const LINE *target) {
    LINE *lp = bp->b_linep;
    do {
        if (lp == target) return true;
        lp = lforw(lp);
    } while (lp != bp->b_linep);
    return false;
}

void check_buffers() {
    for (BUFFER *bp = bheadp; bp != nullptr; bp = bp->b_bufp) {
        LINE *head = bp->b_linep;
        long n = 0;
        for (LINE *lp = lforw(head);; lp = lforw(lp)) {
            if (lforw(lback(lp)) != lp || lback(lforw(lp)) != lp) std::abort();
            if (lp == head) break;
            if (llength(lp) < 0) std::abort();
            if (++n > 10000000) std::abort();
        }
        // A buffer on show keeps its dot in the windows; its own is stale.
        if (bp->b_nwnd == 0 && !on_ring(bp, bp->b_dotp)) {
            std::fprintf(stderr, "dot of %s is not one of its lines\n", bp->b_bname);
            std::abort();
        }
    }
    for (WINDOW *wp = wheadp; wp != nullptr; wp = wp->w_wndp) {
        BUFFER *bp = wp->w_bufp;
        if (!on_ring(bp, wp->w_dotp) || !on_ring(bp, wp->w_linep)) std::abort();
        if (wp->w_doto < 0 || (wp->w_dotp != bp->b_linep && wp->w_doto > llength(wp->w_dotp))) std::abort();
        for (int m = 0; m < MARK_COUNT; ++m)
            if (wp->w_markp[m] != nullptr && !on_ring(bp, wp->w_markp[m])) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool ready = [] {
        char w[] = "/tmp/norvik-fuzz-macro-XXXXXX";
        if (mkdtemp(w) == nullptr) std::abort();
        work_dir = w;
        home_dir = work_dir + "/home";
        mkdir(home_dir.c_str(), 0700);
        setenv("HOME", home_dir.c_str(), 1);
        if (chdir(work_dir.c_str()) != 0) std::abort();
        return true;
    }();
    (void)ready;
    if (size > 4000) return 0;
    auto before = listing(work_dir);
    auto home_before = listing(home_dir);

    norvik_test::start_editor({"-r"});
    takeunit_fn = late_abort;
    for (const char *text : {"first line of text", "second line", "", "last"}) {
        linstr(text);
        lnewline();
    }
    curwp->w_dotp = lforw(curbp->b_linep);
    curwp->w_doto = 0;

    BUFFER *bp = bfind("[fuzz]", TRUE, BUF_INVISIBLE);
    std::string line;
    for (size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == '\n') {
            addline(bp, line.c_str());
            line.clear();
        } else if (data[i] != 0) {
            line += (char)data[i];
        }
    }
    started = Clock::now();
    interrupt_clear();
    dobuf(bp);
    if (Clock::now() - started > std::chrono::seconds(5)) std::abort();

    check_buffers();
    auto after = listing(work_dir);
    auto home_after = listing(home_dir);
    if (after != before || home_after != home_before) {
        for (const auto *m : {&after, &home_after})
            for (const auto &[name, what] : *m) std::fprintf(stderr, "now: %s %s\n", name.c_str(), what.c_str());
        std::fprintf(stderr, "a file changed in restricted mode\n");
        std::abort();
    }
    norvik_test::stop_editor();
    return 0;
}
