// Reading files into buffers and buffer names derived from file names.
#pragma once

namespace norvik {

int readin(const char *fname, int lockfl);
int getfile(const char *fname, int lockfl);
const char *makename(char *bname, const char *fname);
void unqname(char *name);
int filesave(int f, int n);  // "save-file"

}  // namespace norvik
