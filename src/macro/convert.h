// Numbers to and from their decimal text.
#pragma once

namespace norvik {

// Leading blanks and tabs, an optional "-", an optional "+", then digits
// up to the first non-digit; anything else reads 0. Wraps on overflow.
int asc_int(const char *s);
// Decimal text of i in a static area, valid until the next call.
char *int_asc(int i);
// Decimal text of l in a static area of its own, valid until the next call.
char *long_asc(long l);

}  // namespace norvik
