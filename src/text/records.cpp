/*
 * Defines the mode tables and the shared buffer, window and screen pointers, which start out null.
 */
#include "text/records.h"

namespace norvik {

const char *const modename[NUMMODES] = {"WRAP", "CMODE", "SPELL", "EXACT", "VIEW",
                                        "OVER", "MAGIC", "CRYPT", "ASAVE", "REP"};
// Index 4, V, matches bit 0x010.
const char modecode[NUMMODES + 1] = "WCSEVOMYAR";

BUFFER *bheadp;
BUFFER *curbp;
WINDOW *curwp;
WINDOW *wheadp;
SCREEN *first_screen;
int gmode;
BUFFER *blistp;
BUFFER *slistp;

}  // namespace norvik
