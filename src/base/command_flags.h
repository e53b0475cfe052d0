// What every command may read of how it runs: the CMD_ bits of
// base/limits.h that one command leaves for the next (the command loop
// clears thisflag before each command and keeps it in lastflag after), and
// whether it runs on behalf of a command line. Commands of every layer set
// and read these, so they are declared here.
#pragma once

#include "base/limits.h"

namespace norvik {

extern int thisflag;  // CMD_* bits the running command has set
extern int lastflag;  // CMD_* bits the previous command set
// TRUE while a command runs on behalf of a command line: it takes its
// arguments from the line (macro/exec.h), not from the keyboard.
extern int clexec;

}  // namespace norvik
