// The terminal line itself: POSIX termios on standard input, reads and
// writes on descriptors 0 and 1, and the signals that mean the terminal
// is going away. The termcap driver is the only user.
#pragma once

namespace norvik {

// Save the line settings of standard input and switch to raw mode: no
// CR/LF translation of input, no flow control (^S and ^Q are keys), no signals from
// keys, no line editing, no echo; output processing stays on; reads wait
// for one byte; a line feed is sent as it is (no carriage return added).
// On failure returns -1 with "Cannot TCGETA: <error>" (or
// TCSETA) in err and the line untouched.
int tty_raw(char *err, int errlen);
// Put the saved settings back; -1 when that fails.
int tty_restore();
// Raw mode is in force (set by tty_raw, cleared by tty_restore).
bool tty_is_raw();
// In raw mode, the control character c ('\n', '\r' or '\t') reaches the
// terminal as it is, not translated by output processing.
bool tty_sends_plain(char c);

// One byte, waiting as long as it takes; -1 when the terminal is gone
// (end of file, hang-up) or the read failed.
int tty_getbyte();
// One byte within half a second; -1 on time-out, -2 when the read failed.
int tty_getbyte_timed();
// Up to n bytes, as many as have arrived, waiting at most ms milliseconds
// for the first: the count, 0 when nothing came in time, -1 when the
// terminal is gone or the read failed.
int tty_read_some(unsigned char *buf, int n, int ms);
// Bytes readable without blocking (0 when the check fails).
int tty_pending();
// Take byte b out of the input that has already arrived, never waiting:
// what is readable now is read ahead, and every other byte stays for
// the readers above in its order. 1 when b was there (its first
// occurrence is gone), else 0.
int tty_take_byte(int b);
// The output speed of the raw settings (a B-constant).
int tty_speed();

// Write all n bytes to standard output; 0 when all went out, -1 when
// the terminal refused them.
int tty_write(const char *buf, int n);

// From now on SIGHUP and SIGTERM write `text` (what puts the terminal's
// modes back), restore the saved settings when raw mode is on, and end the
// process with status 1. A signal that was ignored when the process
// started stays ignored. `text` is copied; later calls replace it.
void tty_catch_signals(const char *text, int len);
// Run by the hang-up and terminate handlers after the terminal is put back
// and before the process ends; it may call only async-signal-safe functions.
extern void (*volatile tty_signal_cleanup)();
// Run between reads after the terminal window changed size.
extern void (*tty_resized)();
// The terminal window's size now; false when it cannot be told.
bool tty_window_size(int *rows, int *cols);

// Forget the saved settings and the signal text (a fresh start).
void tty_reset();

}  // namespace norvik
