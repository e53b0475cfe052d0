// Command names, key bindings, and the search for startup and help files.
#pragma once

#include "text/records.h"

namespace norvik {

constexpr int BIND_NONE = 0;
constexpr int BIND_FUNC = 1;
constexpr int BIND_BUFFER = 2;

union EPOINTER {
    CommandFn fp;
    BUFFER *buf;
};

struct KEYTAB {
    int k_code;
    int k_type;
    EPOINTER k_ptr;
};

// A command's contract in the name table (command/commands.def).
constexpr int REFUSED_RESTRICTED = 0x01;
constexpr int REFUSED_IN_VIEW = 0x02;
constexpr int EDITS_TEXT = 0x04;

struct NBIND {
    const char *n_name;
    CommandFn n_func;
    int n_contract;  // REFUSED_RESTRICTED, REFUSED_IN_VIEW, EDITS_TEXT
};

constexpr int NBINDS = 300;  // binding slots; at most NBINDS - 1 bindings

extern const NBIND names[];  // sorted by name, ended by an empty entry
extern const int numfunc;  // entries in names, the end entry not counted
extern KEYTAB keytab[NBINDS];  // the bindings, ended by a BIND_NONE slot

// repeat-count, abort, quote keys; prompt and isearch terminators
extern int reptc, abortc, quotec, sterm, isterm;

extern const char *const pathname[5];  // startup file, help file, fixed search directories
extern char fspec[256];  // the path flook found last

void bind_reset();  // the default bindings and special keys
KEYTAB *getbind(int c);
const char *getfname(KEYTAB *ktp);
CommandFn fncmatch(const char *name);
const char *namval(int index);
int execkey(KEYTAB *ktp, int f, int n);
// The contract of fn in the name table; 0 for a function not in it.
int command_contract(CommandFn fn);
// Run fn with f and n unless its contract refuses it now: restricted mode
// first ("[That command is RESTRICTED]"), then VIEW mode ("[Key illegal in
// VIEW mode]"), each a beep and FALSE. Every route that runs a command by
// key, name, command line or hook goes through here.
int run_command(CommandFn fn, int f, int n);
int setkeu(KEYTAB *ktp, const char *name);
const char *transbind(char *keyname);
int getckey(int mflag);
int unbindchar(int c);
int strinc(const char *source, const char *sub);

int bindtokey(int f, int n);   // "bind-to-key"
int macrotokey(int f, int n);  // "macro-to-key"
int unbindkey(int f, int n);   // "unbind-key"
int deskey(int f, int n);      // "describe-key"
int desbind(int f, int n);     // "describe-bindings"
int apro(int f, int n);        // "apropos"
int help(int f, int n);        // "help"

int startup(const char *fname);
const char *flook(const char *fname, int hflag);
// flook, leaving out the current directory (and relative PATH elements)
// when skip_cwd is TRUE.
const char *flook_search(const char *fname, int hflag, int skip_cwd);
// Drop every binding and hook that targets bp; called before bp is freed.
void unbind_buffer(const BUFFER *bp);

}  // namespace norvik
