/*
 * Turns key codes and command names into running commands, and finds the startup and help files. A
 * key code goes through getbind to its keytab slot, and execkey then calls run_command for a
 * function or dobuf for a macro buffer; hooks are slots of the same type and also run through
 * execkey. Used keytab slots stay contiguous and end at a BIND_NONE slot, which the scans need in
 * order to stop. Until bind_reset has run, the table is empty and the special keys are 0. The file
 * searches share fspec, so a result must be copied before the next search.
 */
#include "command/bind.h"

#include "base/interrupt.h"
#include "base/message.h"
#include "base/strings.h"
#include "command/buffer_commands.h"
#include "command/keys.h"
#include "command/loop.h"
#include "display/redisplay.h"
#include "display/window.h"
#include "files/file.h"
#include "files/fileio.h"
#include "host/dirscan.h"
#include "host/progdir.h"
#include "macro/exec.h"
#include "prompt/prompt.h"
#include "terminal/term.h"
#include "text/buffer.h"
#include "text/line.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace norvik {

// Every function named in the tables is declared here from the tables
// themselves, so adding a command never means adding an include.
#define CMD(name, fn, ...) int fn(int, int);
#include "command/commands.def"
#undef CMD

// The order comes from commands.def and must ascend by strcmp, because fncmatch halves the range.
// A command listed without flags gets contract 0, since __VA_OPT__ then drops the "|" too. The
// null function in the last entry ends the scans.
const NBIND names[] = {
#define CMD(name, fn, ...) {name, fn, 0 __VA_OPT__(|) __VA_ARGS__},
#include "command/commands.def"
#undef CMD
    {"", nullptr, 0},
};

const int numfunc = (int)(sizeof(names) / sizeof(names[0])) - 1;

namespace {

struct DefaultBinding {
    int code;
    CommandFn fn;
};

const DefaultBinding default_bindings[] = {
#define BIND(code, fn) {code, fn},
#include "command/bindings.def"
#undef BIND
};

constexpr int NDEFAULT = (int)(sizeof(default_bindings) / sizeof(default_bindings[0]));
// NDEFAULT may be 299 at most, so slot 299 at least stays BIND_NONE after a reset.
static_assert(NDEFAULT < NBINDS, "the default table must leave an end slot");

}  // namespace

KEYTAB keytab[NBINDS];

int reptc, abortc, quotec, sterm, isterm;

// Used by position: 0 is the startup file, 1 the help file, 2 to 4 are directories joined to the
// file name without a slash being added.
const char *const pathname[5] = {".vedrarc", "vedra.hlp", "/usr/local/", "/usr/lib/", ""};
char fspec[256];

void bind_reset() {
    // Clears every slot, so no earlier binding survives beyond the defaults and the slot after
    // them ends the table.
    for (int i = 0; i < NBINDS; ++i) {
        keytab[i].k_code = 0;
        keytab[i].k_type = BIND_NONE;
        keytab[i].k_ptr.fp = nullptr;
    }
    for (int i = 0; i < NDEFAULT; ++i) {
        keytab[i].k_code = default_bindings[i].code;
        keytab[i].k_type = BIND_FUNC;
        keytab[i].k_ptr.fp = default_bindings[i].fn;
    }
    // The modifier flag sits above the character: KEY_CTRL | 'U' is 0x0100 | 0x55 = 0x0155.
    // bindtokey updates these variables when their commands move to other keys.
    reptc = KEY_CTRL | 'U';
    abortc = KEY_CTRL | 'G';
    quotec = KEY_CTRL | 'Q';
    sterm = KEY_CTRL | '[';
    isterm = KEY_CTRL | '[';
    fspec[0] = '\0';
}

// The result points into the table. Do not keep it across unbindchar, which may move another
// binding into that slot.
KEYTAB *getbind(int c) {
    for (KEYTAB *ktp = keytab; ktp->k_type != BIND_NONE; ++ktp)
        if (ktp->k_code == c) return ktp;
    return nullptr;
}

