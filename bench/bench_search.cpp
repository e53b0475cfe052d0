// The plain and the MAGIC scanner through a long buffer, to a match on
// its last line.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "edit/motion.h"
#include "search/magic.h"
#include "search/search.h"
#include "support.h"
#include "text/line.h"
#include "text/records.h"

using norvik::FALSE;
using norvik::TRUE;

namespace {

constexpr long LINES = 100000;

// Leaves an editor running that scan stops. The needle goes in after the file's lines, and no word
// text_file writes contains it, so a scan from the top has to cross them all.
void prepare(const char *pattern, bool magic) {
    norvik_bench::start();
    norvik_bench::read(norvik_bench::text_file("search", LINES));
    norvik::gotoeob(FALSE, 1);
    norvik::linstr("the needle at the end");
    norvik::lnewline();
    std::strcpy(norvik::pat, pattern);
    // setjtable and mcstr take no arguments, so the pattern has to be in pat before them.
    norvik::setjtable();
    if (magic) {
        norvik::curbp->b_mode |= norvik::MODE_MAGIC;
        norvik::mcstr();
    }
}

void scan(benchmark::State &state, bool magic) {
    for (auto _ : state) {
        // A match moves dot, so without this the next pass would not cross the buffer again.
        norvik::gotobob(FALSE, 1);
        int found = magic ? norvik::mcscanner(norvik::SEARCH_FORWARD, norvik::POINT_END, 1)
                          : norvik::scanner(norvik::SEARCH_FORWARD, norvik::POINT_END, 1);
        if (found != TRUE) state.SkipWithError("no match");
    }
    state.SetBytesProcessed(state.iterations() * LINES * 64);
    norvik_bench::stop();
}

void BM_PlainScan(benchmark::State &state) {
    prepare("needle", false);
    scan(state, false);
}
BENCHMARK(BM_PlainScan)->Unit(benchmark::kMillisecond);

void BM_MagicScan(benchmark::State &state) {
    // The class takes the second e of "needle", so this finds the same text as the plain pattern.
    prepare("ne[a-e]dle", true);
    scan(state, true);
}
BENCHMARK(BM_MagicScan)->Unit(benchmark::kMillisecond);

}  // namespace
