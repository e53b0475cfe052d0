#include "macro/vars.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "command/bind.h"
#include "command/kbd_macro.h"
#include "command/keys.h"
#include "command/loop.h"
#include "command/util.h"
#include "display/message.h"
#include "display/modeline.h"
#include "display/redisplay.h"
#include "edit/motion.h"
#include "files/file.h"
#include "files/fileio.h"
#include "prompt/prompt.h"
#include "terminal/term.h"
#include "terminal/termcap.h"
#include "text/kill_ring.h"

namespace norvik {

namespace {

char numbuf[32];

const char *num(long v) {
    std::snprintf(numbuf, sizeof numbuf, "%ld", v);
    return numbuf;
}

const char *logical(int v) { return v ? "TRUE" : "FALSE"; }

// Decimal value of a text: optional blanks and sign, then digits; the
// value is clamped rather than overflowing.
int number(const char *s) {
    while (*s == ' ' || *s == '\t') ++s;
    int sign = 1;
    if (*s == '-' || *s == '+') sign = (*s++ == '-') ? -1 : 1;
    long long v = 0;
    while (*s >= '0' && *s <= '9') {
        if (v < 100000000000LL) v = v * 10 + (*s - '0');
        ++s;
    }
    v *= sign;
    if (v > 2147483647LL) v = 2147483647LL;
    if (v < -2147483647LL) v = -2147483647LL;
    return (int)v;
}

// Logical value of a text: "F..." false, "T..." true, else a nonzero number.
int truth(const char *s) {
    if (*s == 'F') return FALSE;
    if (*s == 'T') return TRUE;
    return number(s) != 0;
}

char palstr[49];

struct VarDef {
    const char *name;  // without the "$"
    const char *(*get)();
    int (*set)(const char *v);
};

#define INT_VAR(NAME, GLOBAL)                                          \
    {NAME, [] { return num(GLOBAL); }, [](const char *v) {             \
         GLOBAL = number(v);                                           \
         return TRUE;                                                  \
     }}
#define FLAG_VAR(NAME, GLOBAL)                                         \
    {NAME, [] { return logical(GLOBAL); }, [](const char *v) {         \
         GLOBAL = truth(v);                                            \
         return TRUE;                                                  \
     }}
#define TEXT_VAR(NAME, GLOBAL)                                         \
    {NAME, []() -> const char * { return GLOBAL; }, [](const char *v) { \
         bytecopy(GLOBAL, v, (int)sizeof GLOBAL - 1);                  \
         return TRUE;                                                  \
     }}
#define HOOK_VAR(NAME, HOOK)                                           \
    {NAME, []() -> const char * {                                      \
         const char *s = getfname(&HOOK);                              \
         return s ? s : "";                                            \
     },                                                                \
     [](const char *v) {                                               \
         setkeu(&HOOK, v);                                             \
         return TRUE;                                                  \
     }}

// Sorted by name (byte order).
const VarDef vars[] = {
    INT_VAR("acount", gacount),
    INT_VAR("asave", gasave),
    HOOK_VAR("bufhook", bufhook),
    HOOK_VAR("cmdhook", cmdhook),
    FLAG_VAR("discmd", discmd),
    FLAG_VAR("disinp", disinp),
    {"disphigh", [] { return logical(disphigh); },
     [](const char *v) {
         int old = disphigh;
         disphigh = truth(v);
         if (old != disphigh) upwind();
         return TRUE;
     }},
    HOOK_VAR("exbhook", exbhook),
    INT_VAR("fillcol", fillcol),
    TEXT_VAR("fmtlead", fmtlead),
    INT_VAR("gflags", gflags),
    INT_VAR("gmode", gmode),
    {"hardtab", [] { return num(tabsize); },
     [](const char *v) {
         tabsize = number(v);
         if (tabsize < 1) tabsize = 1;  // a tab must advance the column
         upwind();
         return TRUE;
     }},
    {"hilight", [] { return num(hilite); },
     [](const char *v) {
         hilite = number(v);
         if (hilite > 16) hilite = 255;
         return TRUE;
     }},
    {"hjump", [] { return num(hjump); },
     [](const char *v) {
         hjump = number(v);
         if (hjump < 1) hjump = 1;
         if (hjump > term.t_ncol - 1) hjump = term.t_ncol - 1;
         return TRUE;
     }},
    {"hscroll", [] { return logical(hscroll); },
     [](const char *v) {
         hscroll = truth(v);
         lbound = 0;
         return TRUE;
     }},
    INT_VAR("lastkey", lastkey),
    {"lastmesg", []() -> const char * { return lastmesg; },
     [](const char *v) {
         bytecopy(lastmesg, v, NSTRING - 1);
         return TRUE;
     }},
    TEXT_VAR("lterm", lterm),
    {"modeflag", [] { return logical(modeflag); },
     [](const char *v) {
         modeflag = truth(v);
         upwind();
         return TRUE;
     }},
    INT_VAR("overlap", overlap),
    {"palette", []() -> const char * { return palstr; },
     [](const char *v) {
         bytecopy(palstr, v, 48);
         spal(palstr);
         return TRUE;
     }},
    TEXT_VAR("paralead", paralead),
    {"pending", [] { return logical(typahead()); }, [](const char *) { return TRUE; }},
    FLAG_VAR("popflag", popflag),
    {"posflag", [] { return logical(posflag); },
     [](const char *v) {
         posflag = truth(v);
         upmode();
         return TRUE;
     }},
    {"progname", []() -> const char * { return "Norvik"; }, [](const char *) { return TRUE; }},
    HOOK_VAR("readhook", readhook),
    FLAG_VAR("ssave", ssave),
    FLAG_VAR("sscroll", sscroll),
    {"timeflag", [] { return logical(timeflag); },
     [](const char *v) {
         timeflag = truth(v);
         upmode();
         return TRUE;
     }},
    {"tpause", [] { return num(term.t_pause); },
     [](const char *v) {
         term.t_pause = number(v);
         return TRUE;
     }},
    {"version", []() -> const char * { return "3.12"; }, [](const char *) { return TRUE; }},
    HOOK_VAR("wraphook", wraphook),
    HOOK_VAR("writehook", writehook),
    INT_VAR("xpos", xpos),
    FLAG_VAR("yankflag", yankflag),
    INT_VAR("ypos", ypos),
};

constexpr int NVARS = (int)(sizeof vars / sizeof vars[0]);

}  // namespace

void varinit() { palstr[0] = '\0'; }

int findvar(const char *name) {
    if (name == nullptr || name[0] != '$') return -1;
    char key[NVSIZE];
    bytecopy(key, name + 1, NVSIZE - 2);
    int lo = 0, hi = NVARS - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int cmp = std::strcmp(key, vars[mid].name);
        if (cmp == 0) return mid;
        if (cmp < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}

int setvar_index(int index, const char *value) {
    if (index < 0 || index >= NVARS) return FALSE;
    return vars[index].set(value);
}

const char *getvar_index(int index) {
    if (index < 0 || index >= NVARS) return "ERROR";
    return vars[index].get();
}

}  // namespace norvik
