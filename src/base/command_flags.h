// What one command tells the next: the CMD_ bits of base/limits.h. The
// command loop clears thisflag before each command and keeps it in
// lastflag afterwards; the commands of every layer set and read the bits,
// so the two are declared here.
#pragma once

#include "base/limits.h"

namespace norvik {

extern int thisflag;  // CMD_* bits the running command has set
extern int lastflag;  // CMD_* bits the previous command set

}  // namespace norvik
