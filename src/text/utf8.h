// UTF-8 mode: text taken as UTF-8 characters instead of single bytes.
//
// The mode is chosen once at start-up (utf8_select) and never changes
// while the editor runs. In byte mode every function here treats each byte
// as one character, so callers need no second code path.
//
// A *unit* is what motion steps over and the display draws as one
// character: a valid UTF-8 character followed by the zero-width characters
// (combining marks) that join it; a valid character that cannot be shown
// (a C1 control, an unassigned code point), drawn as its bytes in their
// escape form; or one byte that is not part of a valid character (an
// invalid, overlong or surrogate sequence, a stray continuation byte, a
// control character, a tab), shown as today.
#pragma once

namespace norvik {

extern bool utf8_mode;  // UTF-8 mode is on (chosen by utf8_select)

// Decide the mode: "--utf8"/"--no-utf8" on the command line, else the
// environment variable NORVIK_UTF8 ("1"/"on" or "0"/"off"), else the
// locale's character set. Sets LC_CTYPE from the environment when the mode
// is on (and C.UTF-8 when it is forced on in another locale), and keeps
// the "C" locale otherwise, so byte mode's library answers never change.
void utf8_select(int argc, char **argv);
// Set the mode directly (tests).
void utf8_set(bool on);

// Length (2..4) of the valid multibyte sequence at s, of at most n bytes,
// and its code point; 0 when s does not start one (ASCII included).
int utf8_decode(const unsigned char *s, int n, unsigned *cp);
// Encode code point cp into out (room for 4 bytes); the length.
int utf8_encode(unsigned cp, unsigned char *out);
// Display columns of a code point: 0 (combining), 1 or 2; -1 when it is
// not printable and is shown as bytes instead.
int utf8_width(unsigned cp);

struct Unit {
    int len;         // bytes, at least 1
    int width;       // display columns of a printable character (1 or 2)
    bool printable;  // a valid printable character (not bytes shown escaped)
    unsigned cp;     // its first code point; the first byte otherwise
};

// The unit starting at offset i of text[0..n).
Unit unit_at(const unsigned char *text, int n, int i);
// The offset of the unit boundary after i (i < n), and the start of the
// unit holding offset i - 1 (i > 0). Both cope with i inside a unit.
int unit_next(const unsigned char *text, int n, int i);
int unit_prev(const unsigned char *text, int n, int i);
// Is offset i a unit boundary (0 and n are)?
bool unit_boundary(const unsigned char *text, int n, int i);

// Columns a byte sent straight to the terminal (the message line) moves
// the cursor: 1 in byte mode; in UTF-8 mode 0 for the first bytes of a
// character and its width at its last byte, 1 for a byte that forms none.
// The caller shows control bytes itself. The state between the bytes of a
// character is reset by utf8_columns_reset.
int utf8_columns(unsigned char c);
void utf8_columns_reset();
// The start of the last character (unit) of s[0..n), n > 0, and the
// columns it took when it was echoed through utf8_columns; -1 for a unit
// of one byte, whose echo the caller knows.
int last_unit(const char *s, int n, int *columns);

// Case of one unit in place: the ASCII letters through the byte tables,
// other characters by code point with the C library's wide functions, when
// the other case has an encoding of the same length. Returns the unit's
// length. to: 'U' upper, 'L' lower.
int unit_case(unsigned char *text, int n, int i, int to);
// The other case of a non-ASCII code point by the C library's wide
// functions, when it is printable and that case has an encoding of the
// same length; cp itself otherwise. to: 'U' upper, 'L' lower.
unsigned wide_case(unsigned cp, int to);
// Are two characters (code points) the same, case aside, as a search
// outside EXACT mode compares them: ASCII by the byte tables, others by
// wide_case, an ASCII character never the same as another one?
bool same_folded(unsigned a, unsigned b);
// The same over a NUL-terminated string.
void string_case(char *s, int to);
// Is the unit at i a letter of any script (byte mode: the case tables)?
bool unit_isletter(const unsigned char *text, int n, int i);

}  // namespace norvik
