// Editing commands: killing to the end of the line and the tab key.
#pragma once

namespace norvik {

extern int stabsize;  // "$softtab": soft tab stops, 0 for real tabs

void editing_reset();  // the settings above to their start values (start-up)

int killtext(int f, int n);  // "kill-to-end-of-line"
int tab(int f, int n);       // "handle-tab"

}  // namespace norvik
