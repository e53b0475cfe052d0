// Variables of the macro language: the built-in $variables, each a window
// onto some editor state, and the user %variables, made on first mention.
#pragma once

#include "base/limits.h"
#include "base/settings.h"  // the settings once declared here

namespace norvik {

constexpr int MAXVARS = 512;  // user-variable slots
constexpr int NUVAR = 9;      // significant characters of a user variable name
constexpr int NEVARS = 85;    // built-in variables

struct UVAR {
    char u_name[NVSIZE];  // without the "%"; empty marks a free slot
    char *u_value;        // owned; null until first set
};

// Kinds in v_type: the token kinds of user and built-in variables.
constexpr int VAR_NONE = -1;
constexpr int VAR_USER = 3;
constexpr int VAR_ENV = 4;

struct VDESC {
    int v_type;  // VAR_USER, VAR_ENV or VAR_NONE
    int v_num;   // index into uv or into the built-in table
};

extern UVAR uv[MAXVARS];  // the user variables


// The palette routine behind "$palette": "KEYMAP <key name> <sequence>"
// teaches the terminal a key sequence, "CLRMAP <slot> <string>" sets a
// colour string; other words are ignored. cmd is cut at the blank after
// the name or slot. 1 for a command missing its parts, else 0.
int spal(char *cmd);

// Start-up: every user slot free, the state only this module keeps back
// to its start values. varclean frees the user values (tidy-up).
void varinit();
void varclean();

// Look up the variable named by var ("$fillcol", "%x", "&ind <token>"),
// making a user variable when needed. var is a writable area of size
// bytes: "&ind" puts the name it fetches there.
void findvar(char *var, VDESC *vd, int size);
// Set the variable vd describes; TRUE or FALSE.
int svar(const VDESC *vd, const char *value);

// Binary search for key in a sorted table of tlength names, the i-th
// given by tval(i); the index or -1.
int binary(const char *key, const char *(*tval)(int), int tlength);
// The name of built-in variable i (without "$").
const char *envval(int i);

// The word-character list ("$wchars"): chars empty or null switches it
// off; getwlist fills buf (257 bytes) with the listed characters in code
// order, or leaves it empty while the list is off.
void setwlist(const char *chars);
char *getwlist(char *buf);

// Append blanks to s until it is width characters long.
char *pad(char *s, int width);

int setvar(int f, int n);   // "set"
int dispvar(int f, int n);  // "display"
int desvars(int f, int n);  // "describe-variables"

}  // namespace norvik
