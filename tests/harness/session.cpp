#include "session.h"
#include <sys/stat.h>
#include <iostream>

#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace norvik_test {

namespace {

using Clock = std::chrono::steady_clock;

int ms_left(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now()).count();
    return left < 0 ? 0 : (int)left;
}

void set_nonblocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
}

int remove_entry(const char *path, const struct stat *, int, struct FTW *) {
    remove(path);
    return 0;
}

void append_utf8(std::string &out, uint32_t c) {
    if (c < 0x80) {
        out += (char)c;
    } else if (c < 0x800) {
        out += (char)(0xC0 | (c >> 6));
        out += (char)(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += (char)(0xE0 | (c >> 12));
        out += (char)(0x80 | ((c >> 6) & 0x3F));
        out += (char)(0x80 | (c & 0x3F));
    } else {
        out += (char)(0xF0 | (c >> 18));
        out += (char)(0x80 | ((c >> 12) & 0x3F));
        out += (char)(0x80 | ((c >> 6) & 0x3F));
        out += (char)(0x80 | (c & 0x3F));
    }
}

int colour_index(const VTermColor &c, bool fg) {
    if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
    return -2;
}

// Drain a descriptor into `to`; false at end of file or error.
bool read_into(int fd, std::string &to) {
    char buf[4096];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
            to.append(buf, (size_t)n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return true;
        return false;
    }
}

void decode_status(int raw, ExitStatus &st) {
    st.ended = true;
    if (WIFEXITED(raw)) st.code = WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) st.signal = WTERMSIG(raw);
}

}  // namespace

const char *norvik_binary() { return NORVIK_BINARY; }

std::ostream &operator<<(std::ostream &os, const ExitStatus &st) {
    if (!st.ended) return os << "still running";
    if (st.signal != 0) return os << "killed by signal " << st.signal;
    return os << "exit status " << st.code;
}

Session::Session(SessionOptions opts) : options(std::move(opts)) { make_dirs(); }

