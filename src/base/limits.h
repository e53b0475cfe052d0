// Statuses, fixed text-area sizes and other limits shared by every module.
#pragma once

namespace norvik {

constexpr int FALSE = 0;
constexpr int TRUE = 1;
constexpr int ABORT = 2;

// A command: f tells whether a count was given, n is the count; it
// returns TRUE, FALSE or ABORT.
using CommandFn = int (*)(int f, int n);

constexpr int NSTRING = 128;  // tokens, answers, patterns, messages (127 usable)
constexpr int NFILEN = 256;   // file names (255 usable)
constexpr int NBUFN = 32;     // buffer names (31 usable)
constexpr int NVSIZE = 11;    // variable names, "$" or "%" included (10 usable)
constexpr int NPAT = 128;     // search patterns
constexpr int MARK_COUNT = 16;

// Command flags carried from one command to the next in thisflag/lastflag
// (base/command_flags.h).
constexpr int CMD_LINE = 0x01;    // line motion: the next one keeps the goal column
constexpr int CMD_KILL = 0x02;    // a kill: the next kill adds to the same text
constexpr int CMD_SEARCH = 0x04;  // a search
constexpr int CMD_YANK = 0x08;    // a yank: yank-pop may replace what it inserted

}  // namespace norvik
