#include "base/command_flags.h"

namespace norvik {

int thisflag, lastflag;
int clexec;

}  // namespace norvik
