// The editor started for a microbenchmark: a terminal of the given size
// that only counts the bytes sent, with the cost slots of an ANSI
// terminal, so redisplay makes the choices it makes on a real one.
#pragma once

#include <string>

namespace norvik_bench {

// Start the editor (stopping a running one first) on an empty buffer.
void start(int rows = 40, int cols = 120);
void stop();
// Bytes the editor sent to the terminal since start.
long bytes_sent();
// A file of `lines` lines of assorted words in a temporary directory
// (made once per name and size); its path.
std::string text_file(const std::string &name, long lines);
// Fill the current buffer with the file, the way the editor reads one.
void read(const std::string &path);

}  // namespace norvik_bench