Session::~Session() {
    if (pid_ > 0 && !status_.ended) {
        kill(pid_, SIGKILL);
        reap(true);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
    if (errfd_ >= 0) close(errfd_);
    if (pidfd_ >= 0) close(pidfd_);
    if (vt_ != nullptr) vterm_free(vt_);
    if (!root_.empty()) nftw(root_.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

void Session::make_dirs() {
    const char *tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/norvik-screen-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp " << templ << ": " << std::strerror(errno);
        return;
    }
    root_ = buf.data();
    home_ = root_ + "/home";
    dir_ = root_ + "/work";
    mkdir(home_.c_str(), 0700);
    mkdir(dir_.c_str(), 0700);
}

std::string Session::path(const std::string &name) const {
    return !name.empty() && name[0] == '/' ? name : dir_ + "/" + name;
}

void Session::write_file(const std::string &name, const std::string &content) const {
    std::ofstream f(path(name), std::ios::binary);
    f << content;
    if (!f) ADD_FAILURE() << "cannot write " << path(name);
}

std::string Session::read_file(const std::string &name) const {
    std::ifstream f(path(name), std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

bool Session::file_exists(const std::string &name) const { return access(path(name).c_str(), F_OK) == 0; }

std::vector<std::string> Session::environment() const {
    std::vector<std::string> env;
    const char *path = std::getenv("PATH");
    env.push_back(std::string("PATH=") + (path != nullptr ? path : "/usr/bin:/bin"));
    env.push_back("HOME=" + home_);
    if (!options.term_unset) env.push_back("TERM=" + options.term);
    // Sanitizer settings of the test run reach the program too.
    for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        const char *v = std::getenv(name);
        if (v != nullptr) env.push_back(std::string(name) + "=" + v);
    }
    for (const auto &[name, value] : options.env) {
        std::string prefix = name + "=";
        for (auto it = env.begin(); it != env.end();)
            it = it->rfind(prefix, 0) == 0 ? env.erase(it) : it + 1;
        env.push_back(prefix + value);
    }
    return env;
}

// In the child, after its descriptors are in place.
void Session::child_exec(const std::vector<std::string> &env) const {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGPIPE, SIGCHLD, SIGWINCH, SIGTSTP})
        ::signal(sig, SIG_DFL);
    if (options.ignore_sighup) ::signal(SIGHUP, SIG_IGN);
    if (chdir(dir_.c_str()) != 0) _exit(126);
    std::string program = options.program.empty() ? norvik_binary() : options.program;
    std::vector<std::string> words = {program};
    words.insert(words.end(), options.args.begin(), options.args.end());
    std::vector<char *> argv, envp;
    for (const std::string &w : words) argv.push_back(const_cast<char *>(w.c_str()));
    argv.push_back(nullptr);
    for (const std::string &e : env) envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
}

::testing::AssertionResult Session::start() {
    if (pid_ > 0) return ::testing::AssertionFailure() << "already started";
    if (root_.empty()) return ::testing::AssertionFailure() << "no temporary directory";
    rows_ = options.rows;
    cols_ = options.cols;
    winsize ws{};
    ws.ws_row = (unsigned short)rows_;
    ws.ws_col = (unsigned short)cols_;
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0)
        return ::testing::AssertionFailure() << "openpty: " << std::strerror(errno);
    tcgetattr(slave_, &initial_);
    int errpipe[2] = {-1, -1};
    if (options.stderr_to_pipe && pipe(errpipe) != 0)
        return ::testing::AssertionFailure() << "pipe: " << std::strerror(errno);

    vt_ = vterm_new(rows_, cols_);
    vterm_set_utf8(vt_, 1);  // bytes are widened in feed() unless utf8
    vterm_output_set_callback(vt_, on_vterm_output, this);
    vts_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(vts_, 1);
    vterm_screen_reset(vts_, 1);

    std::vector<std::string> env = environment();
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) return ::testing::AssertionFailure() << "fork: " << std::strerror(errno);
    if (pid == 0) {
        close(master_);
        if (login_tty(slave_) != 0) _exit(125);
        if (errpipe[1] >= 0) {
            dup2(errpipe[1], 2);
            close(errpipe[0]);
            close(errpipe[1]);
        }
        child_exec(env);
    }
    pid_ = pid;
    set_nonblocking(master_);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    if (errpipe[1] >= 0) {
        close(errpipe[1]);
        errfd_ = errpipe[0];
        set_nonblocking(errfd_);
    }
    pidfd_ = (int)syscall(SYS_pidfd_open, pid_, 0);
    return ::testing::AssertionSuccess();
}

RunResult Session::run_without_tty(const std::string &input, Millis timeout) {
    RunResult result;
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return result;
    }
    std::vector<std::string> env = environment();
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        setsid();  // no controlling terminal either
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        child_exec(env);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // Small inputs fit in the pipe; a program that does not read them
    // must not make us block, so write what fits and drop the rest.
    set_nonblocking(in[1]);
    if (!input.empty() && write(in[1], input.data(), input.size()) < 0) {
    }
    close(in[1]);
    set_nonblocking(out[0]);
    set_nonblocking(err[0]);
    int pfd = (int)syscall(SYS_pidfd_open, pid, 0);
    auto deadline = Clock::now() + timeout;
    bool out_open = true, err_open = true;
    for (;;) {
        int raw;
        if (!result.status.ended && waitpid(pid, &raw, WNOHANG) == pid) decode_status(raw, result.status);
        if (result.status.ended && !out_open && !err_open) break;
        int left = ms_left(deadline);
        if (left == 0) break;
        pollfd fds[3];
        int n = 0;
        if (out_open) fds[n++] = {out[0], POLLIN, 0};
        if (err_open) fds[n++] = {err[0], POLLIN, 0};
        if (!result.status.ended && pfd >= 0) fds[n++] = {pfd, POLLIN, 0};
        // Without a pidfd the end of the child is seen by checking often.
        poll(fds, (nfds_t)n, pfd >= 0 ? left : std::min(left, 20));
        if (out_open) out_open = read_into(out[0], result.out);
        if (err_open) err_open = read_into(err[0], result.err);
    }
    if (!result.status.ended) {
        kill(pid, SIGKILL);
        int raw;
        waitpid(pid, &raw, 0);
    }
    close(out[0]);
    close(err[0]);
    if (pfd >= 0) close(pfd);
    return result;
}

