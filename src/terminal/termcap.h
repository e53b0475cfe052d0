// The termcap terminal driver.
#pragma once

namespace norvik {

extern char os[16];  // operating-system name, "UNIX"
// "$bpaste": ask the terminal, when it can, to mark pasted text, which then
// goes in as it is (see KEY_PASTE). On by default.
extern int bpaste;

// Open: terminal type from TERM, size, capabilities, key sequences, raw
// mode. Any failure prints one line on standard error and ends the
// process with status 1, the terminal as it was.
int scopen();
int scclose();
int sckopen();   // keypad transmit on
int sckclose();  // keypad transmit off
// Raw mode alone (around shell commands); -1 after a perror-style line.
int ttopen();
int ttclose();
int ttputc(int c);
int ttflush();  // 0 when everything was written, 1 when the terminal refused
int ttgetc();
int tty_typahead();
int tty_takeunit(int unit);
// Colour string for palette slot 0..15 (foreground 0-7, background 8-15),
// a copy of value; 1 when memory is short.
int set_colour_string(int slot, const char *value);
void addkey(const char *seq, int code);

// The operations of the terminal record.
void putpad(const char *s);
int scmove(int row, int col);
int sceeol();
int sceeop();
int scbeep();
int screv(int state);
int scnothing(const char *res);
int scfcol(int colour);
int scbcol(int colour);

// Put the termcap driver into the terminal record's slots, with the
// driver's state fresh (see termcap_reset).
void term_use_driver();
// Forget everything a previous open left: key sequences (also those added
// through the palette), queued input, buffered output, colours, sizes.
void termcap_reset();

}  // namespace norvik