// A buffer pointer kept in a binding may outlive its buffer; only one
// still in the buffer list may be used.
static bool buffer_listed(const BUFFER *target) {
    // Only addresses are compared; target is not dereferenced, as its memory may already be freed.
    for (BUFFER *bp = bheadp; bp != nullptr; bp = bp->b_bufp)
        if (bp == target) return true;
    return false;
}

// Takes getbind's null as it is, so the two calls can be nested. A function listed under several
// names yields the first one in the table, and a deleted macro buffer yields null.
const char *getfname(KEYTAB *ktp) {
    if (ktp == nullptr) return nullptr;
    if (ktp->k_type == BIND_FUNC) {
        for (const NBIND *nptr = names; nptr->n_func != nullptr; ++nptr)
            if (nptr->n_func == ktp->k_ptr.fp) return nptr->n_name;
        return nullptr;
    }
    if (ktp->k_type == BIND_BUFFER) {
        if (buffer_listed(ktp->k_ptr.buf)) return ktp->k_ptr.buf->b_bname;
        return nullptr;
    }
    return nullptr;
}

const char *namval(int index) { return names[index].n_name; }

static int namecmp(const char *a, const char *b) {
    return std::strcmp(a, b);  // strcmp compares as unsigned char
}

CommandFn fncmatch(const char *name) {
    int lo = 0;
    int hi = numfunc - 1;
    while (lo <= hi) {
        // With five entries the first probe is index 2, the next 0 or 3. Each round leaves mid
        // out, so an unknown name ends the loop with lo above hi.
        int mid = lo + (hi - lo) / 2;
        int cmp = namecmp(name, namval(mid));
        if (cmp == 0) return names[mid].n_func;
        if (cmp < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return nullptr;
}

// The 0 for an unlisted function holds no refusal flag, so run_command runs such a function in any
// mode.
int command_contract(CommandFn fn) {
    for (int i = 0; i < numfunc; ++i)
        if (names[i].n_func == fn) return names[i].n_contract;
    return 0;
}

int run_command(CommandFn fn, int f, int n) {
    int contract = command_contract(fn);
    if ((contract & REFUSED_RESTRICTED) && restflag) return resterr();
    if ((contract & REFUSED_IN_VIEW) && (curbp->b_mode & MODE_VIEW)) return rdonly();
    return fn(f, n);
}

// A function gets f and n and handles the count itself, while a macro buffer is run n times here.
// A count of zero or less runs no macro and returns TRUE; an empty slot returns TRUE too, so an
// unset hook counts as success.
int execkey(KEYTAB *ktp, int f, int n) {
    if (ktp->k_type == BIND_FUNC) return run_command(ktp->k_ptr.fp, f, n);
    if (ktp->k_type == BIND_BUFFER) {
        // The buffer may have been deleted since the key was bound.
        if (!buffer_listed(ktp->k_ptr.buf)) {
            term.t_beep();
            mlwrite("Macro not defined");
            return FALSE;
        }
        while (n-- > 0) {
            // Tested before each round, so a long repeat can be broken off between runs.
            if (interrupted()) return interrupt_abort();
            int status = dobuf(ktp->k_ptr.buf);
            if (status != TRUE) return status;
        }
        return TRUE;
    }
    return TRUE;
}

// The bracketed macro buffer "[name]", never created here.
static BUFFER *macro_buffer(const char *name) {
    char bufn[NBUFN + 2];
    char cut[NBUFN];
    // At most 29 bytes of the name: with two brackets and the NUL that makes 32, exactly NBUFN.
    bytecopy(cut, name, NBUFN - 3);
    std::snprintf(bufn, sizeof bufn, "[%s]", cut);
    return bfind(bufn, FALSE, 0);
}

// Fills the caller's slot and leaves k_code alone. Commands are looked up before macros, so a
// command hides a macro of the same name. On failure the slot keeps its old target. Do not empty a
// slot inside keytab this way: a BIND_NONE there would cut off the bindings after it.
int setkeu(KEYTAB *ktp, const char *name) {
    if (name[0] == '\0') {
        ktp->k_type = BIND_NONE;
        ktp->k_ptr.fp = nullptr;
        return TRUE;
    }
    CommandFn fn = fncmatch(name);
    if (fn != nullptr) {
        ktp->k_type = BIND_FUNC;
        ktp->k_ptr.fp = fn;
        return TRUE;
    }
    BUFFER *bp = macro_buffer(name);
    if (bp == nullptr) {
        mlwrite("[No such function]");
        return FALSE;
    }
    ktp->k_type = BIND_BUFFER;
    ktp->k_ptr.buf = bp;
    return TRUE;
}

const char *transbind(char *keyname) {
    const char *name = getfname(getbind(stock(keyname)));
    return name == nullptr ? "ERROR" : name;
}

int getckey(int mflag) {
    // While clexec is set the key is the next macro argument in its printed form, which stock
    // turns into a code; a missing argument is passed on as an empty token.
    if (clexec) {
        char tok[NSTRING];
        if (macarg(tok) != TRUE) tok[0] = '\0';
        return stock(tok);
    }
    return mflag ? getkey() : getcmd();
}

static int bound_count() {
    int n = 0;
    while (keytab[n].k_type != BIND_NONE) ++n;
    return n;
}

int unbindchar(int c) {
    KEYTAB *ktp = getbind(c);
    if (ktp == nullptr) return FALSE;
    // getbind found a slot, so the count is at least 1. The last binding fills the hole: removing
    // B from A B C D leaves A D C. If the removed binding is itself the last, it is copied onto
    // itself and then cleared.
    KEYTAB *last = &keytab[bound_count() - 1];
    *ktp = *last;
    last->k_code = 0;
    last->k_type = BIND_NONE;
    last->k_ptr.fp = nullptr;
    return TRUE;
}

void unbind_buffer(const BUFFER *bp) {
    // The index stays put after a removal, because the binding moved into that slot has not been
    // checked yet.
    int i = 0;
    while (keytab[i].k_type != BIND_NONE) {
        if (keytab[i].k_type == BIND_BUFFER && keytab[i].k_ptr.buf == bp)
            unbindchar(keytab[i].k_code);  // moves the last binding here
        else
            ++i;
    }
    // Hooks are single slots outside keytab, so they are emptied in place with nothing moved.
    KEYTAB *hooks[] = {&cmdhook, &wraphook, &readhook, &writehook, &exbhook, &bufhook};
    for (KEYTAB *h : hooks) {
        if (h->k_type == BIND_BUFFER && h->k_ptr.buf == bp) {
            h->k_type = BIND_NONE;
            h->k_ptr.fp = nullptr;
        }
    }
}

int strinc(const char *source, const char *sub) {
    // An empty source never matches, though strstr would find an empty sub in it.
    if (source[0] == '\0') return FALSE;
    return std::strstr(source, sub) != nullptr ? TRUE : FALSE;
}

// Put (code, type, target) into the key's slot, or into the end slot.
static int addbinding(int c, int type, EPOINTER target) {
    KEYTAB *ktp = getbind(c);
    if (ktp == nullptr) {
        int n = bound_count();
        // The last slot is kept for the end mark. With 298 bindings the new one takes slot 298 and
        // slot 299 becomes the end; with 299 it is refused.
        if (n >= NBINDS - 1) {
            mlwrite("Binding table FULL!");
            return FALSE;
        }
        ktp = &keytab[n];
        keytab[n + 1].k_code = 0;
        keytab[n + 1].k_type = BIND_NONE;
        keytab[n + 1].k_ptr.fp = nullptr;
    }
    ktp->k_code = c;
    ktp->k_type = type;
    ktp->k_ptr = target;
    return TRUE;
}

static void echo_key(int c) {
    char outseq[NKEYSTR];
    ostring(cmdstr(c, outseq));
}

int bindtokey(int, int) {
    CommandFn kfunc = getname(": bind-to-key ");
    if (kfunc == nullptr) {
        mlwrite("[No such function]");
        return FALSE;
    }
    if (!clexec) {
        ostring(" ");
        term.t_flush();
    }

    bool raw = kfunc == metafn || kfunc == cex || kfunc == unarg || kfunc == ctrlg;
    int c = getckey(raw ? TRUE : FALSE);
    if (!clexec) {
        echo_key(c);
        term.t_flush();
    }

    // These three are tied to a single key each.
    CommandFn quote = fncmatch("quote-character");
    // The old keys go first, so that the command answers to the new key alone and its special
    // variable names that same key. Other commands may sit on several keys at once.
    if (kfunc == unarg || kfunc == ctrlg || kfunc == quote) {
        for (int i = 0; keytab[i].k_type != BIND_NONE;) {
            if (keytab[i].k_type == BIND_FUNC && keytab[i].k_ptr.fp == kfunc)
                unbindchar(keytab[i].k_code);
            else
                ++i;
        }
        if (kfunc == unarg) reptc = c;
        if (kfunc == ctrlg) abortc = c;
        if (kfunc == quote) quotec = c;
    }

    EPOINTER target;
    target.fp = kfunc;
    if (addbinding(c, BIND_FUNC, target) != TRUE) return FALSE;

    // The metafn key also ends prompts and incremental searches, so both terminators follow it,
    // but only once the binding has succeeded.
    if (kfunc == metafn) sterm = isterm = c;
    return TRUE;
}

int macrotokey(int, int) {
    char name[NBUFN - 2];  // 29 characters inside the brackets
    int status = mlreply(": macro-to-key ", name, (int)sizeof name);
    if (status != TRUE) return status;

    // Looked up before the key is read, so an unknown macro is refused without taking a key.
    BUFFER *bp = macro_buffer(name);
    if (bp == nullptr) {
        mlwrite("Macro not defined");
        return FALSE;
    }

    char lit[2 * sizeof name];
    bytecopy(lit, name, (int)sizeof name - 1);
    makelit(lit);
    mlwrite(": macro-to-key %s ", lit);
    int c = getckey(FALSE);
    echo_key(c);
    term.t_flush();

    EPOINTER target;
    target.buf = bp;
    if (addbinding(c, BIND_BUFFER, target) != TRUE) return FALSE;
    return TRUE;
}

int unbindkey(int, int) {
    mlwrite(": unbind-key ");
    int c = getckey(FALSE);
    echo_key(c);
    term.t_flush();
    if (unbindchar(c) == FALSE) {
        mlwrite("[Key not bound]");
        return FALSE;
    }
    return TRUE;
}

int deskey(int, int) {
    mlwrite(": describe-key ");
    int c = getckey(FALSE);
    echo_key(c);
    ostring(" ");
    // Null covers both a free key and one whose macro buffer is gone. Either way the question is
    // answered, so the command returns TRUE.
    const char *name = getfname(getbind(c));
    ostring(name == nullptr ? "Not Bound" : name);
    term.t_flush();
    return TRUE;
}

// One listing line per binding of the target: the name padded to column 25
// and the key; a target without bindings gets its bare name.
static int listbindings(BUFFER *listbp, const char *name, int type, EPOINTER target) {
    constexpr int KEYCOL = 25;
    char line[NSTRING + KEYCOL + NKEYSTR];
    bytecopy(line, name, NSTRING - 1);
    bool found = false;
    for (KEYTAB *ktp = keytab; ktp->k_type != BIND_NONE; ++ktp) {
        if (ktp->k_type != type) continue;
        // The type was checked just before, so only the union member that was stored is read.
        if (type == BIND_FUNC ? ktp->k_ptr.fp != target.fp : ktp->k_ptr.buf != target.buf)
            continue;
        int len = (int)std::strlen(line);
        while (len < KEYCOL) line[len++] = ' ';
        cmdstr(ktp->k_code, line + len);
        if (addline(listbp, line) != TRUE) return FALSE;
        // The name appears on the first line only. For "help" on two keys, the first line has the
        // name, 21 blanks and a key, the second 25 blanks and the other key.
        line[0] = '\0';
        found = true;
    }
    if (!found && addline(listbp, line) != TRUE) return FALSE;
    return TRUE;
}

// Lists the commands in table order, an empty line, then the buffers whose names start with "[".
// mstring is ignored when all is set. The list buffer is found again and cleared on each run.
static int buildlist(int all, const char *mstring) {
    BUFFER *listbp = bfind("Binding list", TRUE, BUF_INVISIBLE);
    if (listbp == nullptr || bclear(listbp) == FALSE) {
        mlwrite("Can not display binding list");
        return FALSE;
    }
    mlwrite("[Building binding list]");

    for (const NBIND *nptr = names; nptr->n_func != nullptr; ++nptr) {
        if (!all && !strinc(nptr->n_name, mstring)) continue;
        EPOINTER target;
        target.fp = nptr->n_func;
        if (listbindings(listbp, nptr->n_name, BIND_FUNC, target) != TRUE) return FALSE;
    }
    if (addline(listbp, "") != TRUE) return FALSE;

    for (BUFFER *bp = bheadp; bp != nullptr; bp = bp->b_bufp) {
        if (bp->b_bname[0] != '[') continue;
        if (!all && !strinc(bp->b_bname, mstring)) continue;
        EPOINTER target;
        target.buf = bp;
        if (listbindings(listbp, bp->b_bname, BIND_BUFFER, target) != TRUE) return FALSE;
    }

    wpopup(listbp);
    mlerase();
    return TRUE;
}

int desbind(int, int) { return buildlist(TRUE, ""); }

int apro(int, int) {
    char mstring[NSTRING];
    int status = mlreply("Apropos string: ", mstring, NSTRING);
    if (status != TRUE) return status;
    return buildlist(FALSE, mstring);
}

int help(int, int) {
    BUFFER *bp = bfind(pathname[1], FALSE, 0);
    const char *path = nullptr;
    if (bp == nullptr) {
        // Searched before the window is split, so a missing help file leaves the windows as they
        // were.
        path = flook(pathname[1], FALSE);
        if (path == nullptr) {
            mlwrite("[Help file is not online]");
            return FALSE;
        }
    }
    if (splitwind(FALSE, 1) == FALSE) return FALSE;
    if (bp != nullptr) {
        if (swbuffer(bp) == FALSE) return FALSE;
    } else {
        // flook's result may live in fspec, which reading can reuse.
        char file[NFILEN];
        bytecopy(file, path, NFILEN - 1);
        if (getfile(file, FALSE) == FALSE) return FALSE;
    }
    // VIEW mode makes run_command refuse the commands marked REFUSED_IN_VIEW, which keeps the help
    // text from being edited by them. Set on a buffer that was already loaded as well.
    curwp->w_bufp->b_mode |= MODE_VIEW;
    curwp->w_bufp->b_flag |= BUF_INVISIBLE;
    upmode();
    return TRUE;
}

// --- startup and help file search ---

// A directory opens for reading too ("/usr/local/" + "lib"), but it is no
// file to run or show.
static bool readable(const char *fn) {
    if (!fregular(fn)) return false;
    // Opened just to prove that it can be read, and closed at once; the caller opens it again by
    // name.
    if (ffropen(fn) != FIO_SUCCESS) return false;
    ffclose();
    return true;
}

// Build dir + "/"? + fname in fspec; a candidate that does not fit is
// skipped rather than cut, which could name a different file.
static bool candidate(const char *dir, bool add_slash, const char *fname) {
    int n = std::snprintf(fspec, sizeof fspec, "%s%s%s", dir, add_slash ? "/" : "", fname);
    // snprintf returns the length it needed, so 256 or more means the path was cut; 255 characters
    // still fit.
    if (n < 0 || n >= (int)sizeof fspec) {
        fspec[0] = '\0';
        return false;
    }
    return readable(fspec);
}

static bool is_path(const char *fname) {
    for (const char *p = fname; *p != '\0'; ++p)
        if (*p == '/' || *p == ':' || *p == '\\') return true;
    return false;
}

// The first readable file wins: HOME if hflag is set, the current directory, PATH, then the data
// directories. The result is fname itself, fspec or null. A name with a separator is tried as
// given and not searched for.
const char *flook_search(const char *fname, int hflag, int skip_cwd) {
    if (is_path(fname)) return readable(fname) ? fname : nullptr;

    const char *home = std::getenv("HOME");
    if (hflag && home != nullptr && candidate(home, true, fname)) return fspec;

    if (!skip_cwd && readable(fname)) return fname;

    const char *path = std::getenv("PATH");
    if (path != nullptr && path[0] != '\0') {
        const char *sp = path;
        for (;;) {
            const char *end = std::strchr(sp, ':');
            // For "/usr/bin:/bin/" the elements have lengths 8 and 5; the first gets a slash
            // added, the second already ends in one. An element too long for dir is skipped, and
            // the search goes on with the next.
            int len = end != nullptr ? (int)(end - sp) : (int)std::strlen(sp);
            char dir[NFILEN];
            bool fits = len < (int)sizeof dir;
            if (fits) {
                std::memcpy(dir, sp, (size_t)len);
                dir[len] = '\0';
            }
            // Relative elements (".", the empty one) name the current
            // directory, which skip_cwd keeps out of the search.
            bool relative = len == 0 || sp[0] != '/';
            if (fits && !(skip_cwd && relative)) {
                bool slash = len > 0 && dir[len - 1] != '/';
                if (candidate(dir, slash, fname)) return fspec;
            }
            if (end == nullptr) break;
            sp = end + 1;
        }
    }

    // The data directories beside the running binary (a build tree, or a
    // prefix wherever it was moved) and the installed one follow the
    // classic ones, so the help file is found without a system install.
    const char *tables[] = {pathname[2], pathname[3], program_data_dir(0), program_data_dir(1),
                            NORVIK_DATADIR, pathname[4]};
    for (const char *dir : tables) {
        // A null directory is passed over. No slash is added below, so each directory has to bring
        // its own.
        if (dir == nullptr || (skip_cwd && dir[0] != '/')) continue;
        if (candidate(dir, false, fname)) return fspec;
    }
    fspec[0] = '\0';
    return nullptr;
}

const char *flook(const char *fname, int hflag) { return flook_search(fname, hflag, FALSE); }

int startup(const char *fname) {
    char name[NSTRING + 4];
    const char *found;
    if (fname == nullptr || fname[0] == '\0') {
        // A startup file found in whatever directory the editor happens
        // to be started in would run a stranger's commands: look there
        // only when it is the home directory.
        const char *home = std::getenv("HOME");
        bool cwd_is_home = home != nullptr && same_directory(".", home);
        found = flook_search(pathname[0], TRUE, cwd_is_home ? FALSE : TRUE);
    } else {
        bytecopy(name, fname, NSTRING - 1);
        if (std::strchr(name, '.') == nullptr) {
            int len = (int)std::strlen(name);
            // Five bytes include the NUL: a name cut at 127 characters plus 5 fills the 132 bytes
            // of name exactly. "setup" becomes "setup.cmd", but a dot anywhere, even in a
            // directory part, keeps the name as given.
            std::memcpy(name + len, ".cmd", 5);
        }
        found = flook(name, TRUE);
    }
    // Having no startup file is normal, so this counts as success.
    if (found == nullptr) return TRUE;
    char path[NFILEN];
    // found may point to fspec, which a command in the file can overwrite by starting another
    // search.
    bytecopy(path, found, NFILEN - 1);
    return dofile(path);
}

}  // namespace norvik
