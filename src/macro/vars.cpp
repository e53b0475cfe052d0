/*
 * Gives macros named access to the editor's settings and to variables of their own. Built-in "$"
 * variables live in a sorted table of getter and setter functions, found by binary search; "%"
 * variables live in the slots of uv, filled from the front. Setting goes through findvar, which
 * turns a name into a kind and an index, and then svar, which stores the text or calls the setter.
 * Reading goes through gtenv and gtusr, which report a failure as the text "ERROR" rather than as
 * null. varinit has to run before the variables are used, as it sets the defaults.
 */
#include "macro/vars.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/strings.h"
#include "base/version.h"
#include "command/bind.h"
#include "command/keys.h"
#include "command/loop.h"
#include "display/message.h"
#include "display/modeline.h"
#include "display/redisplay.h"
#include "display/screen.h"
#include "display/window.h"
#include "edit/editing.h"
#include "edit/motion.h"
#include "edit/region.h"
#include "edit/word.h"
#include "files/file.h"
#include "files/fileio.h"
#include "host/date.h"
#include "macro/convert.h"
#include "macro/eval.h"
#include "macro/exec.h"
#include "prompt/prompt.h"
#include "search/magic.h"
#include "search/search.h"
#include "terminal/term.h"
#include "terminal/termcap.h"
#include "text/buffer.h"
#include "text/columns.h"
#include "text/kill_ring.h"
#include "text/line.h"

