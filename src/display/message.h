// The message line: the bottom row, written straight to the terminal. The
// reporting functions are declared in base/message.h; this is the state
// behind them.
#pragma once

#include "base/limits.h"
#include "base/message.h"
#include "base/settings.h"  // the settings once declared here

namespace norvik {

extern int mpresf;              // a message is on the bottom row
extern char lastmesg[NSTRING];  // "$lastmesg": the last message written

}  // namespace norvik
