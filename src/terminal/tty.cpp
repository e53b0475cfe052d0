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
void (*tty_resized)();

namespace {

volatile sig_atomic_t winch_pending = 0;

void on_winch(int) { winch_pending = 1; }

// A window-size change noted by the signal is handled between reads, in
// the ordinary flow of the program, never in the handler.
void take_winch() {
    if (!winch_pending) return;
    winch_pending = 0;
    if (tty_resized != nullptr) tty_resized();
}

}  // namespace

namespace {

void on_terminal_signal(int) {
    if (raw_on) {
        int len = signal_len;
        const char *p = signal_text;
        while (len > 0) {
            ssize_t w = write(1, p, (size_t)len);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) break;
            p += w;
            len -= (int)w;
        }
        (void)tcsetattr(0, TCSANOW, &oldterm);
    }
    if (tty_signal_cleanup != nullptr) tty_signal_cleanup();
    _exit(1);
}

void catch_signal(int sig) {
    struct sigaction old;
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_terminal_signal;
    sigemptyset(&sa.sa_mask);
    sigaddset(&sa.sa_mask, SIGHUP);
    sigaddset(&sa.sa_mask, SIGTERM);
    sa.sa_flags = SA_RESTART;
    (void)sigaction(sig, &sa, nullptr);
}

}  // namespace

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
        take_winch();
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
        take_winch();
        unsigned char c;
        ssize_t n = read(0, &c, 1);
        if (n == 1) return c;
        if (n == 0) return -1;
        if (errno == EINTR) continue;
        return -2;
    }
}

int tty_read_some(unsigned char *buf, int n, int ms) {
    if (ahead_len > 0) {
        int k = ahead_len < n ? ahead_len : n;
        std::memcpy(buf, ahead, (size_t)k);
        ahead_len -= k;
        std::memmove(ahead, ahead + k, (size_t)ahead_len);
        return k;
    }
    for (;;) {
        take_winch();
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
    int n = 0;
    if (ioctl(0, FIONREAD, &n) != 0) n = 0;
    return ahead_len + n;
}

int tty_take_byte(int b) {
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
    // Block the signals while the text changes under the handler's feet.
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGHUP);
    sigaddset(&block, SIGTERM);
    sigprocmask(SIG_BLOCK, &block, &old);
    if (len < 0) len = 0;
    if (len > (int)sizeof signal_text) len = (int)sizeof signal_text;
    std::memcpy(signal_text, text, (size_t)len);
    signal_len = len;
    catch_signal(SIGHUP);
    catch_signal(SIGTERM);
    // Without SA_RESTART, so a waiting read returns and the size is taken.
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_winch;
    sigemptyset(&sa.sa_mask);
    (void)sigaction(SIGWINCH, &sa, nullptr);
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
