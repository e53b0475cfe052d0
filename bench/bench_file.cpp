// Reading a file into lines and writing it back.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "files/file.h"
#include "support.h"
#include "text/records.h"

using norvik::FALSE;
using norvik::TRUE;

namespace {

constexpr long LINES = 200000;  // about 13 MB

// The file is made and the editor started before the loop, so neither is timed.
void BM_ReadFile(benchmark::State &state) {
    std::string path = norvik_bench::text_file("read", LINES);
    norvik_bench::start();
    for (auto _ : state) norvik_bench::read(path);
    // 64 is a nominal line length: text_file writes 8 digits, nine words of 3 to 7 letters with a
    // space before each, and a newline, so 45 to 81 bytes.
    state.SetBytesProcessed(state.iterations() * LINES * 64);
    norvik_bench::stop();
}
BENCHMARK(BM_ReadFile)->Unit(benchmark::kMillisecond);

void BM_WriteFile(benchmark::State &state) {
    std::string path = norvik_bench::text_file("write", LINES);
    std::string out = path + ".out";
    norvik_bench::start();
    norvik_bench::read(path);
    for (auto _ : state) norvik::writeout(out.c_str(), "w");
    state.SetBytesProcessed(state.iterations() * LINES * 64);
    // The loop writes to one path throughout, so a single remove clears up.
    std::remove(out.c_str());
    norvik_bench::stop();
}
BENCHMARK(BM_WriteFile)->Unit(benchmark::kMillisecond);

}  // namespace
