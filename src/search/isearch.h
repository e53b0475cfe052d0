// Incremental search: the cursor follows the pattern as it is typed.
#pragma once

namespace norvik {

constexpr int CMDBUFLEN = 256;

extern int cmd_buff[CMDBUFLEN];  // keys of this search, ended by a 0 entry
extern int cmd_offset;           // keys recorded
extern int cmd_reexecute;        // next key to replay, -1 when not replaying
extern int eaten_char;           // key pushed back to be read next, or -1
extern int (*saved_get_char)();  // the terminal's input while one is

void isearch_reset();  // no key pushed back, the terminal's input restored

int fisearch(int f, int n);  // "incremental-search"
int risearch(int f, int n);  // "reverse-incremental-search"
int isearch(int dir);
int get_char();
void reeat(int c);
int uneat();

}  // namespace norvik
