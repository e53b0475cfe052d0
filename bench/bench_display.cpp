// Redisplay after the window scrolls by a line and after a page down,
// with the bytes each update sends.
#include <benchmark/benchmark.h>

#include "display/redisplay.h"
#include "display/window.h"
#include "edit/motion.h"
#include "support.h"
#include "text/line.h"
#include "text/records.h"

using norvik::FALSE;
using norvik::TRUE;

namespace {

template <typename Step>
void updates(benchmark::State &state, Step step) {
    norvik_bench::start();
    norvik_bench::read(norvik_bench::text_file("display", 20000));
    norvik::update(TRUE);
    long counted = 0;  // bytes of the timed updates
    for (auto _ : state) {
        // Near the end of the buffer, back to its start (not timed).
        norvik::LINE *lp = norvik::curwp->w_linep;
        for (int i = 0; i < 80 && lp != norvik::curbp->b_linep; ++i) lp = norvik::lforw(lp);
        if (lp == norvik::curbp->b_linep) {
            state.PauseTiming();
            norvik::gotobob(FALSE, 1);
            norvik::update(TRUE);
            state.ResumeTiming();
        }
        long before = norvik_bench::bytes_sent();
        step();
        norvik::update(TRUE);
        counted += norvik_bench::bytes_sent() - before;
    }
    state.counters["bytes"] = benchmark::Counter((double)counted, benchmark::Counter::kAvgIterations);
    norvik_bench::stop();
}

void BM_UpdateAfterScroll(benchmark::State &state) {
    updates(state, [] { norvik::mvdnwind(FALSE, 1); });
}
BENCHMARK(BM_UpdateAfterScroll);

void BM_UpdateAfterPage(benchmark::State &state) {
    updates(state, [] { norvik::forwpage(FALSE, 1); });
}
BENCHMARK(BM_UpdateAfterPage);

}  // namespace