void Session::on_vterm_output(const char *s, size_t len, void *user) {
    static_cast<Session *>(user)->pending_out_.append(s, len);
}

void Session::feed(const char *buf, size_t n) {
    received_.append(buf, n);
    if (options.utf8) {
        // libvterm takes a character split between two writes for two bad
        // bytes: an incomplete one at the end waits for the rest.
        std::string bytes = utf8_partial_ + std::string(buf, n);
        size_t keep = 0;
        for (size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
            unsigned char c = (unsigned char)bytes[bytes.size() - back];
            if ((c & 0xC0) == 0x80) continue;
            size_t want = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            if (want > back) keep = back;
            break;
        }
        utf8_partial_ = bytes.substr(bytes.size() - keep);
        vterm_input_write(vt_, bytes.data(), bytes.size() - keep);
        return;
    }
    // An 8-bit terminal: each byte from 0xA0 up is its latin-1 character.
    std::string wide;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = (unsigned char)buf[i];
        if (c < 0x80)
            wide += (char)c;
        else
            append_utf8(wide, c);
    }
    vterm_input_write(vt_, wide.data(), wide.size());
}

void Session::reap(bool block) {
    if (pid_ <= 0 || status_.ended) return;
    int raw;
    if (waitpid(pid_, &raw, block ? 0 : WNOHANG) != pid_) return;
    decode_status(raw, status_);
    // The settings the program left are final now; letting go of the
    // terminal makes the master report the end once its output is read.
    if (slave_ >= 0) {
        tcgetattr(slave_, &final_);
        close(slave_);
        slave_ = -1;
    }
}

bool Session::pump(int ms) {
    pollfd fds[3];
    int n = 0;
    int imaster = -1, ierr = -1;
    if (master_ >= 0 && !hung_up_) {
        imaster = n;
        fds[n++] = {master_, (short)(POLLIN | (pending_out_.empty() ? 0 : POLLOUT)), 0};
    }
    if (errfd_ >= 0) {
        ierr = n;
        fds[n++] = {errfd_, POLLIN, 0};
    }
    if (pidfd_ >= 0 && !status_.ended) fds[n++] = {pidfd_, POLLIN, 0};
    if (n == 0) return false;
    if (pidfd_ < 0 && !status_.ended && ms > 20) ms = 20;
    poll(fds, (nfds_t)n, ms);
    if (imaster >= 0) {
        std::string got;
        bool open = read_into(master_, got);
        if (!got.empty()) feed(got.data(), got.size());
        // EIO: every holder of the terminal is gone and all output was read.
        if (!open) hung_up_ = true;
        if (!pending_out_.empty()) {
            ssize_t w = write(master_, pending_out_.data(), pending_out_.size());
            if (w > 0) pending_out_.erase(0, (size_t)w);
        }
    }
    if (ierr >= 0 && !read_into(errfd_, err_)) {
        close(errfd_);
        errfd_ = -1;
    }
    reap(false);
    return true;
}

void Session::drain() {
    if (vt_ == nullptr) return;
    pump(0);
}

void Session::flush_out(Millis timeout) {
    auto deadline = Clock::now() + timeout;
    while (!pending_out_.empty() && master_ >= 0 && !hung_up_) {
        ssize_t w = write(master_, pending_out_.data(), pending_out_.size());
        if (w > 0) {
            pending_out_.erase(0, (size_t)w);
            continue;
        }
        if (w < 0 && errno != EAGAIN && errno != EINTR) {
            ADD_FAILURE() << "write to the pty: " << std::strerror(errno);
            return;
        }
        if (ms_left(deadline) == 0) {
            ADD_FAILURE() << "the program takes no input\n" << dump();
            return;
        }
        // Keep reading while waiting for room, or both sides could stall.
        pump(ms_left(deadline));
    }
}

