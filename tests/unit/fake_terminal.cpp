/*
 * Stands in for the terminal in one process: its functions go into the slots of term, input comes
 * from a scripted list, and what is drawn is kept both as a byte stream and as a grid of cells.
 * start_editor installs the functions before it starts the editor, and f_open reads the size and
 * capability settings of the shared the_fake, so a test changes these before the terminal opens.
 * Keys are queued next, and f_getchar hands them out while the drawing functions update output,
 * cursor and grid. stop_editor clears the script and the records but leaves the capability
 * settings alone.
 */
#include "fake_terminal.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "command/keys.h"
#include "command/loop.h"
#include "command/startup.h"
#include "terminal/term.h"
#include "text/utf8.h"

namespace norvik_test {

namespace {

// Unit tests start with an empty HOME of their own, so a developer's own
// startup file never runs inside them; a test may still set HOME itself.
struct EmptyHome {
    // Stays empty when mkdtemp fails; HOME then keeps its old value and the destructor has nothing
    // to remove.
    std::string dir;
    EmptyHome() {
        char tmpl[] = "/tmp/norvik-unit-home-XXXXXX";
        if (mkdtemp(tmpl) != nullptr) {
            dir = tmpl;
            setenv("HOME", dir.c_str(), 1);
        }
    }
    ~EmptyHome() {
        if (!dir.empty()) rmdir(dir.c_str());
    }
} empty_home;

FakeTerminal the_fake;
std::vector<std::string> grid;  // what the terminal shows, one string per row
bool reverse_on = false;

void grid_reset() {
    grid.assign(the_fake.rows, std::string(the_fake.cols, ' '));
    the_fake.cursor_row = the_fake.cursor_col = 0;
}

void emit(const std::string &s) { the_fake.output += s; }

int f_open() {
    // The editor is told of one row less than the terminal has, since rows counts the message line
    // too: 24 rows give 23.
    norvik::term.t_nrow = norvik::term.t_mrow = the_fake.rows - 1;
    norvik::term.t_ncol = norvik::term.t_mcol = the_fake.cols;
    norvik::revexist = the_fake.has_rev;
    norvik::eolexist = the_fake.has_eol;
    // Cleared first, so that a function from an earlier opening does not remain once has_scroll is
    // off.
    norvik::term.t_scroll = nullptr;
    if (the_fake.has_scroll)
        norvik::term.t_scroll = [](int top, int bot, int n) {
            char buf[48];
            std::snprintf(buf, sizeof buf, "\x1b[%d;%d;%dS", top, bot, n);
            emit(buf);
            // Each pass shifts the region by one line, copying in the direction that reads a row
            // before it is overwritten. With top 2, bot 5 and n 1, rows 3 to 5 land on 2 to 4 and
            // row 5 turns blank.
            for (int k = 0; k < (n > 0 ? n : -n); ++k) {
                if (n > 0) {
                    for (int r = top; r < bot; ++r) grid[r] = grid[r + 1];
                    grid[bot] = std::string(the_fake.cols, ' ');
                } else {
                    for (int r = bot; r > top; --r) grid[r] = grid[r - 1];
                    grid[top] = std::string(the_fake.cols, ' ');
                }
            }
            return norvik::TRUE;
        };
    norvik::term.t_insch = nullptr;
    norvik::term.t_delch = nullptr;
    if (the_fake.has_insdel) {
        norvik::term.t_insch = [](int n) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "\x1b[%d@", n);
            emit(buf);
            std::string &r = grid[the_fake.cursor_row];
            // The blanks push the rest of the row right and the resize cuts it at the last column:
            // "abcd" with the cursor at 1 and n 1 becomes "a bc".
            r.insert((size_t)the_fake.cursor_col, (size_t)n, ' ');
            r.resize((size_t)the_fake.cols);
            return norvik::TRUE;
        };
        norvik::term.t_delch = [](int n) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "\x1b[%dP", n);
            emit(buf);
            std::string &r = grid[the_fake.cursor_row];
            r.erase((size_t)the_fake.cursor_col, (size_t)n);
            r.resize((size_t)the_fake.cols, ' ');
            return norvik::TRUE;
        };
    }
    the_fake.opened = true;
    grid_reset();
    return 0;
}

int f_close() {
    the_fake.opened = false;
    return 0;
}

int f_nothing() { return 0; }

