/*
 * Holds the one terminal record, zeroed at start so its slots are null until filled, and the hooks
 * around it.
 */
#include "terminal/term.h"

#include "terminal/termcap.h"

namespace norvik {

TERM term;
int revexist = 0;
int eolexist = 1;
int gfcolor = 7, gbcolor = 0;
void (*resize_hook)(int nrow, int ncol);
void (*redraw_hook)();
int (*typahead_fn)() = tty_typahead;
int (*takeunit_fn)(int unit) = tty_takeunit;

void term_without_extras() {
    term.t_scroll = nullptr;
    term.t_insch = nullptr;
    term.t_delch = nullptr;
    term.t_moveto = nullptr;
    term.t_movecost = nullptr;
    term.t_erasech = nullptr;
    term.t_repeat = nullptr;
    term.t_cost = nullptr;
    term.t_scrollcost = nullptr;
}

// The termcap driver masks a colour with 7, so the last eight share strings with the first: LRED,
// 9, is sent as RED, 1.
const char *const cname[NCOLORS] = {
    "BLACK", "RED",  "GREEN",  "YELLOW",  "BLUE",  "MAGENTA",  "CYAN",  "GREY",
    "GRAY",  "LRED", "LGREEN", "LYELLOW", "LBLUE", "LMAGENTA", "LCYAN", "WHITE",
};

}  // namespace norvik
