// Questions on the message line: yes/no, strings and names with completion.
#pragma once

#include "base/limits.h"
#include "base/settings.h"  // the settings once declared here
#include "text/records.h"

namespace norvik {

constexpr int COMPLETE_BUFFER = 0;
constexpr int COMPLETE_COMMAND = 1;
constexpr int COMPLETE_FILE = 2;


void prompt_reset();  // the completion answer empty

int mlyesno(const char *prompt);
// Empty bp, asking "Discard changes" first when it is modified.
int bclear(BUFFER *bp);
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

// Echo of typed answers at the message-line cursor, shared by the string
// and the name prompts: a byte in its visible form (shown only while
// disinp is on, ttcol moving in every case), and its removal.
void echo_answer_byte(int c);
// Rub out the last character of the answer buf[0..cpos) (a multibyte one
// whole in UTF-8 mode); returns the new length.
int rubout_answer_char(const char *buf, int cpos);

}  // namespace norvik
