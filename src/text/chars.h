// Letter case, decided by two 256-entry tables a macro can redefine.
#pragma once

namespace norvik {

extern unsigned char lowcase[256];  // upper-case form of each lower-case letter, else 0
extern unsigned char upcase[256];  // lower-case form of each upper-case letter, else 0

void initchars();
int is_lower(int c);
int is_upper(int c);
int isletter(int c);
int upperc(int c);
int lowerc(int c);
int chcase(int c);
void uppercase(unsigned char *p);
void lowercase(unsigned char *p);
void setlower(const char *ch, const char *val);
void setupper(const char *ch, const char *val);
char *strrev(char *s);

}  // namespace norvik
