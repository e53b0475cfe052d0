// The records that hold text and the views onto it.
//
// Every count, offset, size and row/column is an int: a line read from a
// file can be of any length and a terminal can be taller than 127 rows.
#pragma once

#include <cstddef>

#include "base/limits.h"

namespace norvik {

// One text line. Header and text are one allocation: the text follows the
// header, so a line never grows in place beyond l_size (lalloc reallocates).
struct LINE {
    LINE *l_fp;     // next line
    LINE *l_bp;     // previous line
    int l_size;     // bytes allocated for text
    int l_used;     // bytes in use, 0 <= l_used <= l_size
    unsigned char l_text[1];  // l_size bytes, not NUL-terminated
};

inline LINE *lforw(LINE *lp) { return lp->l_fp; }
inline LINE *lback(LINE *lp) { return lp->l_bp; }
inline int llength(const LINE *lp) { return lp->l_used; }
inline unsigned char lgetc(const LINE *lp, int n) { return lp->l_text[n]; }

// Window redisplay flags (w_flag).
constexpr int WIN_FORCE = 0x01;  // reframe around dot, honouring w_force
constexpr int WIN_MOVE = 0x02;   // dot moved
constexpr int WIN_EDIT = 0x04;   // only dot's line changed
constexpr int WIN_HARD = 0x08;   // redraw every text row
constexpr int WIN_MODE = 0x10;   // redraw the mode line
constexpr int WIN_COLOR = 0x20;  // colours changed

// Buffer flags (b_flag).
constexpr int BUF_INVISIBLE = 0x01;
constexpr int BUF_CHANGED = 0x02;
constexpr int BUF_TRUNCATED = 0x04;
constexpr int BUF_NARROWED = 0x08;

// Mode bits (b_mode, gmode). Bit i is named modename[i], lettered modecode[i].
constexpr int MODE_WRAP = 0x001;
constexpr int MODE_CMODE = 0x002;
constexpr int MODE_SPELL = 0x004;
constexpr int MODE_EXACT = 0x008;
constexpr int MODE_VIEW = 0x010;
constexpr int MODE_OVER = 0x020;
constexpr int MODE_MAGIC = 0x040;
constexpr int MODE_CRYPT = 0x080;
constexpr int MODE_ASAVE = 0x100;
constexpr int MODE_REP = 0x200;
constexpr int NUMMODES = 10;

extern const char *const modename[NUMMODES];  // mode names, by bit
extern const char modecode[NUMMODES + 1];  // "WCSEVOMYAR"

// A buffer is modified when its flags masked with these equal BUF_CHANGED.
inline bool buffer_modified(int flag) {
    return (flag & (BUF_INVISIBLE | BUF_CHANGED)) == BUF_CHANGED;
}

// What a buffer knows of its file on disk, from the last read or save,
// to tell whether another program has changed the file since.
struct FileStamp {
    int state;                    // STAMP_* below
    unsigned long long dev, ino;  // the file's identity
    long long size;
    long long mtime_sec;
    long mtime_nsec;
};
constexpr int STAMP_NONE = 0;     // nothing known (no read or save under this name)
constexpr int STAMP_ABSENT = 1;   // there was no file
constexpr int STAMP_PRESENT = 2;  // the fields describe the file
struct UndoHistory;  // text/undo.cpp

struct BUFFER {
    BUFFER *b_bufp;               // next buffer in the list
    LINE *b_dotp;                 // saved dot line (while b_nwnd == 0)
    int b_doto;                   // saved dot offset
    LINE *b_markp[MARK_COUNT];    // saved marks' lines
    int b_marko[MARK_COUNT];      // saved marks' offsets
    int b_fcol;                   // saved first displayed column
    LINE *b_linep;                // header line of the line ring
    LINE *b_topline;              // narrowed: first hidden line above, or NULL
    LINE *b_botline;              // narrowed: first hidden line below, or NULL
    int b_active;                 // TRUE when the text is present
    int b_nwnd;                   // windows (on all screens) showing it
    int b_exec;                   // macro executions in progress
    int b_flag;                   // BUF_* flags
    int b_mode;                   // MODE_* bits
    char b_fname[NFILEN];         // file name, empty when none
    char b_bname[NBUFN];          // buffer name, unique
    char b_key[NSTRING];          // enciphered cipher key, empty when none
    FileStamp b_stamp;            // the file as last read or saved
    int b_crlf;                   // read from a file whose lines all end in CR LF; written so
    UndoHistory *b_undo;          // changes to the text, NULL until the first
};

struct WINDOW {
    WINDOW *w_wndp;               // next window on the same screen
    BUFFER *w_bufp;               // buffer shown
    LINE *w_linep;                // line on the window's first row
    LINE *w_dotp;                 // dot line
    int w_doto;                   // dot offset
    LINE *w_markp[MARK_COUNT];    // marks' lines, NULL when unset
    int w_marko[MARK_COUNT];      // marks' offsets
    int w_toprow;                 // first screen row
    int w_ntrows;                 // text rows, mode line not counted
    int w_force;                  // wanted row of dot at the next reframe
    int w_flag;                   // WIN_* flags
    int w_fcolor;                 // foreground colour 0..15
    int w_bcolor;                 // background colour 0..15
    int w_fcol;                   // first displayed column
};

struct SCREEN {
    SCREEN *s_next_screen;
    WINDOW *s_first_window;
    WINDOW *s_cur_window;
    char *s_screen_name;          // owned copy
    int s_roworg;
    int s_colorg;
    int s_nrow;
    int s_ncol;
};

struct REGION {
    LINE *r_linep;                // line where the region starts
    int r_offset;                 // offset of its start in that line
    long r_size;                  // characters, each line end counting one
};

// Text-core anchors.
extern BUFFER *bheadp;       // buffer list, ordered by name
extern BUFFER *curbp;        // current buffer
extern WINDOW *curwp;        // current window
extern WINDOW *wheadp;       // first window of the displayed screen
extern SCREEN *first_screen; // screen list; the displayed screen is first
extern int gmode;            // global modes, copied into new buffers
extern BUFFER *blistp;       // "[Buffers]"
extern BUFFER *slistp;       // "[Screens]"

}  // namespace norvik
