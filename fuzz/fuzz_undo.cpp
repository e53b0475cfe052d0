// Editing sessions from arbitrary bytes: a small buffer and a script of
// editing commands (see tests/unit/undo_sequence.h), after which undoing
// everything must give back the text, dot and changed flag it began with
// and redoing everything the text it ended with. Each byte of the input is
// one choice; when they run out every choice is 0.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fake_terminal.h"
#include "undo_sequence.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool started = false;
    if (!started) {
        if (!norvik_test::start_editor()) std::abort();
        started = true;
    }
    size_t pos = 0;
    auto pick = [&](int n) { return pos < size ? (int)(data[pos++] % (unsigned)n) : 0; };
    undo_test::Session s = undo_test::make_session(pick);
    std::string fault = undo_test::run_session(s);
    norvik_test::fake().take_output();  // what was sent is not kept from run to run
    if (!fault.empty()) {
        std::fprintf(stderr, "%s\nkeys:", fault.c_str());
        for (const std::string &k : s.script) std::fprintf(stderr, " [%s]", k.c_str());
        std::fprintf(stderr, "\n");
        std::abort();
    }
    return 0;
}