void Session::send(std::string_view bytes) {
    if (vt_ == nullptr) {
        ADD_FAILURE() << "send before start";
        return;
    }
    pending_out_.append(bytes.data(), bytes.size());
    flush_out(DEFAULT_WAIT);
}

void Session::press(int key, VTermModifier mod) {
    if (vt_ == nullptr) return;
    drain();  // the modes the program set must be seen first
    vterm_keyboard_key(vt_, (VTermKey)key, mod);
    flush_out(DEFAULT_WAIT);
}

::testing::AssertionResult Session::wait_until(const std::function<bool()> &pred, const std::string &what,
                                               Millis timeout) {
    if (vt_ == nullptr) return ::testing::AssertionFailure() << "wait before start";
    auto deadline = Clock::now() + timeout;
    for (;;) {
        pump(0);
        if (pred()) return ::testing::AssertionSuccess();
        if (status_.ended) {
            // Take what was still in flight, then judge for the last time.
            while (!hung_up_ && ms_left(deadline) > 0 && pump(ms_left(deadline))) {
            }
            if (pred()) return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure()
                   << "waiting for " << what << ": the program ended (" << status_ << ")\n"
                   << dump() << (err_.empty() ? "" : "stderr: " + err_);
        }
        int left = ms_left(deadline);
        if (left == 0) break;
        if (!pump(left)) break;
    }
    return ::testing::AssertionFailure() << "timed out after " << timeout.count() << " ms waiting for "
                                         << what << "\n"
                                         << dump();
}

::testing::AssertionResult Session::wait_for_text(const std::string &text, Millis timeout) {
    return wait_until([&] { return find_row(text) >= 0; }, "\"" + text + "\" on the screen", timeout);
}

::testing::AssertionResult Session::wait_for_text(int r, const std::string &text, Millis timeout) {
    return wait_until([&] { return row_raw(r).find(text) != std::string::npos; },
                      "\"" + text + "\" in row " + std::to_string(r), timeout);
}

::testing::AssertionResult Session::wait_for_cursor(int r, int c, Millis timeout) {
    return wait_until([&] { return cursor() == std::make_pair(r, c); },
                      "the cursor at row " + std::to_string(r) + " column " + std::to_string(c), timeout);
}

std::string Session::row_raw(int r) const {
    std::string out;
    if (vts_ == nullptr || r < 0 || r >= rows_) return out;
    for (int c = 0; c < cols_; ++c) {
        VTermScreenCell cell;
        vterm_screen_get_cell(vts_, VTermPos{r, c}, &cell);
        if (cell.chars[0] == 0) {
            out += ' ';
            continue;
        }
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
            append_utf8(out, cell.chars[i]);
        if (cell.width > 1) c += cell.width - 1;
    }
    return out;
}

