/*
 * Holds the settings and their start-up values. Each value stands both in its definition and in
 * settings_reset, and the two must agree, or a reset would differ from a fresh start.
 */
#include "base/settings.h"

#include <cstring>

#include "base/limits.h"

namespace norvik {

int fillcol = 72;
int tabsize = 8;
int stabsize = 0;
int yankflag = FALSE;
int overlap = 2;
char paralead[128] = " \t";
char fmtlead[128];
int gasave = 256;

int modeflag = TRUE;
int sscroll = FALSE;
int hscroll = TRUE;
int hjump = 1;
int disphigh = FALSE;
int timeflag = FALSE;
int posflag = FALSE;
int hilite = 10;
int popflag = TRUE;
int deskcolor = 0;
int gflags = 1;

int discmd = TRUE;
int disinp = TRUE;

void settings_reset() {
    fillcol = 72;
    tabsize = 8;
    stabsize = 0;
    yankflag = FALSE;
    overlap = 2;
    // Three bytes: blank, tab and the NUL that ends the string.
    std::memcpy(paralead, " \t", 3);
    fmtlead[0] = '\0';
    gasave = 256;

    modeflag = TRUE;
    sscroll = FALSE;
    hscroll = TRUE;
    hjump = 1;
    disphigh = FALSE;
    timeflag = FALSE;
    posflag = FALSE;
    hilite = 10;
    popflag = TRUE;
    deskcolor = 0;
    gflags = 1;

    discmd = TRUE;
    disinp = TRUE;
}

}  // namespace norvik
