// The message line: the bottom row, written straight to the terminal.
#pragma once

#include "text/limits.h"

namespace norvik {

extern int discmd;
extern int mpresf;
extern char lastmesg[NSTRING];

void mlwrite(const char *fmt, ...);
void mlforce(const char *s);
void mlabort(const char *s);
void mlerase();
void mlferase();
void mlout(int c);
void mlputs(const char *s);
void mlputi(int i, int radix);
void mlputli(long l, int radix);
void mlputf(int s);
// Back to the start-up state (no message shown, lastmesg empty).
void message_reset();

}  // namespace norvik
