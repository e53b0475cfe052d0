#include "terminal/termcap.h"

#include <termcap.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/keycodes.h"
#include "base/limits.h"
#include "terminal/keyseq.h"
#include "terminal/term.h"
#include "terminal/tty.h"

namespace norvik {

char os[16] = "UNIX";
int bpaste = TRUE;

namespace {

// Sizes beyond which a terminal is taken to be this big.
constexpr int MAXROWS = TERM_MAXROWS;
constexpr int MAXCOLS = TERM_MAXCOLS;

// Capability strings are copied here; the library's own copies go away
// with the next tgetent.
constexpr int TCAPSLEN = 4096;
// Bigger than one screen row of text, so a typical update goes out in a
// few writes.
constexpr int OBUFSIZE = 4096;

enum {
    CAP_CL,
    CAP_CM,
    CAP_CE,
    CAP_SE,
    CAP_SO,
    CAP_IS,
    CAP_KS,
    CAP_KE,
    CAP_C0,
    CAP_D0 = CAP_C0 + 8,
    NCAPS = CAP_D0 + 8
};

struct CapBind {
    const char *name;
    char *store;  // null when the terminal lacks it
    bool heap;    // store was set by the palette and is ours to free
};

CapBind capbind[NCAPS] = {
    {"cl", nullptr, false}, {"cm", nullptr, false}, {"ce", nullptr, false},
    {"se", nullptr, false}, {"so", nullptr, false}, {"is", nullptr, false},
    {"ks", nullptr, false}, {"ke", nullptr, false}, {"c0", nullptr, false},
    {"c1", nullptr, false}, {"c2", nullptr, false}, {"c3", nullptr, false},
    {"c4", nullptr, false}, {"c5", nullptr, false}, {"c6", nullptr, false},
    {"c7", nullptr, false}, {"d0", nullptr, false}, {"d1", nullptr, false},
    {"d2", nullptr, false}, {"d3", nullptr, false}, {"d4", nullptr, false},
    {"d5", nullptr, false}, {"d6", nullptr, false}, {"d7", nullptr, false},
};

struct KeyBind {
    const char *name;
    int value;
};

// The keys whose termcap strings are entered in the sequence tree, in the
// order that decides which code a shared string gets.
constexpr KeyBind keybind[] = {
    {"bt", KEY_SHIFT | KEY_CTRL | 'i'},
    {"k1", KEY_FN | '1'},
    {"k2", KEY_FN | '2'},
    {"k3", KEY_FN | '3'},
    {"k4", KEY_FN | '4'},
    {"k5", KEY_FN | '5'},
    {"k6", KEY_FN | '6'},
    {"k7", KEY_FN | '7'},
    {"k8", KEY_FN | '8'},
    {"k9", KEY_FN | '9'},
    {"k0", KEY_FN | '0'},
    {"k;", KEY_FN | '0'},
    {"F1", KEY_SHIFT | KEY_FN | '1'},
    {"F2", KEY_SHIFT | KEY_FN | '2'},
    {"F3", KEY_SHIFT | KEY_FN | '3'},
    {"F4", KEY_SHIFT | KEY_FN | '4'},
    {"F5", KEY_SHIFT | KEY_FN | '5'},
    {"F6", KEY_SHIFT | KEY_FN | '6'},
    {"F7", KEY_SHIFT | KEY_FN | '7'},
    {"F8", KEY_SHIFT | KEY_FN | '8'},
    {"F9", KEY_SHIFT | KEY_FN | '9'},
    {"FA", KEY_SHIFT | KEY_FN | '0'},
    {"kA", KEY_CTRL | 'O'},
    {"kb", KEY_CTRL | 'H'},
    {"kC", KEY_CTRL | 'L'},
    {"kD", KEY_FN | 'D'},
    {"kd", KEY_FN | 'N'},
    {"kE", KEY_CTRL | 'K'},
    {"kF", KEY_CTRL | 'V'},
    {"kH", KEY_FN | '>'},
    {"@7", KEY_FN | '>'},
    {"kh", KEY_FN | '<'},
    {"kI", KEY_FN | 'C'},
    {"kL", KEY_CTRL | 'K'},
    {"kl", KEY_FN | 'B'},
    {"kN", KEY_FN | 'V'},
    {"kP", KEY_FN | 'Z'},
    {"kR", KEY_CTRL | 'Z'},
    {"kr", KEY_FN | 'F'},
    {"ku", KEY_FN | 'P'},
};
static_assert(sizeof keybind / sizeof keybind[0] == 40);

struct CommonKey {
    const char *seq;
    int code;
};

// What cursor and editing keys send on most terminals, in either cursor-key
// mode. Entered after the termcap strings, so an entry's own string always
// wins; these only fill the gaps of entries that do not describe a key.
constexpr CommonKey common_keys[] = {
    {"\033[A", KEY_FN | 'P'},  {"\033[B", KEY_FN | 'N'},  {"\033[C", KEY_FN | 'F'},
    {"\033[D", KEY_FN | 'B'},  {"\033OA", KEY_FN | 'P'},  {"\033OB", KEY_FN | 'N'},
    {"\033OC", KEY_FN | 'F'},  {"\033OD", KEY_FN | 'B'},  {"\033[H", KEY_FN | '<'},
    {"\033[F", KEY_FN | '>'},  {"\033OH", KEY_FN | '<'},  {"\033OF", KEY_FN | '>'},
    {"\033[1~", KEY_FN | '<'}, {"\033[2~", KEY_FN | 'C'}, {"\033[3~", KEY_FN | 'D'},
    {"\033[4~", KEY_FN | '>'}, {"\033[5~", KEY_FN | 'Z'}, {"\033[6~", KEY_FN | 'V'},
};

char tcapbuf[TCAPSLEN];
int tcapused = 0;
char *reset_str = nullptr;  // `is`, sent again when the terminal is closed

// Scrolling capabilities; what exists decides how t_scroll works.
char *cap_cs, *cap_sf, *cap_sr, *cap_SF, *cap_SR;
char *cap_al, *cap_dl, *cap_AL, *cap_DL;
// Home and relative moves, for a terminal without cursor addressing.
char *cap_ho, *cap_do, *cap_DO, *cap_nd, *cap_RI;
// More motion, and erasing and repeating characters, for the display's
// cheapest output.
char *cap_cr, *cap_le, *cap_LE, *cap_UP, *cap_ch, *cap_cv, *cap_ec, *cap_rp, *cap_ta;
// Character insert and delete, used to shift the rest of a row.
char *cap_ic, *cap_IC, *cap_dc, *cap_DC;
int screen_lines = 0;  // the terminal's lines (`li`), for the full region

char outbuf[OBUFSIZE];
int outbuft = 0;
// While counting is set, output is counted in counted instead of sent:
// the cost of an operation is what it would send.
bool counting = false;
long counted = 0;

KeyTree keytree;
InputQueue inqueue;

int cfcolor = -1;  // colours last sent, -1 when unknown
int cbcolor = -1;

// Bracketed paste: the strings that turn it on and off and the marks
// around pasted text, from the entry's extended capabilities or, for the
// terminal families known to have it, the common ones; null when the
// terminal has none.
const char *paste_be, *paste_bd, *paste_ps, *paste_pe;
bool paste_on = false;     // the terminal has been told to mark pastes
bool paste_keyed = false;  // the marks are in the key tree
bool in_paste = false;     // between the start and end marks
int paste_held = 0;        // bytes of the end mark matched so far
// A paste that goes quiet this long without its end mark has ended.
constexpr int PASTE_SILENCE_MS = 1000;
// Input read in bulk while a paste comes in; what follows its end mark
// is handed to the key reader first.
unsigned char rawbuf[4096];
int rawpos = 0, rawlen = 0;

// A reopen (after a suspend) keeps the window layout and lets the display
// fit it to the terminal's size then.
bool opened_before = false;

[[noreturn]] void fatal(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
    std::fputc('\n', stderr);
    std::exit(1);
}

// A copy of a capability in tcapbuf, or null when the terminal lacks it
// (or, implausibly, the area is full).
char *fetch(const char *id) {
    char *s = tgetstr(id, nullptr);
    if (s == nullptr) return nullptr;
    int len = (int)std::strlen(s);
    if (len + 1 > TCAPSLEN - tcapused) return nullptr;
    char *copy = tcapbuf + tcapused;
    std::memcpy(copy, s, (size_t)len + 1);
    tcapused += len + 1;
    return copy;
}

void drop_palette() {
    for (CapBind &cb : capbind) {
        if (cb.heap) std::free(cb.store);
        cb.store = nullptr;
        cb.heap = false;
    }
}

// tputs writes through a plain function, so strings are rendered (padding
// applied) into a buffer through this one.
char *render_out = nullptr;
int render_room = 0;
int render_len = 0;

int render_putc(int c) {
    if (render_len < render_room) render_out[render_len++] = (char)c;
    return c;
}

int render(const char *s, char *out, int room) {
    if (s == nullptr) return 0;
    render_out = out;
    render_room = room;
    render_len = 0;
    tputs(s, 1, render_putc);
    return render_len;
}

// The string that stops the terminal marking pastes, when it was told to.
int paste_off_text(char *out, int room) { return paste_on ? render(paste_bd, out, room) : 0; }

// What a signal handler writes to leave the terminal usable: paste marks
// off, attributes off, cursor at the start of the last line, keypad back,
// reset string.
void prepare_signal_text() {
    char text[1024];
    int len = 0;
    len += paste_off_text(text, (int)sizeof text);
    const char *me = tgetstr("me", nullptr);
    len += render(me != nullptr ? me : capbind[CAP_SE].store, text + len, (int)sizeof text - len);
    len += render(tgoto(capbind[CAP_CM].store, 0, screen_lines - 1), text + len, (int)sizeof text - len);
    len += render(capbind[CAP_CE].store, text + len, (int)sizeof text - len);
    len += render(capbind[CAP_KE].store, text + len, (int)sizeof text - len);
    len += render(reset_str, text + len, (int)sizeof text - len);
    tty_catch_signals(text, len);
}

// The terminal is gone or broken; leave it as sane as possible.
// Changed buffers go to recovery files first, and the locks are released.
[[noreturn]] void read_failed() {
    tty_lost();
    fatal("** Horrible read error occured **");
}

int grab_wait() {
    if (rawpos < rawlen) return rawbuf[rawpos++];
    int c = tty_getbyte();
    if (c < 0) read_failed();
    return c;
}

int grab_nowait() {
    if (rawpos < rawlen) return rawbuf[rawpos++];
    int c = tty_getbyte_timed();
    if (c == -2) read_failed();
    return c;
}

void queue_full() {
    ttputc(7);
    ttflush();
}

const ByteSource driver_source = {grab_wait, grab_nowait, queue_full};

int repeat_pad(const char *one, const char *many, int k) {
    if (many != nullptr && (k > 1 || one == nullptr)) {
        putpad(tgoto(many, 0, k));
        return 0;
    }
    for (int i = 0; i < k; ++i) putpad(one);
    return 0;
}

bool region_scrolls() {
    return cap_cs != nullptr && (cap_sf != nullptr || cap_SF != nullptr) &&
           (cap_sr != nullptr || cap_SR != nullptr);
}

bool insdel_scrolls() {
    return (cap_al != nullptr || cap_AL != nullptr) && (cap_dl != nullptr || cap_DL != nullptr);
}

int scscroll(int top, int bot, int n) {
    if (n == 0 || top > bot) return TRUE;
    int k = n > 0 ? n : -n;
    if (k > bot - top + 1) k = bot - top + 1;
    if (region_scrolls()) {
        putpad(tgoto(cap_cs, bot, top));
        if (n > 0) {
            scmove(bot, 0);
            repeat_pad(cap_sf, cap_SF, k);
        } else {
            scmove(top, 0);
            repeat_pad(cap_sr, cap_SR, k);
        }
        putpad(tgoto(cap_cs, screen_lines - 1, 0));
    } else if (n > 0) {
        scmove(top, 0);
        repeat_pad(cap_dl, cap_DL, k);
        scmove(bot - k + 1, 0);
        repeat_pad(cap_al, cap_AL, k);
    } else {
        scmove(bot - k + 1, 0);
        repeat_pad(cap_dl, cap_DL, k);
        scmove(top, 0);
        repeat_pad(cap_al, cap_AL, k);
    }
    return TRUE;
}

// The window changed size: the scroll region's full height follows, and
// the display fits its windows to the new size.
void window_resized() {
    int lines, cols;
    if (!tty_window_size(&lines, &cols)) return;
    if (lines > MAXROWS) lines = MAXROWS;
    if (cols > MAXCOLS) cols = MAXCOLS;
    if (lines - 1 <= 2 || cols <= 2) return;  // too small to show anything; wait for more
    screen_lines = lines;
    prepare_signal_text();  // its cursor move goes to the new last line
    if (resize_hook != nullptr && (lines - 1 != term.t_mrow || cols != term.t_mcol))
        resize_hook(lines - 1, cols);
}

// Terminal types whose terminals mark pastes in the common way although
// their entries may not say so: the family name alone or followed by a
// variant ("xterm-256color", "screen.xterm", "rxvt-unicode").
bool pastes_by_name(const char *name) {
    struct Family {
        const char *name;
        bool any_suffix;  // else only "-" or "." may follow
    };
    static const Family families[] = {
        {"xterm", true},     {"screen", true},  {"tmux", true},  {"rxvt", true},   {"st", false},
        {"alacritty", false}, {"foot", false},  {"kitty", false}, {"konsole", false}, {"gnome", false},
        {"vte", false},      {"putty", false},  {"wezterm", false}, {"mintty", false}, {"contour", false},
    };
    for (const Family &f : families) {
        size_t len = std::strlen(f.name);
        if (std::strncmp(name, f.name, len) != 0) continue;
        char next = name[len];
        if (next == '\0' || next == '-' || next == '.' || f.any_suffix) return true;
    }
    return false;
}

void find_paste_strings(const char *name) {
    const char *be = fetch("BE");
    const char *bd = fetch("BD");
    const char *ps = fetch("PS");
    const char *pe = fetch("PE");
    paste_be = paste_bd = paste_ps = paste_pe = nullptr;
    if (be == nullptr || bd == nullptr) {
        if (!pastes_by_name(name)) return;
        be = "\033[?2004h";
        bd = "\033[?2004l";
    }
    if (ps == nullptr) ps = "\033[200~";
    if (pe == nullptr) pe = "\033[201~";
    // The key tree only knows marks of two bytes or more.
    if (std::strlen(ps) < 2 || std::strlen(pe) < 2) return;
    paste_be = be;
    paste_bd = bd;
    paste_ps = ps;
    paste_pe = pe;
}

// Tell the terminal to mark pastes, or to stop, as $bpaste now says.
// Done when input is next wanted, so a startup file that turns it off
// keeps the terminal from ever hearing of it.
void paste_sync() {
    bool want = bpaste && paste_be != nullptr && tty_is_raw();
    if (want == paste_on) return;
    if (want && !paste_keyed) {
        // A stray end mark (after a paste that went quiet) is swallowed.
        paste_keyed = keytree.add(paste_ps, KEY_PASTE);
        if (paste_keyed) keytree.add(paste_pe, KEY_PASTE_END);
        if (!paste_keyed) return;  // the tree has no room: no pastes then
    }
    putpad(want ? paste_be : paste_bd);
    ttflush();
    paste_on = want;
    prepare_signal_text();
}

void queue_paste(int entry) {
    if (!inqueue.put(entry)) queue_full();
}

void queue_paste_byte(unsigned char b) {
    queue_paste(b);
    if (b == 0) {  // as the key reader expects a NUL
        queue_paste(1);
        queue_paste(32);
    }
}

// The queue, empty, filled with the pasted bytes that have come, read in
// bulk, up to the end mark, which ends the paste; so is a paste that goes
// quiet without one.
void cook_paste() {
    const int plen = (int)std::strlen(paste_pe);
    while (NINBUF - inqueue.inbuft >= plen + 3) {
        if (rawpos == rawlen) {
            if (!inqueue.empty()) return;
            int got = tty_read_some(rawbuf, (int)sizeof rawbuf, PASTE_SILENCE_MS);
            if (got < 0) read_failed();
            rawpos = 0;
            rawlen = got > 0 ? got : 0;
            if (got == 0) {
                for (int i = 0; i < paste_held; ++i) queue_paste_byte((unsigned char)paste_pe[i]);
                paste_held = 0;
                in_paste = false;
                queue_paste(KEY_PASTE_END);
                return;
            }
        }
        unsigned char b = rawbuf[rawpos++];
        if (b == (unsigned char)paste_pe[paste_held]) {
            if (++paste_held == plen) {
                paste_held = 0;
                in_paste = false;
                queue_paste(KEY_PASTE_END);
                return;
            }
            continue;
        }
        // What looked like the start of the end mark was text.
        for (int i = 0; i < paste_held; ++i) queue_paste_byte((unsigned char)paste_pe[i]);
        paste_held = 0;
        if (b == (unsigned char)paste_pe[0]) {
            paste_held = 1;
            continue;
        }
        queue_paste_byte(b);
    }
}

// Continued after a stop from outside: the terminal is in raw mode again,
// but the shell may have reset its keypad and paste modes, its size may
// have changed, and the screen shows the shell's text.
void window_resumed() {
    putpad(capbind[CAP_KS].store);
    if (paste_on) putpad(paste_be);
    ttflush();
    int lines, cols;
    if (tty_window_size(&lines, &cols) && (lines - 1 != term.t_mrow || cols != term.t_mcol)) {
        window_resized();  // redraws at the new size
    } else if (redraw_hook != nullptr) {
        redraw_hook();
    }
}

int scinsch(int n) { return repeat_pad(cap_ic, cap_IC, n); }
int scdelch(int n) { return repeat_pad(cap_dc, cap_DC, n); }

// The bytes fn() would send.
template <typename Fn>
int cost_of(Fn fn) {
    bool was = counting;
    long before = counted;
    counting = true;
    fn();
    int n = (int)(counted - before);
    counting = was;
    // What was only tried is not counted in an enclosing measure, which
    // counts what is sent in the end (a move weighs its ways first).
    counted = before;
    return n;
}

// A capability that is one control character works as described only
// when the line sends that character as it is (a line feed that gets a
// carriage return added also goes to the left edge).
bool plain(const char *s) {
    if (s == nullptr) return false;
    if ((s[0] == '\n' || s[0] == '\r' || s[0] == '\t') && s[1] == '\0') return tty_sends_plain(s[0]);
    return true;
}

// Tab stops every tab_width columns (`it`), 0 when not known; tabs are
// used to move right only then.
int tab_width;

// The tab stop tabs from column f reach, where it is within the screen.
int tab_stop_after(int f) { return (f / tab_width + 1) * tab_width; }
bool tabs_usable() { return tab_width > 0 && plain(cap_ta); }
void send_tabs(int f, int t) {
    for (int at = f; at < t; at = tab_stop_after(at)) putpad(cap_ta);
}
// The last tab stop at or before t, after f; f when there is none.
int stop_before(int f, int t) {
    int s = f;
    while (tab_stop_after(s) <= t) s = tab_stop_after(s);
    return s;
}

// The cheapest way to change row and column separately; each returns
// false when the terminal has no way at all.
// One way of moving from one row (column) to another, usable or not.
struct Way {
    bool ok;
    void (*send)(int from, int to);
};

// The cheapest usable way of ways; false when none is usable.
template <size_t N>
bool cheapest(const Way (&ways)[N], int from, int to, void (**how)(int, int), int *cost) {
    bool found = false;
    for (const Way &w : ways) {
        if (!w.ok) continue;
        int c = cost_of([&] { w.send(from, to); });
        if (!found || c < *cost) {
            found = true;
            *cost = c;
            *how = w.send;
        }
    }
    return found;
}

bool best_vertical(int from, int to, void (**how)(int, int), int *cost) {
    int d = to - from;
    Way ways[] = {
        {d == 0, [](int, int) {}},
        {d > 0 && cap_DO != nullptr, [](int f, int t) { putpad(tgoto(cap_DO, 0, t - f)); }},
        {d > 0 && d <= 4 && plain(cap_do), [](int f, int t) { for (int i = f; i < t; ++i) putpad(cap_do); }},
        {d < 0 && cap_UP != nullptr, [](int f, int t) { putpad(tgoto(cap_UP, 0, f - t)); }},
        {d < 0 && d >= -4 && ::UP != nullptr, [](int f, int t) { for (int i = t; i < f; ++i) putpad(::UP); }},
        {d != 0 && cap_cv != nullptr, [](int, int t) { putpad(tgoto(cap_cv, 0, t)); }},
    };
    return cheapest(ways, from, to, how, cost);
}

bool best_horizontal(int from, int to, void (**how)(int, int), int *cost) {
    int d = to - from;
    Way ways[] = {
        {d == 0, [](int, int) {}},
        {d > 0 && cap_RI != nullptr, [](int f, int t) { putpad(tgoto(cap_RI, 0, t - f)); }},
        {d > 0 && d <= 4 && cap_nd != nullptr, [](int f, int t) { for (int i = f; i < t; ++i) putpad(cap_nd); }},
        {d < 0 && cap_LE != nullptr, [](int f, int t) { putpad(tgoto(cap_LE, 0, f - t)); }},
        {d < 0 && d >= -4 && cap_le != nullptr, [](int f, int t) { for (int i = t; i < f; ++i) putpad(cap_le); }},
        {to == 0 && plain(cap_cr), [](int, int) { putpad(cap_cr); }},
        {to > 0 && to <= 4 && plain(cap_cr) && cap_nd != nullptr,
         [](int, int t) { putpad(cap_cr); for (int i = 0; i < t; ++i) putpad(cap_nd); }},
        {d != 0 && cap_ch != nullptr, [](int, int t) { putpad(tgoto(cap_ch, 0, t)); }},
        // Tabs to the last stop before the column, then right.
        {d > 0 && tabs_usable() && stop_before(from, to) > from && (cap_nd != nullptr || stop_before(from, to) == to),
         [](int f, int t) {
             int s = stop_before(f, t);
             send_tabs(f, s);
             for (int i = s; i < t; ++i) putpad(cap_nd);
         }},
        // From the left edge, by tabs.
        {to > 0 && from != 0 && tabs_usable() && plain(cap_cr) && stop_before(0, to) == to,
         [](int, int t) {
             putpad(cap_cr);
             send_tabs(0, t);
         }},
        // Tabs to the first stop past the column, then back.
        {d > 0 && tabs_usable() && cap_le != nullptr && tab_stop_after(stop_before(from, to)) < term.t_ncol &&
             tab_stop_after(stop_before(from, to)) - to <= 2,
         [](int f, int t) {
             int s = tab_stop_after(stop_before(f, t));
             send_tabs(f, s);
             for (int i = t; i < s; ++i) putpad(cap_le);
         }},
    };
    return cheapest(ways, from, to, how, cost);
}

// Relative motion from a known place, or the absolute move, whichever is
// shorter; returns the bytes sent (or that would be, while counting).
int moveto(int fromrow, int fromcol, int row, int col) {
    int absolute = cost_of([&] { scmove(row, col); });
    void (*vert)(int, int) = nullptr;
    void (*horiz)(int, int) = nullptr;
    int vc = 0, hc = 0;
    if (fromrow >= 0 && fromcol >= 0 && best_vertical(fromrow, row, &vert, &vc) &&
        best_horizontal(fromcol, col, &horiz, &hc) && vc + hc < absolute) {
        vert(fromrow, row);
        horiz(fromcol, col);
        return vc + hc;
    }
    scmove(row, col);
    return absolute;
}

int scmoveto(int fromrow, int fromcol, int row, int col) {
    moveto(fromrow, fromcol, row, col);
    return 0;
}

int scmovecost(int fromrow, int fromcol, int row, int col) {
    return cost_of([&] { moveto(fromrow, fromcol, row, col); });
}

int scerasech(int n) {
    putpad(tgoto(cap_ec, 0, n));
    return 0;
}

int screpeat(int c, int n) {
    putpad(tgoto(cap_rp, n, c));
    return 0;
}

int sccost(int op, int n) {
    switch (op) {
    case TERM_COST_EEOL:
        return cost_of([] { sceeol(); });
    case TERM_COST_ERASECH:
        return cost_of([&] { scerasech(n); });
    case TERM_COST_REPEAT:
        return cost_of([&] { screpeat('x', n); });
    case TERM_COST_INSERT:
        return cost_of([&] { scinsch(n); });
    case TERM_COST_DELETE:
        return cost_of([&] { scdelch(n); });
    case TERM_COST_REV:
        return cost_of([&] { putpad(capbind[n ? CAP_SO : CAP_SE].store); });
    default:
        return 0;
    }
}

int scscrollcost(int top, int bot, int n) {
    return cost_of([&] { scscroll(top, bot, n); });
}

}  // namespace

void putpad(const char *s) {
    if (s != nullptr) tputs(s, 1, ttputc);
}

int scopen() {
    const char *tv = std::getenv("TERM");
    if (tv == nullptr) fatal("Environment variable TERM not defined!");
    static char tcbuf[2048];
    int status = tgetent(tcbuf, tv);
    if (status < 0) fatal("Cannot open termcap file");
    if (status == 0) fatal("Unknown terminal type %s!", tv);

    int lines = tgetnum("li");
    int cols = tgetnum("co");
    if (lines > MAXROWS) lines = MAXROWS;
    if (cols > MAXCOLS) cols = MAXCOLS;
    if (lines - 1 <= 2 || cols <= 2) fatal("Screen size is too small!");
    screen_lines = lines;
    int nrow = lines - 1;
    if (!opened_before || resize_hook == nullptr) {
        term.t_nrow = term.t_mrow = nrow;
        term.t_ncol = term.t_mcol = cols;
    } else if (nrow != term.t_mrow || cols != term.t_mcol) {
        // Reopened after a suspend in a window of another size: the
        // windows are fitted to it.
        resize_hook(nrow, cols);
    }
    opened_before = true;

    tcapused = 0;
    drop_palette();
    reset_str = fetch("is");
    char *pc = fetch("pc");
    if (pc != nullptr) ::PC = pc[0];
    ::UP = fetch("up");
    for (CapBind &cb : capbind) cb.store = fetch(cb.name);
    // Without `cl` the screen is cleared row by row, which needs the cursor
    // addressing; without `cm` the cursor is moved from the home position.
    if (capbind[CAP_CL].store == nullptr && (capbind[CAP_CM].store == nullptr || ::UP == nullptr))
        fatal("This terminal doesn't have enough power to run Norvik!");
    revexist = capbind[CAP_SO].store != nullptr && capbind[CAP_SE].store != nullptr;
    eolexist = capbind[CAP_CE].store != nullptr;

    cap_cs = fetch("cs");
    cap_sf = fetch("sf");
    cap_sr = fetch("sr");
    cap_SF = fetch("SF");
    cap_SR = fetch("SR");
    cap_al = fetch("al");
    cap_dl = fetch("dl");
    cap_AL = fetch("AL");
    cap_DL = fetch("DL");
    term.t_scroll = region_scrolls() || insdel_scrolls() ? scscroll : nullptr;
    // Terminals that need an insert or delete mode around these are left
    // out: the display then rewrites the row instead.
    cap_ho = fetch("ho");
    cap_do = fetch("do");
    cap_DO = fetch("DO");
    cap_nd = fetch("nd");
    cap_RI = fetch("RI");
    cap_ic = fetch("ic");
    cap_IC = fetch("IC");
    cap_dc = fetch("dc");
    cap_DC = fetch("DC");
    bool needs_mode = tgetstr("dm", nullptr) != nullptr;
    term.t_insch = cap_ic != nullptr || cap_IC != nullptr ? scinsch : nullptr;
    term.t_delch = !needs_mode && (cap_dc != nullptr || cap_DC != nullptr) ? scdelch : nullptr;
    cap_cr = fetch("cr");
    cap_le = fetch("le");
    cap_LE = fetch("LE");
    cap_UP = fetch("UP");
    cap_ch = fetch("ch");
    cap_cv = fetch("cv");
    cap_ec = fetch("ec");
    cap_rp = fetch("rp");
    cap_ta = fetch("ta");
    tab_width = tgetnum("it") > 0 ? tgetnum("it") : 0;
    // Relative motion is only worked out where the cursor can be addressed.
    bool addressable = capbind[CAP_CM].store != nullptr;
    term.t_moveto = addressable ? scmoveto : nullptr;
    term.t_movecost = addressable ? scmovecost : nullptr;
    term.t_erasech = cap_ec != nullptr ? scerasech : nullptr;
    term.t_repeat = cap_rp != nullptr ? screpeat : nullptr;
    term.t_cost = sccost;
    term.t_scrollcost = term.t_scroll != nullptr ? scscrollcost : nullptr;

    for (const KeyBind &kb : keybind) addkey(tgetstr(kb.name, nullptr), kb.value);
    for (const CommonKey &ck : common_keys) addkey(ck.seq, ck.code);
    find_paste_strings(tv);

    char err[256];
    if (tty_raw(err, (int)sizeof err) != 0) fatal("Cannot open terminal: %s", err);
    std::snprintf(os, sizeof os, "%s", "UNIX");
    ::ospeed = (short)tty_speed();
    prepare_signal_text();
    tty_resized = window_resized;
    tty_resumed = window_resumed;

    putpad(reset_str);
    putpad(capbind[CAP_KS].store);
    sckopen();
    return 0;
}

int scclose() {
    if (paste_on) putpad(paste_bd);
    paste_on = false;
    putpad(capbind[CAP_KE].store);
    sckclose();
    ttflush();
    ttclose();
    return 0;
}

int sckopen() {
    putpad(capbind[CAP_KS].store);
    ttflush();
    return 0;
}

int sckclose() {
    putpad(capbind[CAP_KE].store);
    ttflush();
    return 0;
}

int ttopen() {
    std::snprintf(os, sizeof os, "%s", "UNIX");
    char err[256];
    if (tty_raw(err, (int)sizeof err) != 0) {
        std::fprintf(stderr, "%s\n", err);
        return -1;
    }
    return 0;
}

int ttclose() {
    // Programs run from here would be handed the paste marks.
    char text[1024];
    int len = paste_off_text(text, (int)sizeof text);
    paste_on = false;
    len += render(reset_str, text + len, (int)sizeof text - len);
    if (len > 0) tty_write(text, len);
    return tty_restore();
}

int ttputc(int c) {
    if (counting) {
        ++counted;
        return 0;
    }
    if (outbuft >= OBUFSIZE) ttflush();
    outbuf[outbuft++] = (char)c;
    return 0;
}

int ttflush() {
    if (outbuft == 0) return 0;
    int status = tty_write(outbuf, outbuft);
    outbuft = 0;
    return status == 0 ? 0 : 1;
}

int ttgetc() {
    paste_sync();
    while (inqueue.empty()) {
        if (in_paste)
            cook_paste();
        else
            cook(keytree, inqueue, driver_source);
    }
    int c = inqueue.take();
    if (c == KEY_PASTE && paste_pe != nullptr) {
        in_paste = true;
        paste_held = 0;
    }
    return c;
}

int tty_typahead() {
    if (!inqueue.empty() || rawpos < rawlen) return 1;
    return tty_pending();
}

int tty_takeunit(int unit) {
    // A paste's bytes are text, whatever keys they would be.
    if (in_paste) return 0;
    if (inqueue.remove(unit)) return 1;
    for (int i = rawpos; i < rawlen; ++i) {
        if (rawbuf[i] != unit) continue;
        std::memmove(rawbuf + i, rawbuf + i + 1, (size_t)(rawlen - i - 1));
        --rawlen;
        return 1;
    }
    return unit >= 0 && unit <= 0xFF ? tty_take_byte(unit) : 0;
}

int scmove(int row, int col) {
    if (capbind[CAP_CM].store != nullptr) {
        putpad(tgoto(capbind[CAP_CM].store, col, row));
    } else if (cap_ho != nullptr) {
        putpad(cap_ho);
        if (row > 0) repeat_pad(cap_do, cap_DO, row);
        if (col > 0) repeat_pad(cap_nd, cap_RI, col);
    }
    return 0;
}

int sceeol() {
    putpad(capbind[CAP_CE].store);
    return 0;
}

int sceeop() {
    scfcol(gfcolor);
    scbcol(gbcolor);
    if (capbind[CAP_CL].store != nullptr) {
        putpad(capbind[CAP_CL].store);
        return 0;
    }
    // Row by row; blanks where there is no erase, short of the last cell
    // so the screen does not scroll.
    for (int row = screen_lines - 1; row >= 0; --row) {
        scmove(row, 0);
        if (capbind[CAP_CE].store != nullptr) {
            putpad(capbind[CAP_CE].store);
        } else {
            int n = row == screen_lines - 1 ? term.t_ncol - 1 : term.t_ncol;
            for (int i = 0; i < n; ++i) ttputc(' ');
        }
    }
    scmove(0, 0);
    return 0;
}

int scbeep() {
    ttputc(7);
    return 0;
}

int screv(int state) {
    if (state) {
        putpad(capbind[CAP_SO].store);
        return 0;
    }
    putpad(capbind[CAP_SE].store);
    // Ending standout may have reset the colours too.
    int fg = cfcolor;
    int bg = cbcolor;
    cfcolor = cbcolor = -1;
    scfcol(fg);
    scbcol(bg);
    return 0;
}

int scnothing(const char *) { return 0; }

int scfcol(int colour) {
    if (colour == cfcolor || capbind[CAP_C0].store == nullptr) return 0;
    putpad(capbind[CAP_C0 + (colour & 7)].store);
    cfcolor = colour;
    return 0;
}

int scbcol(int colour) {
    if (colour == cbcolor || capbind[CAP_C0].store == nullptr) return 0;
    putpad(capbind[CAP_D0 + (colour & 7)].store);
    cbcolor = colour;
    return 0;
}

void addkey(const char *seq, int code) { keytree.add(seq, code); }

int set_colour_string(int slot, const char *value) {
    char *copy = static_cast<char *>(std::malloc(std::strlen(value) + 1));
    if (copy == nullptr) return 1;
    std::memcpy(copy, value, std::strlen(value) + 1);
    CapBind &cb = capbind[slot < 8 ? CAP_C0 + slot : CAP_D0 + slot - 8];
    if (cb.heap) std::free(cb.store);
    cb.store = copy;
    cb.heap = true;
    return 0;
}

void termcap_reset() {
    keytree.clear();
    inqueue.clear();
    outbuft = 0;
    cfcolor = cbcolor = -1;
    drop_palette();
    tcapused = 0;
    reset_str = nullptr;
    cap_cs = cap_sf = cap_sr = cap_SF = cap_SR = nullptr;
    cap_al = cap_dl = cap_AL = cap_DL = nullptr;
    cap_ho = cap_do = cap_DO = cap_nd = cap_RI = nullptr;
    cap_ic = cap_IC = cap_dc = cap_DC = nullptr;
    cap_cr = cap_le = cap_LE = cap_UP = cap_ch = cap_cv = cap_ec = cap_rp = cap_ta = nullptr;
    tab_width = 0;
    counting = false;
    counted = 0;
    screen_lines = 0;
    opened_before = false;
    paste_be = paste_bd = paste_ps = paste_pe = nullptr;
    paste_on = paste_keyed = in_paste = false;
    paste_held = 0;
    rawpos = rawlen = 0;
    bpaste = TRUE;
    revexist = FALSE;
    eolexist = TRUE;
    std::snprintf(os, sizeof os, "%s", "UNIX");
    tty_reset();
}

void term_use_driver() {
    termcap_reset();
    term.t_mrow = term.t_nrow = 0;
    term.t_mcol = term.t_ncol = 0;
    term.t_roworg = term.t_colorg = 0;
    term.t_margin = 8;
    term.t_scrsiz = 64;
    term.t_pause = 10;
    term.t_open = scopen;
    term.t_close = scclose;
    term.t_kopen = sckopen;
    term.t_kclose = sckclose;
    term.t_getchar = ttgetc;
    term.t_putchar = ttputc;
    term.t_flush = ttflush;
    term.t_move = scmove;
    term.t_eeol = sceeol;
    term.t_eeop = sceeop;
    term.t_clrdesk = sceeop;
    term.t_beep = scbeep;
    term.t_rev = screv;
    term.t_rez = scnothing;
    term.t_setfor = scfcol;
    term.t_setback = scbcol;
    term_without_extras();
    typahead_fn = tty_typahead;
    takeunit_fn = tty_takeunit;
}

}  // namespace norvik
