// The terminal line itself: POSIX termios on standard input, reads and
// writes on descriptors 0 and 1, and the signals that mean the terminal
// is going away. The termcap driver is the only user.
#pragma once

#include <csignal>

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

// From now on the signals are handled:
// - SIGHUP, SIGTERM, SIGQUIT, SIGXFSZ and the faults (SIGSEGV, SIGBUS,
//   SIGABRT, SIGFPE, SIGILL) end the editor: tty_signal_save runs (once),
//   `text` (what puts the terminal's modes back) is written and the saved
//   settings restored when raw mode is on, tty_signal_cleanup and
//   tty_signal_report run, and the process ends with status 1, or for a
//   fault by the signal itself. SIGXFSZ while tty_writing_file is set only
//   makes that write fail.
// - SIGINT from outside counts as the abort key typed (^G in the input).
// - SIGTSTP from outside puts the terminal back before the stop; after it,
//   or after any stop (SIGCONT), raw mode is set again and tty_resumed runs
//   between reads.
// - SIGPIPE makes the write fail instead of ending the editor.
// A signal that was ignored when the process started stays ignored.
// `text` is copied; later calls replace it.
void tty_catch_signals(const char *text, int len);
// The hooks of the ending signals; they may call only async-signal-safe
// functions. Save runs before the terminal is put back, cleanup and
// report after it.
extern void (*volatile tty_signal_save)();
extern void (*volatile tty_signal_cleanup)();
extern void (*volatile tty_signal_report)();
// Set while a file is being written.
extern volatile sig_atomic_t tty_writing_file;
// The terminal is gone for good (a read failed): the ending signals are
// blocked, then the work of one is done (save, terminal, cleanup, report),
// short of ending the process, which is the caller's.
void tty_lost();
// Run between reads after the terminal window changed size, and after the
// editor was continued from a stop.
extern void (*tty_resized)();
extern void (*tty_resumed)();
// The terminal window's size now; false when it cannot be told.
bool tty_window_size(int *rows, int *cols);

// Forget the saved settings and the signal text (a fresh start).
void tty_reset();

}  // namespace norvik
