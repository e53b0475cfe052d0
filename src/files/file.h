// Reading files into buffers, writing buffers to files, and buffer names
// derived from file names.
#pragma once

#include "text/records.h"

namespace norvik {

extern int ssave;  // "$ssave": replace existing files through a temporary file

// Module state back to its start-up values (the file layer included).
void files_reset();

int readin(const char *fname, int lockfl);
int ifile(const char *fname);
int getfile(const char *fname, int lockfl);
int writeout(const char *fname, const char *mode);
const char *makename(char *bname, const char *fname);
void unqname(char *name);

// The lock check before a file is read for editing (lockchk): TRUE when
// it may be read, ABORT when not.
int file_lock_check(const char *fname);

int fileread(int f, int n);   // "read-file"
int insfile(int f, int n);    // "insert-file"
int filefind(int f, int n);   // "find-file"
int viewfile(int f, int n);   // "view-file"
int filewrite(int f, int n);  // "write-file"
int fileapp(int f, int n);    // "append-file"
int filesave(int f, int n);   // "save-file"; also auto-save and quick-exit
int filename(int f, int n);   // "change-file-name"
int showfiles(int f, int n);  // "show-files"

}  // namespace norvik
