// Reading the editor's text back in tests.
#pragma once

#include <string>
#include <vector>

#include "text/records.h"

namespace norvik_test {

// The lines of bp, or of the buffer named bname (none when there is no
// such buffer).
std::vector<std::string> lines_of(const norvik::BUFFER *bp);
std::vector<std::string> lines_of(const char *bname);
// The lines of bp joined with "\n", no line end after the last.
std::string text_of(const norvik::BUFFER *bp);
// The current kill-ring slot, its line ends (CR) shown as "\n".
std::string kill_text();

}  // namespace norvik_test
