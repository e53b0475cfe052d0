// Key codes: a character in the low byte and modifier flags above it.
#pragma once

namespace norvik {

constexpr int KEY_CTRL = 0x0100;
constexpr int KEY_META = 0x0200;
constexpr int KEY_CTLX = 0x0400;
constexpr int KEY_FN = 0x0800;
constexpr int KEY_MOUSE = 0x1000;
constexpr int KEY_SHIFT = 0x2000;
constexpr int KEY_ALT = 0x4000;

constexpr int NKEYSTR = 15;  // room for the longest printed key and its NUL

// Keyboard-macro modes.
constexpr int KBD_STOP = 0;
constexpr int KBD_PLAY = 1;
constexpr int KBD_RECORD = 2;

}  // namespace norvik
