// Adding and deleting modes, of the current buffer or the global default,
// and setting window colours through the same prompts.
#include <cstdio>
#include <cstring>

#include "base/message.h"
#include "display/redisplay.h"
#include "edit/editing.h"
#include "prompt/prompt.h"
#include "terminal/term.h"
#include "text/chars.h"
#include "text/records.h"

namespace norvik {

int lookup_color(const char *name) {
    for (int i = 0; i < NCOLORS; ++i)
        if (std::strcmp(cname[i], name) == 0) return i;
    return -1;
}

namespace {

// One prompt serves both colours and modes. The answer is looked up as a colour first, so a name
// in both tables would act as a colour, and for a colour it makes no difference whether add or
// delete was asked. An aborted prompt returns its status with nothing changed.
int adjustmode(bool add, bool global) {
    char prompt[NSTRING];
    std::snprintf(prompt, sizeof prompt, "%s%s", global ? "Global mode to " : "Mode to ",
                  add ? "add: " : "delete: ");
    char answer[NSTRING];
    int status = mlreply(prompt, answer, NSTRING - 1);
    if (status != TRUE) return status;

    // A capital first letter picks the foreground colour.
    unsigned char first = (unsigned char)answer[0];
    // This has to be read before the loop below turns the whole answer into capitals.
    bool foreground = first >= 'A' && first <= 'Z';
    for (unsigned char *p = reinterpret_cast<unsigned char *>(answer); *p != 0; ++p) uppercase(p);

    int colour = lookup_color(answer);
    if (colour >= 0) {
        if (global) {
            (foreground ? gfcolor : gbcolor) = colour;
        } else {
            (foreground ? curwp->w_fcolor : curwp->w_bcolor) = colour;
        }
        curwp->w_flag |= WIN_COLOR;
        mlerase();
        return TRUE;
    }

    for (int i = 0; i < NUMMODES; ++i) {
        if (std::strcmp(answer, modename[i]) != 0) continue;
        // A name's place in modename is its bit number, so index 3 gives the value 8. The table
        // must keep the same order as the MODE_ constants.
        int bit = 1 << i;
        // A reference lets the same code change either the global default or the current buffer.
        int &modes = global ? gmode : curbp->b_mode;
        if (add) {
            modes |= bit;
            // Overwriting and replacing exclude each other.
            if (bit == MODE_OVER) modes &= ~MODE_REP;
            if (bit == MODE_REP) modes &= ~MODE_OVER;
        } else {
            modes &= ~bit;
        }
        if (!global) upmode();
        mlerase();
        return TRUE;
    }

    // Reached only when the answer matches neither a colour nor a mode.
    mlwrite("No such mode!");
    return FALSE;
}

}  // namespace

int setmod(int, int) { return adjustmode(true, false); }
int delmode(int, int) { return adjustmode(false, false); }
int setgmode(int, int) { return adjustmode(true, true); }
int delgmode(int, int) { return adjustmode(false, true); }

}  // namespace norvik
