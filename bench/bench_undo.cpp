// What recording changes costs the line primitives, and what taking a big
// step back and doing it again costs.
#include <benchmark/benchmark.h>

#include "fake_terminal.h"
#include "prompt/prompt.h"
#include "text/line.h"
#include "text/undo.h"

using namespace norvik;

namespace {

constexpr int LINES = 10000;

// Argument 1: the history kept as usual; 0: a cap of nothing, so each step
// is given up at its first record and the rest of it costs only the check.
void set_recording(const benchmark::State &state) { undo_cap = state.range(0) ? 64L << 20 : 0; }

// A fresh editor whose buffer holds LINES lines "abc def ghi", dot at the
// start, no history.
void fill_buffer() {
    norvik_test::start_editor();
    for (int i = 0; i < LINES; ++i) addline(curbp, "abc def ghi");
    curwp->w_dotp = lforw(curbp->b_linep);
    curwp->w_doto = 0;
}

// Typing: 1000 characters a step, one at a time.
void BM_Type(benchmark::State &state) {
    norvik_test::start_editor();
    set_recording(state);
    for (auto _ : state) {
        undo_boundary();
        for (int i = 0; i < 1000; ++i) linsert(1, 'a');
        lnewline();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    norvik_test::stop_editor();
}
BENCHMARK(BM_Type)->Arg(0)->Arg(1);

// A replace-all: on every line three bytes deleted and three inserted
// where they were, all one step.
void replace_all() {
    undo_boundary();
    for (LINE *lp = lforw(curbp->b_linep); lp != curbp->b_linep; lp = lforw(lp)) {
        curwp->w_dotp = lp;
        curwp->w_doto = 4;
        ldelete(3, FALSE);
        linsert(3, 'x');
        lp = curwp->w_dotp;
    }
}

void BM_Replace(benchmark::State &state) {
    fill_buffer();
    set_recording(state);
    for (auto _ : state) replace_all();
    state.SetItemsProcessed(state.iterations() * LINES);
    norvik_test::stop_editor();
}
BENCHMARK(BM_Replace)->Arg(0)->Arg(1);

// That replace-all taken back and done again.
void BM_UndoRedoReplace(benchmark::State &state) {
    fill_buffer();
    replace_all();
    undo_boundary();
    for (auto _ : state) {
        undo_steps(1, false);
        undo_steps(1, true);
    }
    state.SetItemsProcessed(state.iterations() * LINES * 2);
    norvik_test::stop_editor();
}
BENCHMARK(BM_UndoRedoReplace);

}  // namespace