std::string Session::row(int r) const {
    std::string s = row_raw(r);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string Session::row_latin1(int r) const {
    std::string out;
    if (vts_ == nullptr || r < 0 || r >= rows_) return out;
    for (int c = 0; c < cols_; ++c) {
        VTermScreenCell cell;
        vterm_screen_get_cell(vts_, VTermPos{r, c}, &cell);
        uint32_t ch = cell.chars[0];
        out += ch == 0 ? ' ' : ch <= 0xFF ? (char)ch : '?';
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::vector<std::string> Session::screen() const {
    std::vector<std::string> all;
    for (int r = 0; r < rows_; ++r) all.push_back(row(r));
    return all;
}

int Session::find_row(const std::string &text) const {
    for (int r = 0; r < rows_; ++r)
        if (row_raw(r).find(text) != std::string::npos) return r;
    return -1;
}

std::pair<int, int> Session::cursor() const {
    if (vt_ == nullptr) return {-1, -1};
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.row, pos.col};
}

CellInfo Session::cell(int r, int c) const {
    CellInfo info;
    if (vts_ == nullptr || r < 0 || r >= rows_ || c < 0 || c >= cols_) return info;
    VTermScreenCell cell;
    vterm_screen_get_cell(vts_, VTermPos{r, c}, &cell);
    info.ch = cell.chars[0] == 0 ? ' ' : cell.chars[0];
    info.text.clear();
    append_utf8(info.text, info.ch);
    info.reverse = cell.attrs.reverse != 0;
    info.bold = cell.attrs.bold != 0;
    info.underline = cell.attrs.underline != 0;
    info.fg = colour_index(cell.fg, true);
    info.bg = colour_index(cell.bg, false);
    return info;
}

std::string Session::dump() const {
    std::ostringstream os;
    auto [cr, cc] = cursor();
    os << "screen " << rows_ << "x" << cols_ << ", cursor at row " << cr << " column " << cc << ":\n";
    for (int r = 0; r < rows_; ++r) {
        char num[16];
        std::snprintf(num, sizeof num, "%3d", r);
        os << num << " |" << row(r) << "\n";
    }
    return os.str();
}

void Session::resize(int rows, int cols) {
    if (vt_ == nullptr) return;
    rows_ = rows;
    cols_ = cols;
    vterm_set_size(vt_, rows, cols);
    winsize ws{};
    ws.ws_row = (unsigned short)rows;
    ws.ws_col = (unsigned short)cols;
    ioctl(master_, TIOCSWINSZ, &ws);
}

void Session::signal(int sig) {
    if (pid_ > 0 && !status_.ended) kill(pid_, sig);
}

void Session::hangup() {
    if (master_ >= 0) close(master_);
    master_ = -1;
    hung_up_ = true;
}

bool Session::running() {
    reap(false);
    return pid_ > 0 && !status_.ended;
}

ExitStatus Session::wait_exit(Millis timeout) {
    auto deadline = Clock::now() + timeout;
    while (pid_ > 0 && !status_.ended) {
        int left = ms_left(deadline);
        if (left == 0) break;
        if (!pump(left)) {
            // Nothing left to poll (no pidfd and no terminal): check often.
            pollfd none{};
            poll(&none, 0, std::min(left, 20));
            reap(false);
        }
    }
    // Take the rest of the output and of standard error.
    while (status_.ended && (!hung_up_ || errfd_ >= 0) && ms_left(deadline) > 0 && pump(ms_left(deadline))) {
    }
    return status_;
}

termios Session::tty_settings() const {
    if (slave_ < 0) return final_;
    termios t{};
    tcgetattr(slave_, &t);
    return t;
}

bool same_settings(const termios &a, const termios &b) {
    if (a.c_iflag != b.c_iflag || a.c_oflag != b.c_oflag || a.c_cflag != b.c_cflag || a.c_lflag != b.c_lflag)
        return false;
    for (int i = 0; i < NCCS; ++i)
        if (a.c_cc[i] != b.c_cc[i]) return false;
    return true;
}

std::string describe_settings(const termios &t) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "iflag %#o oflag %#o cflag %#o lflag %#o VMIN %d VTIME %d", (unsigned)t.c_iflag,
                  (unsigned)t.c_oflag, (unsigned)t.c_cflag, (unsigned)t.c_lflag, t.c_cc[VMIN], t.c_cc[VTIME]);
    return buf;
}

bool path_exists(const std::string &p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

std::string slurp(const std::string &p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string visible(const std::string &s) {
    std::string out;
    for (unsigned char c : s) {
        if (c == '\n')
            out += "$\n";
        else if (c < 32 || c == 127)
            out += "^" + std::string(1, (char)(c ^ 64));
        else
            out += (char)c;
    }
    return out;
}

int fail(const std::string &why, const Session &s) {
    std::cerr << "FAILED: " << why << "\n" << s.dump() << "\n";
    return 1;
}

}  // namespace norvik_test
