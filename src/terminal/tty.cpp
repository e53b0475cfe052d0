#include "terminal/tty.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace norvik {

namespace {

termios oldterm;  // the settings found when raw mode was set
termios curterm;  // the settings in force while the editor runs
// Read by the signal handler, so plain flags and a fixed text area.
volatile sig_atomic_t raw_on = 0;
char signal_text[1024];
volatile sig_atomic_t signal_len = 0;

// Bytes read ahead by tty_take_byte and not yet delivered: the readers
// hand them out first, in the order they came.
unsigned char ahead[256];
int ahead_len = 0;

int take_ahead() {
    int c = ahead[0];
    --ahead_len;
    std::memmove(ahead, ahead + 1, (size_t)ahead_len);
    return c;
}

void apply_curterm() {
    // A failed switch between waiting and timed reads shows up as a read
    // that waits too long or too little; nothing better can be done.
    (void)tcsetattr(0, TCSANOW, &curterm);
}

}  // namespace

void (*volatile tty_signal_cleanup)();
void (*volatile tty_signal_save)();
void (*volatile tty_signal_report)();
volatile sig_atomic_t tty_writing_file = 0;
void (*tty_resized)();
void (*tty_resumed)();

namespace {

volatile sig_atomic_t winch_pending = 0;
volatile sig_atomic_t interrupt_pending = 0;  // SIGINT from outside
volatile sig_atomic_t resume_pending = 0;     // continued after a stop
volatile sig_atomic_t ending = 0;             // the work of an ending signal has begun

constexpr unsigned char ABORT_BYTE = 7;  // what an outside interrupt stands for: ^G

void on_winch(int) { winch_pending = 1; }
void on_interrupt(int) { interrupt_pending = 1; }
void on_pipe(int) {}  // a write to a closed pipe fails with EPIPE instead

// An outside interrupt becomes the abort key in the input.
void take_interrupt() {
    if (!interrupt_pending) return;
    interrupt_pending = 0;
    if (ahead_len < (int)sizeof ahead) ahead[ahead_len++] = ABORT_BYTE;
}

// What the signals noted by the handlers ask for is done between reads,
// in the ordinary flow of the program, never in a handler: an interrupt
// is queued as the abort key, a new size is taken, a resumed editor
// redraws its screen. The checks for waiting input made during long work
// take only the interrupt: a redraw must wait for the next read.
void take_signals() {
    take_interrupt();
    if (winch_pending) {
        winch_pending = 0;
        if (tty_resized != nullptr) tty_resized();
    }
    if (resume_pending) {
        resume_pending = 0;
        if (tty_resumed != nullptr) tty_resumed();
    }
}

// The signals that end the editor; the last five are faults, after which
// it dies of the signal itself.
constexpr int ending_signals[] = {SIGHUP, SIGTERM, SIGQUIT, SIGXFSZ, SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};
constexpr int FIRST_FAULT = 4;

bool is_fault(int sig) {
    for (int i = FIRST_FAULT; i < (int)(sizeof ending_signals / sizeof ending_signals[0]); ++i)
        if (ending_signals[i] == sig) return true;
    return false;
}

void write_all(int fd, const char *p, int len) {
    while (len > 0) {
        ssize_t w = write(fd, p, (size_t)len);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        p += w;
        len -= (int)w;
    }
}

// Attributes off, the cursor on the last line, the terminal's modes as
// they were before the editor.
void put_terminal_back() {
    if (!raw_on) return;
    write_all(1, signal_text, signal_len);
    (void)tcsetattr(0, TCSANOW, &oldterm);
    raw_on = 0;
}

// Save the work (once), put the terminal back, release the locks, and
// say where the work went.
void end_work() {
    if (!ending) {
        ending = 1;
        if (tty_signal_save != nullptr) tty_signal_save();
    }
    put_terminal_back();
    if (tty_signal_cleanup != nullptr) tty_signal_cleanup();
    if (tty_signal_report != nullptr) tty_signal_report();
}

// The work is done right in the handler, with async-signal-safe calls
// only (write, open, fsync, close, unlink, rmdir, tcsetattr, _exit and
// the like; the buffers are only read). Setting a flag for the main loop
// instead would lose the work whenever the editor is busy when the signal
// comes (a long macro, a filter that hangs, a read of a slow file), and
// cannot work at all for a fault, after which the program must not go
// on. All these signals are blocked while one is handled, so the handler
// never runs twice at once; a fault inside it (the handler is reset to
// the default as it starts) ends the process at once.
void on_ending_signal(int sig) {
    // A file grown past the size limit: only the write under way fails
    // (with EFBIG), and the writer says so.
    if (sig == SIGXFSZ && tty_writing_file) return;
    end_work();
    if (is_fault(sig)) {
        signal(sig, SIG_DFL);
        raise(sig);  // delivered, and fatal, as the handler returns
        return;
    }
    _exit(1);
}

void install(int sig, void (*handler)(int), int flags) {
    struct sigaction old;
    // A signal that was ignored when the process started (nohup) stays so.
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    for (int s : ending_signals) sigaddset(&sa.sa_mask, s);
    sa.sa_flags = flags;
    (void)sigaction(sig, &sa, nullptr);
}

// A stop from outside (kill -TSTP): the terminal is put back for the
// shell first, and taken again, in raw mode and redrawn, on resume.
void on_stop(int) {
    int was_raw = raw_on;
    if (was_raw) {
        write_all(1, signal_text, signal_len);
        (void)tcsetattr(0, TCSANOW, &oldterm);
        raw_on = 0;
    }
    signal(SIGTSTP, SIG_DFL);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    raise(SIGTSTP);  // stopped here until continued
    install(SIGTSTP, on_stop, 0);
    if (was_raw) {
        (void)tcsetattr(0, TCSANOW, &curterm);
        raw_on = 1;
        resume_pending = 1;
    }
}

// Continued after a stop that could not be caught (SIGSTOP): the shell
// may have changed the terminal's modes meanwhile.
void on_continue(int) {
    if (!raw_on) return;
    (void)tcsetattr(0, TCSANOW, &curterm);
    resume_pending = 1;
}

}  // namespace