// Scripted input goes first, then the units in arrived. Only input_pos advances, so units already
// read stay in input.
int f_getchar() {
    if (the_fake.input_pos < the_fake.input.size()) return the_fake.input[the_fake.input_pos++];
    if (!the_fake.arrived.empty()) {
        int c = the_fake.arrived.front();
        the_fake.arrived.erase(the_fake.arrived.begin());
        return c;
    }
    // The script ran out: leave the loop, and abort whatever prompt waits.
    norvik::meexit(255);
    return 0x07;
}

// In UTF-8 mode the bytes of a character are one cell (two for a wide
// one, none for a mark): the cursor moves when the character is complete.
std::string utf8_seq;
size_t utf8_want;

// Returns false when f_putchar must store c as a cell of its own. A lead byte sets utf8_want, and
// later bytes are held until utf8_seq has that length. For C3 A9 the first byte moves nothing; the
// second writes "?" over the character's width and moves the cursor.
bool utf8_byte(int c) {
    if (!norvik::utf8_mode || c < 0x80) return false;
    if ((c & 0xC0) == 0x80 && utf8_want > 0) {
        utf8_seq += (char)c;
        if (utf8_seq.size() < utf8_want) return true;
        unsigned cp;
        int n = (int)utf8_seq.size();
        int w = norvik::utf8_decode((const unsigned char *)utf8_seq.data(), n, &cp) == n ? norvik::utf8_width(cp) : 1;
        if (w < 0) w = 1;
        // Shown as "?" in the one-byte grid.
        for (int k = 0; k < w; ++k)
            if (the_fake.cursor_row >= 0 && the_fake.cursor_row < the_fake.rows && the_fake.cursor_col + k >= 0 &&
                the_fake.cursor_col + k < the_fake.cols)
                grid[the_fake.cursor_row][the_fake.cursor_col + k] = '?';
        the_fake.cursor_col += w;
        utf8_want = 0;
        return true;
    }
    // UTF-8 lead bytes run from C2 to F4, and their value gives the length. A new lead byte also
    // drops an unfinished sequence.
    if (c >= 0xC2 && c <= 0xF4) {
        utf8_seq.assign(1, (char)c);
        utf8_want = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        return true;
    }
    return false;
}

int f_putchar(int c) {
    the_fake.output += (char)c;
    if (c == '\a') {
        ++the_fake.beeps;
        return 0;
    }
    if (utf8_byte(c)) return 0;
    if (the_fake.cursor_row >= 0 && the_fake.cursor_row < the_fake.rows &&
        the_fake.cursor_col >= 0 && the_fake.cursor_col < the_fake.cols)
        grid[the_fake.cursor_row][the_fake.cursor_col] = (char)c;
    // The cursor advances even off the grid, so text past the right edge neither wraps nor
    // overwrites the last column.
    ++the_fake.cursor_col;
    return 0;
}

int f_move(int row, int col) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "\x1b[%d;%dH", row + 1, col + 1);
    emit(buf);
    the_fake.cursor_row = row;
    the_fake.cursor_col = col;
    return 0;
}

int f_eeol() {
    emit("\x1b[K");
    if (the_fake.cursor_row >= 0 && the_fake.cursor_row < the_fake.rows)
        for (int c = the_fake.cursor_col; c < the_fake.cols; ++c) grid[the_fake.cursor_row][c] = ' ';
    return 0;
}

int f_eeop() {
    emit("\x1b[2J");
    grid_reset();
    return 0;
}

// Counts the beep itself, because emit does not pass through f_putchar.
int f_beep() {
    ++the_fake.beeps;
    emit("\a");
    return 0;
}

int f_rev(int state) {
    reverse_on = state != 0;
    emit(state ? "\x1b[7m" : "\x1b[27m");
    return 0;
}

int f_rez(const char *) { return 0; }
int f_colour(int) { return 0; }
// Units in arrived count as typeahead by themselves; unread script input does not.
int f_typahead() { return the_fake.typeahead || !the_fake.arrived.empty() ? 1 : 0; }

// Searches all of arrived, not just its front, and removes the first match; the rest keep their
// order for f_getchar.
int f_takeunit(int unit) {
    if (the_fake.arrive_when && !the_fake.arrive_when()) return 0;
    auto &a = the_fake.arrived;
    for (auto it = a.begin(); it != a.end(); ++it) {
        if (*it != unit) continue;
        a.erase(it);
        return 1;
    }
    return 0;
}

}  // namespace

FakeTerminal &fake() { return the_fake; }

