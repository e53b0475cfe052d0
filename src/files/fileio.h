// The line-by-line file layer: one text file open at a time.
#pragma once

#include "text/limits.h"

namespace norvik {

constexpr int FIO_SUCCESS = 0;
constexpr int FIO_NOT_FOUND = 1;
constexpr int FIO_END = 2;
constexpr int FIO_ERROR = 3;
constexpr int FIO_NO_MEMORY = 4;
constexpr int FIO_KEPT_TEMP = 6;

extern char lterm[NSTRING];  // line terminator; empty means one newline
extern int cryptflag;

int ffropen(const char *fn);
int ffwopen(const char *fn, const char *mode);
int ffclose();
int ffputline(const char *buf, int nbuf);
int ffgetline(int *nbytes);
const char *ffline();  // the line ffgetline delivered last
int fexist(const char *fn);

}  // namespace norvik