void tty_lost() {
    sigset_t all;
    sigemptyset(&all);
    for (int s : ending_signals) sigaddset(&all, s);
    sigprocmask(SIG_BLOCK, &all, nullptr);
    end_work();
}

int tty_raw(char *err, int errlen) {
    if (tcgetattr(0, &oldterm) != 0) {
        std::snprintf(err, (size_t)errlen, "Cannot TCGETA: %s", std::strerror(errno));
        return -1;
    }
    curterm = oldterm;
    curterm.c_iflag &= ~(tcflag_t)(INLCR | IGNCR | ICRNL | IXON | IXOFF);
    curterm.c_lflag &= ~(tcflag_t)(ISIG | ICANON | ECHO);
    // A line feed only moves down: the display uses it to do just that.
    curterm.c_oflag &= ~(tcflag_t)ONLCR;
    curterm.c_cc[VMIN] = 1;
    curterm.c_cc[VTIME] = 0;
    if (tcsetattr(0, TCSANOW, &curterm) != 0) {
        std::snprintf(err, (size_t)errlen, "Cannot TCSETA: %s", std::strerror(errno));
        return -1;
    }
    raw_on = 1;
    return 0;
}

int tty_restore() {
    raw_on = 0;
    return tcsetattr(0, TCSANOW, &oldterm) == 0 ? 0 : -1;
}

bool tty_is_raw() { return raw_on != 0; }

bool tty_sends_plain(char c) {
    if (!raw_on || !(curterm.c_oflag & OPOST)) return raw_on != 0;
    switch (c) {
    case '\n': return !(curterm.c_oflag & (ONLCR | ONLRET));
    case '\r': return !(curterm.c_oflag & OCRNL);
#ifdef TABDLY
    case '\t': return (curterm.c_oflag & TABDLY) != TAB3;
#endif
    default: return true;
    }
}

int tty_getbyte() {
    if (ahead_len > 0) return take_ahead();
    if (curterm.c_cc[VTIME] != 0) {
        curterm.c_cc[VMIN] = 1;
        curterm.c_cc[VTIME] = 0;
        apply_curterm();
    }
    for (;;) {
        take_signals();
        if (ahead_len > 0) return take_ahead();
        unsigned char c;
        ssize_t n = read(0, &c, 1);
        if (n == 1) return c;
        if (n < 0 && errno == EINTR) continue;
        // 0 with VMIN 1 is end of file: the terminal was hung up.
        return -1;
    }
}