void FakeTerminal::resize(int new_rows, int new_cols) {
    rows = new_rows;
    cols = new_cols;
    grid.resize((size_t)rows, std::string((size_t)cols, ' '));
    for (std::string &r : grid) r.resize((size_t)cols, ' ');
    // Called after the grid has its new size, so that a redraw from the hook writes into the right
    // cells.
    if (norvik::resize_hook != nullptr) norvik::resize_hook(rows - 1, cols);
}

void FakeTerminal::install() {
    using namespace norvik;
    term.t_margin = 8;
    term.t_scrsiz = 64;
    term.t_pause = 10;
    term.t_roworg = term.t_colorg = 0;
    term.t_open = f_open;
    term.t_close = f_close;
    term.t_kopen = f_nothing;
    term.t_kclose = f_nothing;
    term.t_getchar = f_getchar;
    term.t_putchar = f_putchar;
    term.t_flush = f_nothing;
    term.t_move = f_move;
    term.t_eeol = f_eeol;
    term.t_eeop = f_eeop;
    term.t_clrdesk = f_eeop;
    term.t_beep = f_beep;
    term.t_rev = f_rev;
    term.t_rez = f_rez;
    term.t_setfor = f_colour;
    term.t_setback = f_colour;
    term_without_extras();
    typahead_fn = f_typahead;
    takeunit_fn = f_takeunit;
}

void FakeTerminal::keys(const std::vector<std::string> &printed) {
    for (const std::string &k : printed) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s", k.c_str());
        // A lone "^" is plain text. Longer text that begins with one of these prefixes is read as
        // a key name, so a test sends such text through type().
        bool is_name = k.size() > 1 && (k.rfind("^", 0) == 0 || k.rfind("M-", 0) == 0 ||
                                         k.rfind("FN", 0) == 0 || k.rfind("A-", 0) == 0 ||
                                         k.rfind("S-", 0) == 0);
        if (!is_name) {
            type(k);
            continue;
        }
        int code = norvik::stock(buf);
        // Deliver the key as the terminal would: prefixes as their own keys,
        // control characters as raw bytes, the rest as the extended form.
        if (code & norvik::KEY_CTLX) {
            input.push_back(0x18);
            code &= ~norvik::KEY_CTLX;
        }
        // Meta travels as ESC only when it stands without FN, Alt and Shift; otherwise it stays
        // among the flags of the extended form.
        if ((code & norvik::KEY_META) && !(code & (norvik::KEY_FN | norvik::KEY_ALT | norvik::KEY_SHIFT))) {
            input.push_back(0x1B);
            code &= ~norvik::KEY_META;
        }
        // Control-space as a raw byte would be 0, the unit that opens the extended form, so it is
        // sent in that form itself.
        if (code == (norvik::KEY_CTRL | ' ')) {
            input.insert(input.end(), {0, 1, 0x20});
        } else if ((code & ~0xFF) == norvik::KEY_CTRL) {
            input.push_back(norvik::ectoc(code));
        } else if (code > 0xFF) {
            int low = code & 0xFF;
            int flags = code >> 8;
            if (flags & 1) {  // getkey adds the control flag back itself
                flags &= ~1;
                low ^= 0x40;
            }
            input.insert(input.end(), {0, flags, low});
        } else {
            input.push_back(code);
        }
    }
}

void FakeTerminal::type(const std::string &bytes) {
    for (unsigned char c : bytes) input.push_back(c);
}

std::string FakeTerminal::take_output() {
    std::string out;
    out.swap(output);
    return out;
}

std::string screen_row(int r) { return r >= 0 && r < (int)grid.size() ? grid[r] : std::string(); }

// Stopping first clears the script, so keys must be queued after this call and not before it.
int start_editor(const std::vector<std::string> &args, int rows, int cols) {
    stop_editor();
    the_fake.rows = rows;
    the_fake.cols = cols;
    the_fake.install();
    std::vector<std::string> words = {"norvik"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char *> argv;
    // The pointers refer to the strings inside words, so words must not grow once they are taken.
    for (std::string &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return norvik::editor_start((int)words.size(), argv.data());
}

int run_editor() { return norvik::editloop(); }

void stop_editor() {
    // Finishing comes before the clearing below, so anything the editor sends while it ends is
    // discarded too.
    if (norvik::first_screen != nullptr) norvik::editor_finish();
    the_fake.input.clear();
    the_fake.input_pos = 0;
    the_fake.arrived.clear();
    the_fake.arrive_when = nullptr;
    the_fake.output.clear();
    the_fake.beeps = 0;
    the_fake.typeahead = false;
}

}  // namespace norvik_test