namespace norvik {

UVAR uv[MAXVARS];

// Carries out a "KEYMAP name value" or "CLRMAP slot value" command. The text is cut in place at
// the blank after the name, so cmd must be writable and is changed afterwards. Other commands are
// ignored with 0, while a known command with a missing blank or an empty value gives 1. "CLRMAP 3
// abc" calls set_colour_string(3, "abc").
int spal(char *cmd) {
    bool keymap = std::strncmp(cmd, "KEYMAP ", 7) == 0;
    bool clrmap = std::strncmp(cmd, "CLRMAP ", 7) == 0;
    if (!keymap && !clrmap) return 0;
    char *name = cmd + 7;
    char *blank = std::strchr(name, ' ');
    if (blank == nullptr) return 1;
    *blank = '\0';
    const char *value = blank + 1;
    if (*value == '\0') return 1;
    if (keymap) {
        addkey(value, stock(name));
        return 0;
    }
    int slot = 0;
    if (*name == '\0') return 1;
    for (const char *p = name; *p != '\0'; ++p) {
        // Testing slot before it grows keeps it at 159 or less, so a long row of digits cannot
        // overflow. For "160" the third digit finds 16 and gives up; for "16" the loop ends
        // normally and the test after it refuses the slot.
        if (*p < '0' || *p > '9' || slot > 15) return 1;
        slot = slot * 10 + (*p - '0');
    }
    if (slot > 15) return 1;
    return set_colour_string(slot, value);
}

namespace {

const char errorm[] = "ERROR";

// The widest tab stop a setting may ask for: beyond it a column count
// could overflow, and no screen is that wide anyway.
constexpr int MAXTAB = 256;

// State behind variables whose subsystem keeps nothing of its own.
char palstr[49];
char sres[NBUFN];
char region_text[NSTRING];
int diagflag;
int flickcode;
int hscrollbar;
int vscrollbar;
int mouseflag;
int mouse_move;
int saveflag;  // command flags saved by the last reading of "$target"

char keyname[NKEYSTR];
char wlist[257];

const char *num(int v) { return int_asc(v); }

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// One built-in variable. The getter returns text that may lie in a shared static area, so it has
// to be used or copied before the next read. The status of the setter becomes the status of the
// command that assigns.
struct VarDef {
    const char *name;  // without the "$"
    const char *(*get)();
    int (*set)(const char *v);
};

// Setter of the variables that cannot be changed: the value is dropped and the assignment still
// counts as successful, so a macro that tries it carries on.
int readonly(const char *) { return TRUE; }

// These macros write one table entry each. The lambdas capture nothing, which is what lets them
// convert to the plain function pointers of VarDef; GLOBAL therefore has to be something reachable
// without a capture.
#define INT_VAR(NAME, GLOBAL)                                          \
    {NAME, [] { return num(GLOBAL); }, [](const char *v) {             \
         GLOBAL = asc_int(v);                                          \
         return TRUE;                                                  \
     }}
#define FLAG_VAR(NAME, GLOBAL)                                         \
    {NAME, [] { return ltos(GLOBAL); }, [](const char *v) {            \
         GLOBAL = stol(v);                                             \
         return TRUE;                                                  \
     }}
// GLOBAL must be a real array here: with a pointer, sizeof would give the size of the pointer and
// cut the text to a few bytes.
#define TEXT_VAR(NAME, GLOBAL)                                          \
    {NAME, []() -> const char * { return GLOBAL; }, [](const char *v) { \
         bytecopy(GLOBAL, v, (int)sizeof GLOBAL - 1);                   \
         return TRUE;                                                   \
     }}
#define CONST_VAR(NAME, TEXT) {NAME, []() -> const char * { return TEXT; }, readonly}
#define HOOK_VAR(NAME, HOOK)                                           \
    {NAME, []() -> const char * {                                      \
         const char *s = getfname(&HOOK);                              \
         return s ? s : "";                                            \
     },                                                                \
     [](const char *v) {                                               \
         setkeu(&HOOK, v);                                             \
         return TRUE;                                                  \
     }}
#define KEY_VAR(NAME, GLOBAL)                                          \
    {NAME, []() -> const char * { return cmdstr(GLOBAL, keyname); },   \
     [](const char *v) {                                               \
         char k[NSTRING];                                              \
         bytecopy(k, v, NSTRING - 1);                                  \
         GLOBAL = stock(k);                                            \
         return TRUE;                                                  \
     }}

// UTF-8 mode: the character at dot (or the line end) is replaced by the
// character of code point c, a byte below 256 that is no character's.
int set_curchar_utf8(int c) {
    LINE *lp = curwp->w_dotp;
    int off = curwp->w_doto;
    ldelete(off < llength(lp) ? lnext(lp, off) - off : 1L, FALSE);
    // A line end reads as '\r' in get_curchar, so assigning '\r' has to produce one again. The
    // step back puts dot before the new line end.
    if (c == '\r') {
        int status = lnewline();
        backchar(FALSE, 1);
        return status;
    }
    unsigned char enc[4];
    unsigned cp;
    int len = utf8_encode((unsigned)c, enc);
    // The encoding is kept only if it decodes to its full length again; otherwise the low byte of
    // c goes in alone. So 233 is stored as the two bytes C3 A9, while -1 becomes the single byte
    // FF.
    if (c < 0 || c > 0x10FFFF || (c >= 0x80 && utf8_decode(enc, len, &cp) != len)) {
        enc[0] = (unsigned char)(c & 0xFF);
        len = 1;
    }
    for (int k = 0; k < len; ++k) {
        int status = linsert(1, enc[k]);
        if (status != TRUE) return status;
    }
    // Dot returns to the first byte of the new character, so that reading "$curchar" next gives
    // the character just set. For 233 that is two bytes back.
    curwp->w_doto -= len;
    return TRUE;
}

// The view mode test comes first because both paths below delete the old character before they
// insert the new one.
int set_curchar(const char *v) {
    if (curbp->b_mode & MODE_VIEW) return rdonly();
    int c = asc_int(v);
    if (utf8_mode) return set_curchar_utf8(c);
    ldelete(1L, FALSE);
    int status = (c == '\r') ? lnewline() : linsert(1, c & 0xFF);
    backchar(FALSE, 1);
    return status;
}

// At the end of a line there is no byte to read, so the value is that of '\r', 13, which
// set_curchar takes back as a line end.
const char *get_curchar() {
    LINE *lp = curwp->w_dotp;
    if (curwp->w_doto >= llength(lp)) return num('\r');
    return num(char_code_at(lp, curwp->w_doto));
}

// Only the invisible and changed bits are taken from the value. The other flags keep their state
// whatever is assigned, so the variable may read back differently from what was set.
int set_cbflags(const char *v) {
    constexpr int kept = BUF_INVISIBLE | BUF_CHANGED;
    curbp->b_flag = (curbp->b_flag & ~kept) | (asc_int(v) & kept);
    lchange(WIN_MODE);
    return TRUE;
}

// The name is copied because mkupper changes it in place. A name that lookup_color does not know
// leaves the colour alone, and the assignment still succeeds.
int set_deskcolor(const char *v) {
    char name[NSTRING];
    bytecopy(name, v, NSTRING - 1);
    int colour = lookup_color(mkupper(name));
    if (colour >= 0) {
        deskcolor = colour;
        refresh_screen(first_screen);
    }
    return TRUE;
}

int set_palette(const char *v) {
    // The palette routine cuts its argument at the blank after the key name
    // or slot, so the variable reads back the command word and that name.
    bytecopy(palstr, v, (int)sizeof palstr - 1);
    spal(palstr);
    return TRUE;
}

// Reading has a side effect: it saves the flags of the last command for set_target. A macro that
// reads "$target", moves about and then sets it again thus restores both the goal column and those
// flags.
const char *get_target() {
    saveflag = lastflag;
    return num(curgoal);
}

// The flags restored are those of the latest reading of "$target", wherever it took place; with no
// reading since varinit they are 0.
int set_target(const char *v) {
    curgoal = asc_int(v);
    thisflag = saveflag;
    return TRUE;
}

// An unknown screen name changes nothing and still counts as success.
int set_scrname(const char *v) {
    SCREEN *sp = lookup_screen(v);
    if (sp != nullptr) select_screen(sp, TRUE);
    return TRUE;
}

// Sorted by name (byte order): binary searched.
const VarDef vars[] = {
    INT_VAR("acount", loop_state.gacount),
    INT_VAR("asave", gasave),
    FLAG_VAR("bpaste", bpaste),
    HOOK_VAR("bufhook", bufhook),
    {"cbflags", [] { return num(curbp->b_flag); }, set_cbflags},
    {"cbufname", []() -> const char * { return curbp->b_bname; },
     [](const char *v) {
         bytecopy(curbp->b_bname, v, NBUFN - 1);
         curwp->w_flag |= WIN_MODE;
         return TRUE;
     }},
    {"cfname", []() -> const char * { return curbp->b_fname; },
     [](const char *v) {
         // Restricted, the buffer keeps the file it was given: a save
         // could otherwise write anywhere.
         if (restflag) return resterr();
         bytecopy(curbp->b_fname, v, NFILEN - 1);
         curwp->w_flag |= WIN_MODE;
         return TRUE;
     }},
    HOOK_VAR("cmdhook", cmdhook),
    {"cmode", [] { return num(curbp->b_mode); },
     [](const char *v) {
         curbp->b_mode = asc_int(v);
         curwp->w_flag |= WIN_MODE;
         return TRUE;
     }},
    {"curchar", get_curchar, set_curchar},
    {"curcol", [] { return num(getccol(FALSE)); }, [](const char *v) { return setccol(asc_int(v)); }},
    {"curline", []() -> const char * { return long_asc(getlinenum(curbp, curwp->w_dotp)); },
     [](const char *v) { return gotoline(TRUE, asc_int(v)); }},
    {"curwidth", [] { return num(term.t_ncol); }, [](const char *v) { return newwidth(TRUE, asc_int(v)); }},
    {"curwind", [] { return num(getcwnum()); },
     [](const char *v) {
         nextwind(TRUE, asc_int(v));
         return TRUE;
     }},
    {"cwline", [] { return num(getwpos()); },
     [](const char *v) {
         // Unsigned, so an extreme target cannot overflow the distance.
         return forwline(TRUE, (int)((unsigned)asc_int(v) - (unsigned)getwpos()));
     }},
    FLAG_VAR("debug", macbug),
    {"deskcolor", []() -> const char * { return cname[deskcolor & (NCOLORS - 1)]; }, set_deskcolor},
    FLAG_VAR("diagflag", diagflag),
    FLAG_VAR("discmd", discmd),
    FLAG_VAR("disinp", disinp),
    {"disphigh", [] { return ltos(disphigh); },
     [](const char *v) {
         int old = disphigh;
         disphigh = stol(v);
         // The redraw is asked for only when the flag really changed.
         if (old != disphigh) upwind();
         return TRUE;
     }},
    HOOK_VAR("exbhook", exbhook),
    {"fcol", [] { return num(curwp->w_fcol); },
     [](const char *v) {
         int n = asc_int(v);
         // A negative column is taken as 0, the left edge. The flags are set even if the column
         // stays the same.
         curwp->w_fcol = n < 0 ? 0 : n;
         curwp->w_flag |= WIN_HARD | WIN_MODE;
         return TRUE;
     }},
    INT_VAR("fillcol", fillcol),
    FLAG_VAR("flicker", flickcode),
    TEXT_VAR("fmtlead", fmtlead),
    INT_VAR("gflags", gflags),
    INT_VAR("gmode", gmode),
    {"hardtab", [] { return num(tabsize); },
     [](const char *v) {
         // A tab must advance the column, and by an amount a column can hold.
         tabsize = clamp(asc_int(v), 1, MAXTAB);
         upwind();
         return TRUE;
     }},
    {"hilight", [] { return num(hilite); },
     [](const char *v) {
         hilite = asc_int(v);
         // Values over 16 all become 255: 16 stays 16, but 17 reads back as 255.
         if (hilite > 16) hilite = 255;
         return TRUE;
     }},
    {"hjump", [] { return num(hjump); },
     [](const char *v) {
         int n = asc_int(v);
         // The jump is held between 1 and one less than the screen width. With 80 columns, 0
         // becomes 1 and 200 becomes 79.
         if (n < 1) n = 1;
         if (n > term.t_ncol - 1) n = term.t_ncol - 1;
         hjump = n;
         return TRUE;
     }},
    FLAG_VAR("hscrlbar", hscrollbar),
    {"hscroll", [] { return ltos(hscroll); },
     [](const char *v) {
         hscroll = stol(v);
         lbound = 0;
         return TRUE;
     }},
    KEY_VAR("isterm", isterm),
    {"kill", getkill, readonly},
    CONST_VAR("language", "english"),
    INT_VAR("lastkey", lastkey),
    TEXT_VAR("lastmesg", lastmesg),
    {"line", []() -> const char * { return getctext(); },
     [](const char *v) {
         // Refused before the cursor moves to the start of the line.
         if (curbp->b_mode & MODE_VIEW) return rdonly();
         return putctext(v);
     }},
    TEXT_VAR("lterm", lterm),
    {"lwidth", [] { return num(llength(curwp->w_dotp)); }, readonly},
    {"match", []() -> const char * { return patmatch != nullptr ? patmatch : ""; }, readonly},
    {"mmove", [] { return num(mouse_move); },
     [](const char *v) {
         // Out of range values go to the nearest end, so 7 becomes 2, unlike "$searchpnt", where
         // they fall back to 0.
         mouse_move = clamp(asc_int(v), 0, 2);
         return TRUE;
     }},
    {"modeflag", [] { return ltos(modeflag); },
     [](const char *v) {
         modeflag = stol(v);
         upwind();
         return TRUE;
     }},
    FLAG_VAR("msflag", mouseflag),
    {"numwind", [] { return num(gettwnum()); }, readonly},
    {"orgcol", [] { return num(term.t_colorg); }, [](const char *v) { return new_col_org(TRUE, asc_int(v)); }},
    {"orgrow", [] { return num(term.t_roworg); }, [](const char *v) { return new_row_org(TRUE, asc_int(v)); }},
    {"os", []() -> const char * { return os; }, readonly},
    INT_VAR("overlap", overlap),
    {"pagelen", [] { return num(term.t_nrow + 1); }, [](const char *v) { return newsize(TRUE, asc_int(v)); }},
    {"palette", []() -> const char * { return palstr; }, set_palette},
    TEXT_VAR("paralead", paralead),
    {"pending", [] { return ltos(typahead()); }, readonly},
    FLAG_VAR("popflag", popflag),
    {"posflag", [] { return ltos(posflag); },
     [](const char *v) {
         posflag = stol(v);
         upmode();
         return TRUE;
     }},
    CONST_VAR("progname", PROGRAM_NAME),
    CONST_VAR("ram", "0"),
    HOOK_VAR("readhook", readhook),
    {"region", []() -> const char * { return getreg(region_text); }, readonly},
    {"replace", []() -> const char * { return rpat; },
     [](const char *v) {
         // The new text has to be in place before rmcclear drops what belonged to the old one.
         bytecopy(rpat, v, NPAT - 1);
         rmcclear();
         return TRUE;
     }},
    CONST_VAR("rval", "0"),
    {"scrname", []() -> const char * { return first_screen->s_screen_name; }, set_scrname},
    {"search", []() -> const char * { return pat; },
     [](const char *v) {
         // The pattern is stored first, since neither of the two calls below is handed the text.
         bytecopy(pat, v, NPAT - 1);
         setjtable();
         mcclear();
         return TRUE;
     }},
    {"searchpnt", [] { return num(searchtype); },
     [](const char *v) {
         int n = asc_int(v);
         // Anything outside 0 to 2 selects 0, so 3 gives 0 and not the nearest value, 2.
         searchtype = (n < 0 || n > 2) ? 0 : n;
         return TRUE;
     }},
    {"seed", [] { return num(seed); },
     [](const char *v) {
         // The most negative number has no absolute value: the largest stands in.
         int n = asc_int(v);
         seed = n == INT_MIN ? INT_MAX : absv(n);
         return TRUE;
     }},
    {"softtab", [] { return num(stabsize); },
     [](const char *v) {
         // Zero is allowed here, unlike for "$hardtab", which must be at least 1.
         stabsize = clamp(asc_int(v), 0, MAXTAB);
         upwind();
         return TRUE;
     }},
    {"sres", []() -> const char * { return sres; }, [](const char *v) { return term.t_rez(v) ? TRUE : FALSE; }},
    FLAG_VAR("ssave", ssave),
    FLAG_VAR("sscroll", sscroll),
    {"status", [] { return ltos(cmdstatus); },
     [](const char *v) {
         cmdstatus = stol(v);
         status_kept = TRUE;
         return TRUE;
     }},
    KEY_VAR("sterm", sterm),
    {"target", get_target, set_target},
    {"time", timeset, readonly},
    {"timeflag", [] { return ltos(timeflag); },
     [](const char *v) {
         timeflag = stol(v);
         upmode();
         return TRUE;
     }},
    INT_VAR("tpause", term.t_pause),
    CONST_VAR("version", PROGRAM_VERSION),
    FLAG_VAR("vscrlbar", vscrollbar),
    {"wchars", []() -> const char * { return getwlist(wlist); },
     [](const char *v) {
         setwlist(v);
         return TRUE;
     }},
    {"wline", [] { return num(curwp->w_ntrows); }, [](const char *v) { return resize(TRUE, asc_int(v)); }},
    HOOK_VAR("wraphook", wraphook),
    HOOK_VAR("writehook", writehook),
    INT_VAR("xpos", xpos),
    FLAG_VAR("yankflag", yankflag),
    INT_VAR("ypos", ypos),
};

// Lookups search NEVARS entries, so a smaller table would be read past its end and a larger one
// would hide its last names. The order of the names is not checked here: a new entry must go in at
// its sorted place.
static_assert(sizeof vars / sizeof vars[0] == NEVARS, "one entry per built-in variable");

// Variables added to the documented set ("$bpaste"): "describe-variables"
// lists them after it.
bool is_addition(const char *name) { return std::strcmp(name, "bpaste") == 0; }

// The user slot of name (already cut to NUVAR), or the first free one;
// -1 when neither exists.
int user_slot(const char *name, bool *found) {
    *found = false;
    // Slots are used from the front without gaps, so the first empty name proves that the variable
    // does not exist. The free slot is only reported; it is claimed once the caller writes a name
    // into it. Emptying a single slot in the middle would hide the variables behind it.
    for (int i = 0; i < MAXVARS; ++i) {
        if (uv[i].u_name[0] == '\0') return i;
        if (std::strcmp(uv[i].u_name, name) == 0) {
            *found = true;
            return i;
        }
    }
    return -1;
}

// A line of a listing: the name padded to 14 columns, then the value
// (cut where the line area ends).
int list_line(BUFFER *bp, char lead, const char *name, const char *value) {
    // The value starts in column 14, counted from 0: "$fcol" takes five characters and gets nine
    // blanks. A name of 14 characters or more would run straight into its value.
    char line[NFILEN + 16];
    std::snprintf(line, sizeof line, "%c%s", lead, name);
    pad(line, 14);
    int len = (int)std::strlen(line);
    bytecopy(line + len, value, (int)sizeof line - 1 - len);
    return addline(bp, line);
}

// The name of the variable for "set" and "display": the next token,
// unevaluated, of a command line, else asked for.
int variable_name(const char *prompt, char *var) {
    if (clexec) {
        // execstr moves past the name, so that the next read from the command line finds the
        // value. A null execstr is read as an empty line, which gives an empty name that findvar
        // does not accept.
        execstr = token(execstr != nullptr ? execstr : "", var, NVSIZE);
        return TRUE;
    }
    return mlreply(prompt, var, NVSIZE);
}

}  // namespace

// Lets binary() read the names of the table; i must be from 0 to NEVARS - 1, as nothing checks it.
const char *envval(int i) { return vars[i].name; }

// Sets the state kept here to its defaults and drops the user variables. It can run again at any
// time; on the first run the slots are still zero from static storage, and freeing a null value
// does nothing.
void varinit() {
    varclean();
    palstr[0] = '\0';
    bytecopy(sres, "NORMAL", NBUFN - 1);
    diagflag = FALSE;
    flickcode = TRUE;
    hscrollbar = TRUE;
    vscrollbar = TRUE;
    mouseflag = TRUE;
    mouse_move = 1;
    saveflag = 0;
    seed = 1;
}

// Empties every slot at once, which keeps the rule that no free slot lies before a used one.
// Pointers obtained from gtusr are dead afterwards.
void varclean() {
    for (int i = 0; i < MAXVARS; ++i) {
        std::free(uv[i].u_value);
        uv[i].u_value = nullptr;
        uv[i].u_name[0] = '\0';
    }
}

// Index of key among tlength names, or -1. The names must be in strcmp order, or some of them can
// no longer be found. With a, c, e, g, i and the key g, the middle is 2 (e), then 3, which
// matches. For h the search goes on to 4 (i), hi drops to 3 below lo, and the answer is -1.
int binary(const char *key, const char *(*tval)(int), int tlength) {
    int lo = 0, hi = tlength - 1;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        int cmp = std::strcmp(key, tval(mid));  // compares as unsigned char
        if (cmp == 0) return mid;
        if (cmp < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}

// An unknown name gives "ERROR", so callers get a string they can use without a null test. The
// getter runs at each read, including any side effect it has, as with "$target".
const char *gtenv(const char *name) {
    int i = binary(name, envval, NEVARS);
    return i < 0 ? errorm : vars[i].get();
}

const char *gtusr(const char *name) {
    // The name is cut to the same length that findvar stores, so a long name finds the slot it was
    // given when it was set.
    char key[NUVAR + 1];
    bytecopy(key, name, NUVAR);
    for (int i = 0; i < MAXVARS && uv[i].u_name[0] != '\0'; ++i)
        if (std::strcmp(uv[i].u_name, key) == 0) return uv[i].u_value != nullptr ? uv[i].u_value : errorm;
    // A slot claimed by findvar but never given a value reads the same as a variable that does not
    // exist.
    return errorm;
}

// Looks up var and leaves its kind and index in vd, or VAR_NONE and -1. var is rewritten when it
// starts with "&ind", so afterwards it holds the name that was really looked up. size is the room
// in var.
void findvar(char *var, VDESC *vd, int size) {
    vd->v_type = VAR_NONE;
    vd->v_num = -1;
    for (;;) {
        if (var[0] == '$') {
            int i = binary(var + 1, envval, NEVARS);
            if (i >= 0) {
                vd->v_type = VAR_ENV;
                vd->v_num = i;
            }
            return;
        }
        if (var[0] == '%') {
            char name[NUVAR + 1];
            bytecopy(name, var + 1, NUVAR);
            if (name[0] == '\0') return;  // an empty name marks a free slot
            bool found;
            int i = user_slot(name, &found);
            if (i < 0) return;  // every slot is taken
            // The lookup itself creates a missing user variable, even when the caller only wants
            // to display it. Until svar stores something, it reads as "ERROR".
            if (!found) {
                bytecopy(uv[i].u_name, name, NVSIZE - 1);
                std::free(uv[i].u_value);
                uv[i].u_value = nullptr;
            }
            vd->v_type = VAR_USER;
            vd->v_num = i;
            return;
        }
        if (var[0] == '&' && std::strncmp(var + 1, "ind", 3) == 0) {
            // The variable named by the value of the next token.
            if (execstr == nullptr) return;
            char tok[NSTRING];
            // If "%name" holds "$fcol", then "&ind %name" turns var into "$fcol" and the next
            // round finds the built-in. Each round uses up a token of the command line, so a chain
            // of "&ind" values ends at the latest when the line is empty. tok has NSTRING bytes
            // whatever size is, because getval may rewrite it.
            execstr = token(execstr, tok, size < NSTRING ? size : NSTRING);
            const char *value = getval(tok);
            if (value == nullptr || value[0] == '\0') return;
            bytecopy(var, value, size - 1);
            continue;
        }
        return;
    }
}

// Stores value in the variable found by findvar. A built-in variable answers with the status of
// its setter, and VAR_NONE fails.
int svar(const VDESC *vd, const char *value) {
    if (vd->v_type == VAR_USER) {
        UVAR *u = &uv[vd->v_num];
        // The old text is gone before the new one is copied, so value must not point into it. A
        // caller with a result of gtusr has to copy it first, as setvar does with its own array.
        // If the copy fails, the variable remains with no value and reads as "ERROR".
        std::free(u->u_value);
        u->u_value = copystr(value);
        if (u->u_value == nullptr) {
            mlwrite("%%Out of memory");
            return FALSE;
        }
        // A failed function stored in a variable fails the line that stored it.
        return std::strcmp(value, errorm) == 0 ? FALSE : TRUE;
    }
    if (vd->v_type == VAR_ENV) return vars[vd->v_num].set(value);
    return FALSE;
}

// Makes the bytes of chars the word characters. Null or empty text switches the list off and
// leaves the table as it was, since wlflag decides whether getwlist looks at it.
void setwlist(const char *chars) {
    if (chars == nullptr || chars[0] == '\0') {
        wlflag = FALSE;
        return;
    }
    std::memset(wordlist, 0, sizeof wordlist);
    // Unsigned bytes keep the index from 0 to 255; a plain char may be negative above 127.
    for (const unsigned char *p = (const unsigned char *)chars; *p != '\0'; ++p) wordlist[*p] = TRUE;
    wlflag = TRUE;
}

// Writes the list in byte order with repeats gone, so a list set as "zaa" reads back as "az". buf
// needs 256 bytes: up to 255 characters and the end mark. Byte 0 is left out because it would end
// the string.
char *getwlist(char *buf) {
    char *p = buf;
    if (wlflag)
        for (int c = 1; c < 256; ++c)
            if (wordlist[c]) *p++ = (char)c;
    *p = '\0';
    return buf;
}

// Fills s with blanks up to width in place; the array must hold width + 1 bytes. A string that is
// already as long or longer is not cut.
char *pad(char *s, int width) {
    int len = (int)std::strlen(s);
    while (len < width) s[len++] = ' ';
    s[len] = '\0';
    return s;
}

namespace {

// The variable a command names: its name asked for (or taken from the
// command line) into var, and looked up. A status other than TRUE ends the
// command.
int named_variable(const char *prompt, char *var, VDESC *vd) {
    int status = variable_name(prompt, var);
    if (status != TRUE) return status;
    // The name is resolved before the value is read, so an "&ind" takes its token from the command
    // line first and the value comes after it.
    findvar(var, vd, NVSIZE);
    if (vd->v_type == VAR_NONE) {
        mlwrite("%%No such variable as '%s'", var);
        return FALSE;
    }
    return TRUE;
}

}  // namespace

// Sets a variable to the numeric argument if one was given, else to a value that is asked for. The
// command fails when svar does, for example when the value is the text "ERROR".
int setvar(int f, int n) {
    char var[NVSIZE];
    VDESC vd;
    int status = named_variable("Variable to set: ", var, &vd);
    if (status != TRUE) return status;

    char value[NSTRING];
    if (f == TRUE) {
        bytecopy(value, int_asc(n), NSTRING - 1);
    } else {
        status = mlreply("Value: ", value, NSTRING);
        // An abort leaves the variable with its old value. Any other answer that is not TRUE
        // counts as an empty value and is stored.
        if (status == ABORT) return ABORT;
        if (status != TRUE) value[0] = '\0';
    }
    status = svar(&vd, value);

    // With the debugger on, each assignment is shown and waits for a key, except for "%track". The
    // value is already stored by then, so the abort key makes the command fail but does not undo
    // the assignment.
    if (macbug && std::strcmp(var, "%track") != 0) {
        char shown[2 * (NVSIZE + NSTRING) + 16];
        std::snprintf(shown, sizeof shown, "(((%s <- %s)))", var, value);
        // The text may contain "%", as in the name of a user variable, so it passes through
        // makelit before mlforce. The array is twice as large as the name and value limits
        // together.
        makelit(shown, (int)sizeof shown);
        mlforce(shown);
        update(TRUE);
        if (getkey() == abortc) {
            mlforce("[Macro aborted]");
            status = FALSE;
        }
    }
    return status;
}

int dispvar(int, int) {
    char var[NVSIZE];
    VDESC vd;
    int status = named_variable("Variable to display: ", var, &vd);
    if (status != TRUE) return status;
    char tok[NSTRING];
    // getval needs a writable area of NSTRING bytes and may change it, while var is still wanted
    // for the message. fixnull turns a missing value into empty text.
    bytecopy(tok, var, NSTRING - 1);
    const char *value = fixnull(getval(tok));

    char shown[2 * (NVSIZE + NFILEN) + 8];
    std::snprintf(shown, sizeof shown, "%s = %s", var, value);
    makelit(shown, (int)sizeof shown);
    mlforce(shown);
    update(TRUE);
    return TRUE;
}

// Fills a buffer with the variables and their values, then shows it. Every getter runs once, so
// the listing also replaces the flags saved for "$target". If a line cannot be added, the command
// ends before the window opens.
int desvars(int, int) {
    BUFFER *bp = bfind("Variable list", TRUE, BUF_INVISIBLE);
    if (bp == nullptr || bclear(bp) != TRUE) {
        mlwrite("Can not display variable list");
        return FALSE;
    }
    mlwrite("[Building variable list]");

    // The documented variables first, in table order, so that each keeps
    // its row; the editor's additions after them.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < NEVARS; ++i)
            if (is_addition(vars[i].name) == (pass == 1) &&
                list_line(bp, '$', vars[i].name, vars[i].get()) != TRUE)
                return FALSE;
    if (addline(bp, "") != TRUE) return FALSE;
    // The first empty name ends the list, as no used slot can follow it. Variables without a value
    // appear as "ERROR".
    for (int i = 0; i < MAXVARS && uv[i].u_name[0] != '\0'; ++i) {
        const char *value = uv[i].u_value != nullptr ? uv[i].u_value : errorm;
        if (list_line(bp, '%', uv[i].u_name, value) != TRUE) return FALSE;
    }

    wpopup(bp);
    mlerase();
    return TRUE;
}

}  // namespace norvik
