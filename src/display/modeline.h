// Mode lines, the highlighting between two marks, and the paged pop-up.
#pragma once

#include "base/settings.h"  // the settings once declared here
#include "text/records.h"

namespace norvik {

extern char lasttime[6];  // the time text last put into a mode line

void modeline(WINDOW *wp);
void getdtime(char *ts);
void update_hilite();
int pop(BUFFER *bp);
// No time text shown yet (start-up).
void modeline_reset();

}  // namespace norvik
