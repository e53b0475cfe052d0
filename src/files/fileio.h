// The line-by-line file layer: one text file open at a time.
//
// Reading delivers lines without their terminator (a newline, and any
// carriage returns just before it) and notes whether every line ended in
// CR LF; writing puts lterm, or a newline (CR LF when crlfflag is set)
// when lterm is empty, after every line. Input and output go through one large
// block, so neither costs a system call per line.
#pragma once

#include "base/limits.h"

namespace norvik {

constexpr int FIO_SUCCESS = 0;
constexpr int FIO_NOT_FOUND = 1;
constexpr int FIO_END = 2;
constexpr int FIO_ERROR = 3;
constexpr int FIO_NO_MEMORY = 4;
constexpr int FIO_KEPT_TEMP = 6;
constexpr int FIO_EXISTS = 7;  // ffwcreate: the name is taken, try another
constexpr int FIO_ABORTED = 8;  // ffgetline: the abort key stopped a slow read

extern char lterm[NSTRING];  // line terminator; empty means one newline
extern int cryptflag;  // the file being read or written is enciphered
extern int crlfflag;  // writing: lines end in CR LF unless lterm says otherwise

// TRUE when every line read since ffropen ended in exactly one carriage
// return before its newline, and there was such a line; a last line
// without a newline does not count either way.
int ffreadcrlf();

// Close whatever is open and forget all state (start-up and tests).
void ffreset();

int ffropen(const char *fn);
// Open fn to read a text into a buffer. Unlike ffropen, FIO_NOT_FOUND
// means only that nothing of that name exists; a file that is there but
// cannot be read, and anything that is not a file of text (a directory, a
// socket, a device), gives FIO_ERROR after "%Cannot read file: <reason>".
// A named pipe is read as it comes, stopping at the abort key.
int ffropen_text(const char *fn);
int ffwopen(const char *fn, const char *mode);
int ffclose();
int ffputline(const char *buf, int nbuf);
int ffgetline(int *nbytes);
// The line ffgetline delivered last; inline, since a read asks for it
// once per line.
extern const char *ffline_text;  // set by ffgetline, null when none
inline const char *ffline() { return ffline_text != nullptr ? ffline_text : ""; }
const char *fferror(); // the text of the error the layer reported last
int fferrno();         // the system error behind it (0 when none)
int fexist(const char *fn);

// Test-only: when set, consulted before every write of file text; a
// nonzero result is the system error that write fails with (the count is
// the number of writes since the file was opened, from 1).
extern int (*ffwrite_fault)(int nth);

// Replacing a file through a temporary one. ffwcreate makes a new file
// (mode 0600, never an existing one: FIO_EXISTS, silently) and opens it
// for writing; ffsync flushes the output and forces it to the disk;
// ffkeepattrs gives the open output the owner, group, permission bits and
// extended attributes (the access ACL among them) of `from`, FALSE when
// the system refuses any of them; ffrename moves the finished file over
// its target.
int ffwcreate(const char *fn);
int ffsync();
int ffkeepattrs(const char *from);
int ffrename(const char *from, const char *to);
void ffremove(const char *fn);

// The file system holding fn has room for `bytes` more bytes (TRUE also
// when that cannot be told).
int ffroom(const char *fn, long long bytes);
// TRUE when fn names an existing regular file (following links).
int fregular(const char *fn);
// The path a write to fn lands on: fn itself, or, when fn is a symbolic
// link, the file it points to, so that writing keeps the link. FALSE when
// the result does not fit in size bytes (out then holds fn).
int fresolve(const char *fn, char *out, int size);

}  // namespace norvik
