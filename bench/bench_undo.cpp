// The line primitives with every change recorded for undo, and a big step
// taken back and done again. (What recording adds is best seen against a
// build whose undo functions return at once, under callgrind.)
#include <benchmark/benchmark.h>

#include "support.h"
#include "text/line.h"
#include "text/undo.h"

using namespace norvik;

namespace {

constexpr int LINES = 10000;

// A fresh editor whose buffer holds LINES lines "abc def ghi", dot at the
// start, no history.
void fill_buffer() {
    norvik_bench::start();
    for (int i = 0; i < LINES; ++i) addline(curbp, "abc def ghi");
    curwp->w_dotp = lforw(curbp->b_linep);
    curwp->w_doto = 0;
}

// Typing: 1000 characters a step, one at a time.
void BM_RecordTyping(benchmark::State &state) {
    norvik_bench::start();
    for (auto _ : state) {
        undo_boundary();
        for (int i = 0; i < 1000; ++i) linsert(1, 'a');
        lnewline();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    norvik_bench::stop();
}
BENCHMARK(BM_RecordTyping);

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

void BM_RecordReplaceAll(benchmark::State &state) {
    fill_buffer();
    for (auto _ : state) replace_all();
    state.SetItemsProcessed(state.iterations() * LINES);
    norvik_bench::stop();
}
BENCHMARK(BM_RecordReplaceAll);

// That replace-all taken back and done again.
void BM_UndoRedoReplaceAll(benchmark::State &state) {
    fill_buffer();
    replace_all();
    undo_boundary();
    for (auto _ : state) {
        undo_steps(1, false);
        undo_steps(1, true);
    }
    state.SetItemsProcessed(state.iterations() * LINES * 2);
    norvik_bench::stop();
}
BENCHMARK(BM_UndoRedoReplaceAll);

}  // namespace
