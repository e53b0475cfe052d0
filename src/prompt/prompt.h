// Questions on the message line: yes/no, strings and names with completion.
#pragma once

#include "command/bind.h"
#include "text/records.h"

namespace norvik {

constexpr int COMPLETE_BUFFER = 0;
constexpr int COMPLETE_COMMAND = 1;
constexpr int COMPLETE_FILE = 2;

extern int disinp;

int mlyesno(const char *prompt);
int mlreply(const char *prompt, char *buf, int nbuf);
int getstring(char *buf, int nbuf, int eolchar);
CommandFn getname(const char *prompt);
BUFFER *getcbuf(const char *prompt, const char *defval, int createflag);
char *gtfilename(const char *prompt);
char *complete(const char *prompt, const char *defval, int type, int maxlen);
void outstring(const char *s);
void ostring(const char *s);
int mlprompt(const char *prompt, const char *dflt, int iterm);
int echostring(const char *str, int tcol, int uptocol);
int echochar(int c, int col);

}  // namespace norvik
