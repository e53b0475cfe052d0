// The settings: the values behind the "$variables" that steer how the
// editor behaves, in one place with their start-up values. They sit below
// every layer because every layer reads them. They are changed through
// their "$variables" (macro/vars.cpp), a few also by commands ("$fillcol"
// by set-fill-column, "$softtab" by a count to handle-tab) and start-up
// options; settings_reset() gives them their start-up values again.
#pragma once

namespace norvik {

// Editing.
extern int fillcol;         // "$fillcol": the fill and wrap column (72)
extern int tabsize;         // "$hardtab": columns between tab stops (8)
extern int stabsize;        // "$softtab": soft tab stops, 0 for real tabs (0)
extern int yankflag;        // "$yankflag": yanks leave dot at the start of the text (FALSE)
extern int overlap;         // "$overlap": lines kept when paging (2)
extern char paralead[128];  // "$paralead": first bytes that start a paragraph (" \t")
extern char fmtlead[128];   // "$fmtlead": first bytes of formatter lines ("")
extern int gasave;          // "$asave": typed keys between auto-saves (256)

// Display.
extern int modeflag;   // "$modeflag": windows have mode lines (TRUE)
extern int sscroll;    // "$sscroll": scroll smoothly, a row at a time (FALSE)
extern int hscroll;    // "$hscroll": scroll the whole window sideways (TRUE)
extern int hjump;      // "$hjump": columns of a sideways scroll step (1)
extern int disphigh;   // "$disphigh": show bytes above 127 as escapes (FALSE)
extern int timeflag;   // "$timeflag": the time in the last mode line (FALSE)
extern int posflag;    // "$posflag": the position in the mode lines (FALSE)
extern int hilite;     // "$hilight": the mark highlighted, 10 for none (10)
extern int popflag;    // "$popflag": listings pop up over the text (TRUE)
extern int deskcolor;  // "$deskcolor": colour behind every screen, 0 .. 15 (0)
extern int gflags;     // "$gflags": 1 show the first file at start-up, 2 no redraws (1)

// Messages and prompts.
extern int discmd;  // "$discmd": messages and command echo are shown (TRUE)
extern int disinp;  // "$disinp": what is typed into prompts is echoed (TRUE)

// Every setting above to its start-up value.
void settings_reset();

}  // namespace norvik
