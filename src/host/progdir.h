// Where the running program's own data files are: beside the binary in a
// build tree (<dir>/share/norvik/) or in an installed prefix
// (<dir>/../share/norvik/), wherever the tree or prefix was moved.
#pragma once

namespace norvik {

// The i-th data directory of the program (0 or 1), ending in "/", or
// NULL when it cannot be told.
const char *program_data_dir(int i);

}  // namespace norvik
