/*
 * Keeps several window layouts on one terminal as a linked list whose head, first_screen, is the
 * one in use. Switching moves a screen to the head and then loads wheadp, curwp and curbp from it,
 * so these globals have to agree with the head. Buffers are shared between screens: a new screen's
 * window is counted in b_nwnd, and free_screen gives the counts back.
 */
#include "display/screen.h"

#include <cstdlib>
#include <cstring>

#include "base/message.h"
#include "base/settings.h"
#include "base/strings.h"
#include "display/modeline.h"
#include "display/redisplay.h"
#include "display/window.h"
#include "prompt/prompt.h"
#include "terminal/term.h"
#include "text/buffer.h"
#include "text/line.h"

namespace norvik {

namespace {

constexpr int NAME_COLUMNS = 15;  // width of the name column of the list
constexpr int LIST_WIDTH = 78;

}  // namespace

// Builds a screen with one full-height window on bp and appends it without switching to it. With
// an empty list it becomes first_screen at once, so select_screen would return early and the
// caller has to set wheadp, curwp and curbp itself.
SCREEN *init_screen(const char *name, BUFFER *bp) {
    SCREEN *sp = static_cast<SCREEN *>(std::calloc(1, sizeof(SCREEN)));
    if (sp == nullptr) return nullptr;
    sp->s_screen_name = copystr(name);
    WINDOW *wp = alloc_window();
    if (sp->s_screen_name == nullptr || wp == nullptr) {
        std::free(sp->s_screen_name);
        std::free(wp);
        std::free(sp);
        return nullptr;
    }
    sp->s_next_screen = nullptr;
    sp->s_roworg = term.t_roworg;
    sp->s_colorg = term.t_colorg;
    sp->s_nrow = term.t_nrow;
    sp->s_ncol = term.t_ncol;
    sp->s_first_window = wp;
    sp->s_cur_window = wp;

    wp->w_wndp = nullptr;
    wp->w_bufp = bp;
    ++bp->b_nwnd;
    wp->w_linep = bp->b_linep;
    wp->w_dotp = bp->b_dotp != nullptr ? bp->b_dotp : bp->b_linep;
    wp->w_doto = bp->b_dotp != nullptr ? bp->b_doto : 0;
    for (int i = 0; i < MARK_COUNT; ++i) {
        wp->w_markp[i] = nullptr;
        wp->w_marko[i] = 0;
    }
    wp->w_toprow = 0;
    wp->w_ntrows = term.t_nrow - 1;
    wp->w_fcolor = gfcolor;
    wp->w_bcolor = gbcolor;
    wp->w_fcol = 0;
    wp->w_force = 0;
    wp->w_flag = WIN_HARD | WIN_MODE;

    if (first_screen == nullptr) {
        first_screen = sp;
    } else {
        SCREEN *last = first_screen;
        while (last->s_next_screen != nullptr) last = last->s_next_screen;
        last->s_next_screen = sp;
    }
    return sp;
}

SCREEN *lookup_screen(const char *name) {
    for (SCREEN *sp = first_screen; sp != nullptr; sp = sp->s_next_screen)
        if (std::strcmp(sp->s_screen_name, name) == 0) return sp;
    return nullptr;
}

// A null sp, as from a failed init_screen, gives FALSE; the current screen gives TRUE with nothing
// redrawn.
int select_screen(SCREEN *sp, int announce) {
    if (sp == nullptr) return FALSE;
    if (sp == first_screen) return TRUE;

    // The outgoing screen's current window is drawn as an inactive one.
    WINDOW *keep = curwp;
    curwp = nullptr;
    if (keep != nullptr) modeline(keep);
    // Sent before the switch, while term still describes the outgoing screen. curwp is put back
    // next because it is saved below as that screen's current window.
    updupd(TRUE);
    curwp = keep;

    SCREEN *old = first_screen;
    if (old != nullptr) {
        // s_first_window needs no saving here, since set_head in the window code keeps it equal to
        // wheadp.
        old->s_cur_window = curwp;
        old->s_roworg = term.t_roworg;
        old->s_colorg = term.t_colorg;
        old->s_nrow = term.t_nrow;
        old->s_ncol = term.t_ncol;
    }

    unlist_screen(sp);
    sp->s_next_screen = first_screen;
    first_screen = sp;

    wheadp = sp->s_first_window;
    curwp = sp->s_cur_window;
    curbp = curwp->w_bufp;

    update_size();
    upwind();
    if (announce) mlwrite("[Switched to screen %s]", sp->s_screen_name);
    return TRUE;
}

// Recurses to the end of the list and draws on the way back, so the current screen is drawn last.
// With A, B, C it selects C, then B, then A; each selection moves a screen to the front, so the
// list ends as A, B, C again.
void refresh_screen(SCREEN *sp) {
    if ((gflags & 0x02) || sp == nullptr) return;
    if (sp == first_screen) {
        term.t_clrdesk();
        // The terminal is blank now; with several screens drawn in turn
        // the image must know it, or rows equal between them stay blank.
        screen_cleared();
        if (sp->s_next_screen == nullptr) sgarbf = TRUE;
    }
    refresh_screen(sp->s_next_screen);
    select_screen(sp, FALSE);
    update(TRUE);
}

// The screen must be off the list and not current. leave_buffer runs before the window is freed,
// as it may save that window's position in the buffer.
void free_screen(SCREEN *sp) {
    WINDOW *wp = sp->s_first_window;
    while (wp != nullptr) {
        WINDOW *next = wp->w_wndp;
        leave_buffer(wp);
        free_window(wp);
        wp = next;
    }
    std::free(sp->s_screen_name);
    std::free(sp);
}

void unlist_screen(SCREEN *sp) {
    if (first_screen == sp) {
        first_screen = sp->s_next_screen;
        return;
    }
    for (SCREEN *p = first_screen; p != nullptr; p = p->s_next_screen) {
        if (p->s_next_screen == sp) {
            p->s_next_screen = sp->s_next_screen;
            return;
        }
    }
}

int screenlist(int f) {
    (void)f;
    slistp->b_flag &= ~BUF_CHANGED;
    int s = bclear(slistp);
    if (s != TRUE) return s;
    slistp->b_fname[0] = '\0';
    if (addline(slistp, "Screen         Buffers") != TRUE) return FALSE;
    if (addline(slistp, "------         -------") != TRUE) return FALSE;

    char line[LIST_WIDTH + NBUFN + NAME_COLUMNS + 2];
    for (SCREEN *sp = first_screen; sp != nullptr; sp = sp->s_next_screen) {
        int len = 0;
        for (const char *p = sp->s_screen_name; *p != '\0' && len < NAME_COLUMNS; ++p) line[len++] = *p;
        while (len < NAME_COLUMNS) line[len++] = ' ';
        line[len] = '\0';
        for (WINDOW *wp = sp->s_first_window; wp != nullptr; wp = wp->w_wndp) {
            const char *name = wp->w_bufp->b_bname;
            int nlen = (int)strnlen(name, NBUFN - 1);
            // The 1 allows for the space between names: at len 70 a 7-letter name ends at 78 and
            // fits, while an 8-letter one makes 79 and starts a continuation line.
            if (len + nlen + 1 > LIST_WIDTH) {
                if (addline(slistp, line) != TRUE) return FALSE;
                len = 0;
                while (len < NAME_COLUMNS) line[len++] = ' ';
            }
            if (len > NAME_COLUMNS) line[len++] = ' ';
            for (int i = 0; i < nlen; ++i) line[len++] = name[i];
            line[len] = '\0';
        }
        if (addline(slistp, line) != TRUE) return FALSE;
    }
    return TRUE;
}

int find_screen(int f, int n) {
    (void)f;
    (void)n;
    char name[NSTRING];
    int s = mlreply("Find Screen: ", name, NSTRING);
    if (s != TRUE) return s;
    SCREEN *sp = lookup_screen(name);
    if (sp == nullptr) {
        // init_screen takes the position from the buffer, so the dot is stored there first and the
        // new screen opens at the same place.
        curbp->b_dotp = curwp->w_dotp;
        curbp->b_doto = curwp->w_doto;
        sp = init_screen(name, curbp);
    }
    return select_screen(sp, TRUE);
}

int cycle_screens(int f, int n) {
    (void)f;
    (void)n;
    // Taking the last screen each time visits them in turn: A, B, C becomes C, A, B, then B, C, A,
    // then A, B, C.
    SCREEN *sp = first_screen;
    while (sp != nullptr && sp->s_next_screen != nullptr) sp = sp->s_next_screen;
    return select_screen(sp, TRUE);
}

int delete_screen(int f, int n) {
    (void)f;
    (void)n;
    char name[NSTRING];
    int s = mlreply("Delete Screen: ", name, NSTRING);
    if (s != TRUE) return s;
    SCREEN *sp = lookup_screen(name);
    if (sp == nullptr) {
        mlwrite("[No such screen]");
        return FALSE;
    }
    // wheadp and curwp point into this screen's windows, so freeing it would leave them dangling.
    if (sp == first_screen) {
        mlwrite("%%Can't delete current screen");
        return FALSE;
    }
    unlist_screen(sp);
    free_screen(sp);
    refresh_screen(first_screen);
    return TRUE;
}

int rename_screen(int f, int n) {
    (void)f;
    (void)n;
    char name[NSTRING];
    int s = mlreply("Change screen name to: ", name, NSTRING);
    if (s != TRUE) return s;
    if (lookup_screen(name) != nullptr) {
        mlwrite("[Screen name already in use]");
        return FALSE;
    }
    // Copied before the old name is freed, so running out of memory leaves the screen with its
    // name.
    char *copy = copystr(name);
    if (copy == nullptr) {
        mlabort("%%Out of memory");
        return FALSE;
    }
    std::free(first_screen->s_screen_name);
    first_screen->s_screen_name = copy;
    return TRUE;
}

int list_screens(int f, int n) {
    (void)n;
    int s = screenlist(f);
    if (s != TRUE) return s;
    return wpopup(slistp);
}

}  // namespace norvik
