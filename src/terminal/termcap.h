// The termcap terminal driver.
#pragma once

namespace norvik {

extern char os[16];  // operating-system name, "UNIX"

int scopen();
int scclose();
int sckopen();
int sckclose();
int ttopen();
int ttclose();
int ttputc(int c);
int ttflush();
int ttgetc();
int tty_typahead();
int spal(char *cmd);
void addkey(const char *seq, int code);

// Put the termcap driver into the terminal record's slots.
void term_use_driver();

}  // namespace norvik
