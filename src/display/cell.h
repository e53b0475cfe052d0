// What one column of a screen image holds, and how it is sent.
//
// In byte mode a cell is the byte shown there. In UTF-8 mode it is the
// code point of the character shown there, CELL_TAIL for the right half of
// a double-width character, or a cluster: a character with the marks that
// join it, kept in a table and named by an index with CELL_CLUSTER set.
// Equal cells show the same thing, so rows compare cell by cell.
#pragma once

#include <cstdint>

namespace norvik {

using CELL = std::uint32_t;

constexpr CELL CELL_BLANK = ' ';
constexpr CELL CELL_TAIL = 0xFFFFFFFFu;
constexpr CELL CELL_CLUSTER = 0x80000000u;

// Send the cell to the terminal: its bytes, nothing for a right half
// (the terminal moved over it with the left half).
void cell_put(CELL c);
// The bytes a cell sends; returns their number (at most room).
int cell_bytes(CELL c, unsigned char *out, int room);
// The cell of c with the joining character mark (UTF-8, len bytes) added.
CELL cell_join(CELL c, const unsigned char *mark, int len);
// Fill n cells with blanks.
void cells_blank(CELL *p, int n);

}  // namespace norvik
