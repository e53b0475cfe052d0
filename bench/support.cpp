/*
 * Runs the editor with no real terminal: the slots of norvik::term get stubs that draw nothing,
 * and the output stubs add an estimated byte count to one shared counter. start stores the size
 * and installs the stubs before it starts the editor, because open_term reads that size, and
 * zeroes the counter last so startup output is left out. The remaining functions make repeatable
 * text files and load them into the current buffer.
 */
#include "support.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "command/startup.h"
#include "files/file.h"
#include "terminal/term.h"
#include "text/records.h"

namespace norvik_bench {

namespace {

int rows_, cols_;
long sent;

int nothing() { return 0; }
int put(int) {
    ++sent;
    return 0;
}
int digits(int v) {
    int n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}
// The form ESC [ row ; col H has four fixed bytes, and positions are sent counted from one:
// move(9, 99) sends 10 and 100, 9 bytes in all.
int move(int row, int col) {
    sent += 4 + digits(row + 1) + digits(col + 1);
    return 0;
}
// A move right on the same row takes the relative form: column 5 to 17 costs 3 + 2 = 5. moveto
// charges this same figure, so estimate and count agree.
int movecost(int fr, int fc, int r, int c) {
    if (fr == r && fc < c) return 3 + digits(c - fc);  // CSI n C
    return 4 + digits(r + 1) + digits(c + 1);
}
int moveto(int fr, int fc, int r, int c) {
    sent += movecost(fr, fc, r, c);
    return 0;
}
int eeol() {
    sent += 3;
    return 0;
}
int one(int) {
    sent += 4;
    return 0;
}
int two(int, int) {
    sent += 5;
    return 0;
}
int scroll(int, int, int) {
    sent += 20;
    return 0;
}
int cost(int op, int n) {
    switch (op) {
    case norvik::TERM_COST_EEOL: return 3;
    case norvik::TERM_COST_ERASECH: return 3 + digits(n);
    case norvik::TERM_COST_REPEAT: return 4 + digits(n - 1);
    default: return 4;
    }
}
int scrollcost(int, int, int) { return 20; }
int no_colour(int) { return 0; }
int getkey() { return 'G' - '@'; }
int rez(const char *) { return 0; }
int open_term() {
    norvik::term.t_nrow = norvik::term.t_mrow = rows_ - 1;
    norvik::term.t_ncol = norvik::term.t_mcol = cols_;
    return 0;
}
int no_typahead() { return 0; }

void install() {
    using norvik::term;
    term.t_margin = 8;
    term.t_scrsiz = 64;
    term.t_pause = 10;
    term.t_roworg = term.t_colorg = 0;
    term.t_open = open_term;
    term.t_close = term.t_kopen = term.t_kclose = term.t_flush = term.t_beep = nothing;
    term.t_eeop = term.t_clrdesk = nothing;
    term.t_getchar = getkey;
    term.t_putchar = put;
    term.t_move = move;
    term.t_eeol = eeol;
    term.t_rev = one;
    term.t_setfor = term.t_setback = no_colour;  // a terminal without colours
    term.t_rez = rez;
    term.t_scroll = scroll;
    term.t_insch = term.t_delch = one;
    term.t_moveto = moveto;
    term.t_movecost = movecost;
    term.t_erasech = one;
    term.t_repeat = two;
    term.t_cost = cost;
    term.t_scrollcost = scrollcost;
    norvik::typahead_fn = no_typahead;
}

}  // namespace

void start(int rows, int cols) {
    stop();
    rows_ = rows;
    cols_ = cols;
    install();
    std::vector<char *> argv = {const_cast<char *>("norvik"), nullptr};
    if (norvik::editor_start(1, argv.data()) != norvik::TRUE) {
        std::fprintf(stderr, "the editor did not start\n");
        std::exit(1);
    }
    sent = 0;
}

void stop() {
    // With no editor running first_screen is null and nothing happens, so start can call this
    // every time.
    if (norvik::first_screen != nullptr) norvik::editor_finish();
}

long bytes_sent() { return sent; }

std::string text_file(const std::string &name, long lines) {
    const char *tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp != nullptr ? tmp : "/tmp") + "/norvik-bench-" + name + "-" +
                       std::to_string(lines) + ".txt";
    if (access(path.c_str(), R_OK) == 0) return path;
    const char *words[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"};
    // Written under another name and renamed when complete, so a run cut short leaves no partial
    // file for the access test above to accept.
    std::FILE *f = std::fopen((path + ".part").c_str(), "w");
    if (f == nullptr) std::exit(1);
    unsigned seed = 1;
    for (long i = 0; i < lines; ++i) {
        std::fprintf(f, "%08ld", i);
        for (int w = 0; w < 9; ++w) {
            seed = seed * 1103515245u + 12345u;
            // The fixed seed gives the same text on every run. The low bits of such a generator
            // have short cycles, so higher ones choose the word: the first new seed, 1103527590,
            // shifts down to 16838, and 16838 % 8 = 6 picks "eta".
            std::fprintf(f, " %s", words[(seed >> 16) % 8]);
        }
        std::fputc('\n', f);
    }
    std::fclose(f);
    std::rename((path + ".part").c_str(), path.c_str());
    return path;
}

void read(const std::string &path) {
    norvik::curbp->b_flag &= ~norvik::BUF_CHANGED;
    norvik::readin(path.c_str(), 0);
}

}  // namespace norvik_bench
