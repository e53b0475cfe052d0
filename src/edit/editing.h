// The everyday editing commands: line breaks, tabs and their conversion,
// deleting and killing, transposing and quoting characters, typed strings,
// modes and window colours, the fill column, the position report, the
// message line and the matching fence.
#pragma once

#include "base/settings.h"  // the settings once declared here

namespace norvik {

// Position 0..15 of the colour called exactly name (upper case), or -1.
int lookup_color(const char *name);

// Line breaks.
int newline(int f, int n);   // "newline"
int indent(int f, int n);    // "newline-and-indent"
int openline(int f, int n);  // "open-line"
int deblank(int f, int n);   // "delete-blank-lines"

// Deleting and killing.
int forwdel(int f, int n);   // "delete-next-character"
int backdel(int f, int n);   // "delete-previous-character"
int killtext(int f, int n);  // "kill-to-end-of-line"

// Characters and strings.
int twiddle(int f, int n);   // "transpose-characters"
int quote(int f, int n);     // "quote-character"
int istring(int f, int n);   // "insert-string"
int ovstring(int f, int n);  // "overwrite-string"
int insspace(int f, int n);  // "insert-space"

// Replace the text of the dot line with s ("$line"): kill it, insert s.
int putctext(const char *s);

// Tabs (tab_convert.cpp for the three conversions).
int tab(int f, int n);    // "handle-tab"
int detab(int f, int n);  // "detab-region"
int entab(int f, int n);  // "entab-region"
int trim(int f, int n);   // "trim-region"

// Modes and colours (modes.cpp).
int setmod(int f, int n);    // "add-mode"
int delmode(int f, int n);   // "delete-mode"
int setgmode(int f, int n);  // "add-global-mode"
int delgmode(int f, int n);  // "delete-global-mode"

// Settings, reports and the message line.
int setfillcol(int f, int n);  // "set-fill-column"
int showcpos(int f, int n);    // "buffer-position"
int clrmes(int f, int n);      // "clear-message-line"
int writemsg(int f, int n);    // "write-message", "print"

// Fences.
int getfence(int f, int n);  // "goto-matching-fence"

}  // namespace norvik
