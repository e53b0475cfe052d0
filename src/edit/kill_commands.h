// The commands on the kill ring: yanking its text back and turning it.
#pragma once

namespace norvik {

int yank(int f, int n);        // "yank"
int cycle_ring(int f, int n);  // "cycle-ring"
int yank_pop(int f, int n);    // "yank-pop"
int clear_ring(int f, int n);  // "delete-kill-ring"

}  // namespace norvik
