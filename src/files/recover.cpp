#include "files/recover.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/crypt.h"
#include "files/fileio.h"
#include "text/buffer.h"
#include "terminal/tty.h"
#include "text/records.h"

// Everything below that recover_all reaches runs inside signal handlers,
// so it uses only calls that are safe there (open, write, fsync, close,
// fstat) and no allocation, no stdio, no locale: names are put together
// by hand in fixed areas.

namespace norvik {

namespace {

constexpr int MAX_NUMBER = 99;  // NAME.save, NAME.save1 ... NAME.save99

char home[PATH_MAX];          // the home directory, taken at start-up
char written[8192];           // the recovery files made, one a line
int written_len;

struct Text {
    char *buf;
    int cap;
    int len = 0;
    bool ok = true;

    void add(const char *s, int n) {
        if (len + n >= cap) {
            ok = false;
            return;
        }
        std::memcpy(buf + len, s, (size_t)n);
        len += n;
        buf[len] = '\0';
    }
    void add(const char *s) { add(s, (int)std::strlen(s)); }
    void add_number(int n) {
        char d[12];
        int k = 0;
        do {
            d[k++] = (char)('0' + n % 10);
            n /= 10;
        } while (n > 0);
        while (k > 0) add(&d[--k], 1);
    }
};

// Open a new recovery file stem + ".save" (then ".save1" and on); its
// name goes into path. -1 when none can be made; errno tells why.
int create_recovery(const char *stem, char *path, int size) {
    for (int n = 0; n <= MAX_NUMBER; ++n) {
        Text t{path, size};
        t.add(stem);
        t.add(".save");
        if (n > 0) t.add_number(n);
        if (!t.ok) {
            errno = ENAMETOOLONG;
            return -1;
        }
        int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

struct Out {
    int fd;
    bool ok = true;
    char block[32 * 1024];
    int used = 0;

    void flush() {
        int done = 0;
        while (ok && done < used) {
            ssize_t w = write(fd, block + done, (size_t)(used - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) ok = false;
            else done += (int)w;
        }
        used = 0;
    }
    void put(const unsigned char *s, int n, bool encipher) {
        while (n > 0 && ok) {
            if (used == (int)sizeof block) flush();
            int chunk = (int)sizeof block - used < n ? (int)sizeof block - used : n;
            std::memcpy(block + used, s, (size_t)chunk);
            if (encipher) crypt(block + used, chunk);
            used += chunk;
            s += chunk;
            n -= chunk;
        }
    }
};

Out out;  // one at a time, and too big for a signal handler's stack

// Lines from lp on, to `stop` or the end of a chain, each followed by the
// terminator. A chain caught in the middle of a change (its links do not
// agree) ends there: the rest cannot be reached safely.
void put_lines(LINE *lp, LINE *stop, bool encipher, bool crlf) {
    const char *term = lterm[0] != '\0' ? lterm : crlf ? "\r\n" : "\n";
    int tlen = (int)std::strlen(term);
    while (lp != nullptr && lp != stop && out.ok) {
        if (lp->l_used < 0 || lp->l_used > lp->l_size) return;
        out.put(lp->l_text, lp->l_used, encipher);
        out.put((const unsigned char *)term, tlen, false);
        LINE *next = lp->l_fp;
        if (next != nullptr && next->l_bp != lp && next != stop) return;
        lp = next;
    }
}

// The base name of a buffer's recovery file in the home directory.
void home_stem(BUFFER *bp, char *stem, int size) {
    Text t{stem, size};
    t.add(home[0] != '\0' ? home : ".");
    t.add("/");
    const char *name = bp->b_fname[0] != '\0' ? std::strrchr(bp->b_fname, '/') : nullptr;
    name = name != nullptr ? name + 1 : bp->b_fname[0] != '\0' ? bp->b_fname : bp->b_bname;
    int start = t.len;
    t.add(name[0] != '\0' ? name : "buffer");
    for (int i = start; i < t.len; ++i)
        if (t.buf[i] == '/') t.buf[i] = '_';
}

bool save_buffer(BUFFER *bp) {
    char path[PATH_MAX];
    int fd = -1;
    if (bp->b_fname[0] != '\0') fd = create_recovery(bp->b_fname, path, (int)sizeof path);
    if (fd < 0) {
        char stem[PATH_MAX];
        home_stem(bp, stem, (int)sizeof stem);
        fd = create_recovery(stem, path, (int)sizeof path);
    }
    if (fd < 0) return false;

    bool encipher = (bp->b_mode & MODE_CRYPT) && bp->b_key[0] != '\0';
    if (encipher) {
        // The state a file of this buffer starts from: the stored key
        // run through the reset cipher.
        char key[NSTRING];
        std::memcpy(key, bp->b_key, sizeof key);
        key[NSTRING - 1] = '\0';
        crypt(nullptr, CRYPT_RESET);
        crypt(key, (int)std::strlen(key));
    }
    out.fd = fd;
    out.ok = true;
    out.used = 0;
    LINE *hdr = bp->b_linep;
    bool crlf = bp->b_crlf != 0;
    put_lines(bp->b_topline, nullptr, encipher, crlf);  // above a narrowing
    put_lines(hdr->l_fp, hdr, encipher, crlf);
    put_lines(bp->b_botline, nullptr, encipher, crlf);  // below it
    out.flush();
    bool ok = out.ok && fsync(fd) == 0;
    if (close(fd) != 0) ok = false;

    Text w{written + written_len, (int)sizeof written - written_len};
    w.add(path);
    w.add("\n");
    if (w.ok) written_len += w.len;
    return ok;
}

void save_on_signal() { recover_all(); }

}  // namespace

void recover_init() {
    tty_signal_save = save_on_signal;
    tty_signal_report = recover_report;
    const char *h = std::getenv("HOME");
    Text t{home, (int)sizeof home};
    t.add(h != nullptr ? h : "");
    if (!t.ok) home[0] = '\0';
    written_len = 0;
    written[0] = '\0';
}

int recover_all() {
    int n = 0;
    for (BUFFER *bp = bheadp; bp != nullptr; bp = bp->b_bufp)
        if (buffer_modified(bp->b_flag) && bp->b_active == TRUE && save_buffer(bp)) ++n;
    return n;
}

void recover_report() {
    const char *p = written;
    while (*p != '\0') {
        const char *nl = std::strchr(p, '\n');
        if (nl == nullptr) break;
        char line[PATH_MAX + 64];
        Text t{line, (int)sizeof line};
        t.add("Unsaved text written to ");
        t.add(p, (int)(nl - p));
        t.add("\n");
        if (t.ok && write(2, line, (size_t)t.len) < 0) return;
        p = nl + 1;
    }
}

const char *newer_recovery(const char *fname) {
    static char best[PATH_MAX];
    struct stat file;
    if (stat(fname, &file) != 0) return nullptr;
    struct timespec newest = file.st_mtim;
    bool found = false;
    for (int n = 0; n <= MAX_NUMBER; ++n) {
        char path[PATH_MAX];
        Text t{path, (int)sizeof path};
        t.add(fname);
        t.add(".save");
        if (n > 0) t.add_number(n);
        struct stat st;
        if (!t.ok || lstat(path, &st) != 0) {
            if (n > 0) break;  // numbered ones follow one another
            continue;
        }
        if (!S_ISREG(st.st_mode)) continue;
        if (st.st_mtim.tv_sec > newest.tv_sec ||
            (st.st_mtim.tv_sec == newest.tv_sec && st.st_mtim.tv_nsec > newest.tv_nsec)) {
            newest = st.st_mtim;
            std::memcpy(best, path, (size_t)t.len + 1);
            found = true;
        }
    }
    return found ? best : nullptr;
}

}  // namespace norvik
