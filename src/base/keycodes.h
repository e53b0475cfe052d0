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

// Not keys but the marks the terminal driver puts around pasted text,
// beyond every key code: KEY_PASTE, then the pasted bytes as plain units
// (a NUL as the three-unit form of control-space), then KEY_PASTE_END.
constexpr int KEY_PASTE = 0x10000;
constexpr int KEY_PASTE_END = 0x10001;

constexpr int NKEYSTR = 15;  // room for the longest printed key and its NUL

// Keyboard-macro modes.
constexpr int KBD_STOP = 0;
constexpr int KBD_PLAY = 1;
constexpr int KBD_RECORD = 2;

}  // namespace norvik
