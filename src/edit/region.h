// The region between dot and mark 0, the commands that work on it, and
// narrowing a buffer to the lines of a region.
#pragma once

#include "text/records.h"

namespace norvik {

// Fill rp from dot and mark 0 of the current window; FALSE (with a
// message) when mark 0 is unset.
int getregion(REGION *rp);
// The lines the region touches, 0 without a region; dot moves to the
// region's start.
int reglines();
// Copy the region's r_size characters into buf (r_size + 1 bytes), a
// line end as 13, and end it with a NUL.
char *regtostr(char *buf, const REGION *rp);
// "$region": at most the first NSTRING - 1 characters of the region in
// buf (NSTRING bytes), or "ERROR" without a region.
char *getreg(char *buf);

int killregion(int f, int n);     // "kill-region"
int copyregion(int f, int n);     // "copy-region"
int lowerregion(int f, int n);    // "case-region-lower"
int upperregion(int f, int n);    // "case-region-upper"
int indent_region(int f, int n);  // "indent-region"
int undent_region(int f, int n);  // "undent-region"
int narrow(int f, int n);         // "narrow-to-region"
int widen(int f, int n);          // "widen-from-region"

}  // namespace norvik
