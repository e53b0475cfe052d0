// Cursor motion by characters, lines, pages and paragraphs; the marks.
#pragma once

#include "base/settings.h"  // the settings once declared here

namespace norvik {

extern int curgoal;  // goal column of line motion ("$target")

void motion_reset();  // the goal column back to 0 (start-up)

int gotobol(int f, int n);
int gotoeol(int f, int n);
int forwchar(int f, int n);
int backchar(int f, int n);
int forwline(int f, int n);
int backline(int f, int n);
int gotobob(int f, int n);
int gotoeob(int f, int n);
int gotoline(int f, int n);
int gotobop(int f, int n);
int gotoeop(int f, int n);
int forwpage(int f, int n);
int backpage(int f, int n);
int nextup(int f, int n);    // page the next window, staying in this one
int nextdown(int f, int n);
int setmark(int f, int n);
int remmark(int f, int n);
int swapmark(int f, int n);
int gotomark(int f, int n);
int getgoal(struct LINE *lp);
// After an edit that may have joined stray bytes into one character (in
// UTF-8 mode): when dot is inside a valid multibyte character, move it to
// that character's start.
void dot_on_character();

}  // namespace norvik
