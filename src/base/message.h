// Reporting on the message line. Declared here, below every layer, because
// every layer reports; the display (display/message.cpp) draws them.
#pragma once

namespace norvik {

void mlwrite(const char *fmt, ...);
void mlforce(const char *s);
void mlabort(const char *s);
// Show s as it is, even while messages are off: no directives, and every
// control byte, a leading line feed too, in its visible form.
void mltext(const char *s);
void mlerase();
void mlferase();
void mlout(int c);
void mlputs(const char *s);
void mlputi(int i, int radix);
void mlputli(long l, int radix);
void mlputf(int s);
// Back to the start-up state (no message shown, lastmesg empty).
void message_reset();

// The two refusals, each a beep and its message; both return FALSE.
int rdonly();   // "[Key illegal in VIEW mode]"
int resterr();  // "[That command is RESTRICTED]"

}  // namespace norvik
