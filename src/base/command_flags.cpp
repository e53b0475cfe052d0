#include "base/command_flags.h"

namespace norvik {

int thisflag, lastflag;

}  // namespace norvik
