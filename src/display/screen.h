// Screens: named window layouts sharing the terminal.
#pragma once

#include "text/records.h"

namespace norvik {

// Switches the terminal between named window layouts: the commands at the end prompt for or pick a
// screen and act through the helpers declared before them.
SCREEN *init_screen(const char *name, BUFFER *bp);
SCREEN *lookup_screen(const char *name);
int select_screen(SCREEN *sp, int announce);
void refresh_screen(SCREEN *sp);
void free_screen(SCREEN *sp);
void unlist_screen(SCREEN *sp);
int screenlist(int f);

int find_screen(int f, int n);
int cycle_screens(int f, int n);
int delete_screen(int f, int n);
int rename_screen(int f, int n);
int list_screens(int f, int n);

}  // namespace norvik