int tty_getbyte_timed() {
    if (ahead_len > 0) return take_ahead();
    if (curterm.c_cc[VTIME] == 0) {
        curterm.c_cc[VMIN] = 0;
        curterm.c_cc[VTIME] = 5;
        apply_curterm();
    }
    for (;;) {
        take_signals();
        if (ahead_len > 0) return take_ahead();
        unsigned char c;
        ssize_t n = read(0, &c, 1);
        if (n == 1) return c;
        if (n == 0) return -1;
        if (errno == EINTR) continue;
        return -2;
    }
}

int tty_read_some(unsigned char *buf, int n, int ms) {
    take_signals();
    if (ahead_len > 0) {
        int k = ahead_len < n ? ahead_len : n;
        std::memcpy(buf, ahead, (size_t)k);
        ahead_len -= k;
        std::memmove(ahead, ahead + k, (size_t)ahead_len);
        return k;
    }
    for (;;) {
        take_signals();
        if (ahead_len > 0) return tty_read_some(buf, n, ms);
        pollfd pfd = {0, POLLIN, 0};
        int ready = poll(&pfd, 1, ms);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return -1;
        if (ready == 0) return 0;
        // Something is there (or the line hung up): the read returns at
        // once whatever the VMIN/VTIME settings.
        ssize_t got = read(0, buf, (size_t)n);
        if (got > 0) return (int)got;
        if (got < 0 && errno == EINTR) continue;
        return -1;
    }
}

int tty_pending() {
    take_interrupt();
    int n = 0;
    if (ioctl(0, FIONREAD, &n) != 0) n = 0;
    return ahead_len + n;
}

int tty_take_byte(int b) {
    take_interrupt();
    int n = 0;
    int room = (int)sizeof ahead - ahead_len;
    if (room > 0 && ioctl(0, FIONREAD, &n) == 0 && n > 0) {
        // The bytes are there, so the read returns at once whatever the
        // VMIN/VTIME settings.
        ssize_t got = read(0, ahead + ahead_len, (size_t)(n < room ? n : room));
        if (got > 0) ahead_len += (int)got;
    }
    for (int i = 0; i < ahead_len; ++i) {
        if (ahead[i] != b) continue;
        std::memmove(ahead + i, ahead + i + 1, (size_t)(ahead_len - i - 1));
        --ahead_len;
        return 1;
    }
    return 0;
}

int tty_speed() { return (int)cfgetospeed(&curterm); }

int tty_write(const char *buf, int n) {
    while (n > 0) {
        ssize_t w = write(1, buf, (size_t)n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return -1;
        buf += w;
        n -= (int)w;
    }
    return 0;
}

void tty_catch_signals(const char *text, int len) {
    // Block the signals while the text changes under the handlers' feet.
    sigset_t block, old;
    sigemptyset(&block);
    for (int s : ending_signals) sigaddset(&block, s);
    sigaddset(&block, SIGTSTP);
    sigprocmask(SIG_BLOCK, &block, &old);
    if (len < 0) len = 0;
    if (len > (int)sizeof signal_text) len = (int)sizeof signal_text;
    std::memcpy(signal_text, text, (size_t)len);
    signal_len = len;
    for (int s : ending_signals) install(s, on_ending_signal, is_fault(s) ? SA_RESETHAND | SA_RESTART : SA_RESTART);
    // Without SA_RESTART, so that a waiting read returns and the signal
    // is acted on at once.
    install(SIGWINCH, on_winch, 0);
    install(SIGINT, on_interrupt, 0);
    install(SIGTSTP, on_stop, 0);
    install(SIGCONT, on_continue, 0);
    // A handler, not SIG_IGN, so that programs run from the editor get
    // the signal as usual.
    install(SIGPIPE, on_pipe, SA_RESTART);
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

bool tty_window_size(int *rows, int *cols) {
    struct winsize ws;
    if (ioctl(0, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
    *rows = ws.ws_row;
    *cols = ws.ws_col;
    return true;
}

void tty_reset() {
    raw_on = 0;
    ahead_len = 0;
    signal_len = 0;
    std::memset(&oldterm, 0, sizeof oldterm);
    std::memset(&curterm, 0, sizeof curterm);
}

}  // namespace norvik
