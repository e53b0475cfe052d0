#include "files/fileio.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "base/interrupt.h"
#include "base/message.h"
#include "base/strings.h"
#include "files/crypt.h"
#include "terminal/term.h"
#include "terminal/tty.h"

namespace norvik {

char lterm[NSTRING];
int cryptflag;
int (*ffwrite_fault)(int nth);
int crlfflag;

const char *ffline_text = nullptr;

namespace {

constexpr int BLOCK = 64 * 1024;
constexpr int FLINE_START = 128;

int ffd = -1;            // the open file
bool writing;            // ffd was opened for writing
bool eofflag;            // the unterminated last line has been delivered
bool werror;             // a write failed; later output is dropped
bool slow;               // reading a pipe: wait in steps, watching for the abort key
int nwrites;             // writes of this output so far
long long written;       // bytes of this output written so far
long long kicked;        // ... of which the disk writes have been started
unsigned char block[BLOCK + 1];  // input or output block; +1 for a NUL
int bpos, bend;          // reading: unread bytes are block[bpos..bend)
                         // writing: block[0..bend) waits to be written
char *fline;             // lines that do not lie whole in one block
int flen;                // capacity of fline
int crlf_lines;          // lines read that ended in exactly CR LF
int other_lines;         // and those that ended otherwise

const char *lasterr = "";  // the error reported last
int lasterrno;             // and the system error behind it

void report(const char *msg, int err = 0) {
    lasterr = msg;
    lasterrno = err;
    mlwrite(msg);
}

// Count the terminator of a line of n bytes before its newline, then
// strip the carriage returns at its end. Returns the new length.
int strip_cr(const char *line, int n) {
    int k = n;
    while (k > 0 && line[k - 1] == '\r') --k;
    if (n - k == 1)
        ++crlf_lines;
    else
        ++other_lines;
    return k;
}

// Hand a line to the caller, deciphered when the file is enciphered.
int deliver(char *line, int n, int *nbytes) {
    if (cryptflag) crypt(line, n);
    ffline_text = line;
    *nbytes = n;
    return FIO_SUCCESS;
}

void close_fd() {
    if (ffd >= 0) close(ffd);
    ffd = -1;
    tty_writing_file = 0;
}

constexpr int ABORTED = -2;

// Read into the block, retrying interrupted reads. Returns the byte
// count, 0 at end of file, -1 on error (errno tells), ABORTED when the
// abort key stopped the wait for a pipe.
int fill() {
    for (;;) {
        if (slow) {
            // Asked at every wait, not through the counting interrupted():
            // the waits are few and long.
            if (interrupt_hooks.take_abort_key != nullptr && interrupt_hooks.take_abort_key()) return ABORTED;
            struct pollfd p = {ffd, POLLIN, 0};
            if (poll(&p, 1, 100) == 0) {
                // Waiting for a writer: what the message line says must show.
                if (term.t_flush != nullptr) term.t_flush();
                continue;
            }
        }
        ssize_t r = read(ffd, block, BLOCK);
        if (r >= 0) return (int)r;
        if (errno != EINTR && errno != EAGAIN) return -1;
    }
}

// Append n bytes to the partial line in fline, which holds `have` bytes.
// The buffer doubles from 128 until the line and a NUL fit.
bool carry(const unsigned char *p, int n, int have) {
    long long need = (long long)have + n + 1;
    if (need > INT_MAX) return false;
    if (fline == nullptr) {
        flen = FLINE_START;
        fline = (char *)std::malloc(flen);
        if (fline == nullptr) return false;
    }
    if (need > flen) {
        long long len = flen;
        while (len < need) len *= 2;
        if (len > INT_MAX) len = INT_MAX;
        char *nl = (char *)std::realloc(fline, (size_t)len);
        if (nl == nullptr) return false;
        fline = nl;
        flen = (int)len;
    }
    std::memcpy(fline + have, p, (size_t)n);
    return true;
}

// A large file is put on the disk while it is still being written: the
// disk writes of every few megabytes are started at once, so the final
// fsync has little left to wait for. (Where the call is missing or
// refused, the fsync does it all, as before.)
void start_disk_writes() {
#ifdef SYNC_FILE_RANGE_WRITE
    constexpr long long EVERY = 8LL << 20;
    if (written - kicked < EVERY) return;
    sync_file_range(ffd, kicked, written - kicked, SYNC_FILE_RANGE_WRITE);
    kicked = written;
#endif
}

// Write the pending output block. After a failure nothing more is
// written, so a later success cannot hide a hole in the file.
bool flush_block() {
    int done = 0;
    while (!werror && done < bend) {
        int fault = ffwrite_fault != nullptr ? ffwrite_fault(++nwrites) : 0;
        ssize_t w = fault != 0 ? -1 : write(ffd, block + done, (size_t)(bend - done));
        if (fault != 0) errno = fault;
        if (w < 0) {
            if (errno == EINTR) continue;
            werror = true;
            lasterrno = errno;
        } else {
            done += (int)w;
            written += w;
        }
    }
    bend = 0;
    start_disk_writes();
    return !werror;
}

bool put_bytes(const char *s, int n, bool encipher) {
    while (n > 0) {
        if (bend == BLOCK && !flush_block()) return false;
        int chunk = BLOCK - bend < n ? BLOCK - bend : n;
        std::memcpy(block + bend, s, (size_t)chunk);
        // The cipher runs on in order over the copied bytes, exactly as
        // it would one character at a time.
        if (encipher) crypt((char *)block + bend, chunk);
        bend += chunk;
        s += chunk;
        n -= chunk;
    }
    return !werror;
}

int start_output(int fd) {
    ffd = fd;
    writing = true;
    tty_writing_file = 1;
    werror = false;
    slow = false;
    nwrites = 0;
    written = kicked = 0;
    bend = 0;
    return FIO_SUCCESS;
}

int start_input(int fd, bool pipe) {
    ffd = fd;
    writing = false;
    eofflag = false;
    slow = pipe;
    bpos = bend = 0;
    crlf_lines = other_lines = 0;
    return FIO_SUCCESS;
}

int open_retrying(const char *fn, int flags, mode_t mode = 0) {
    int fd;
    do
        fd = open(fn, flags | O_CLOEXEC | O_NOCTTY, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// "%Cannot read file: " and the reason, shown; the result is FIO_ERROR.
int cannot_read(const char *why, int err) {
    static char text[NSTRING];
    std::snprintf(text, sizeof text, "%%Cannot read file: %s", why);
    lasterr = text;
    lasterrno = err;
    mlwrite("%s", text);
    return FIO_ERROR;
}

// What kind of thing, other than a file of text or a pipe, the status
// describes: its name for a message, or null.
const char *unreadable_kind(const struct stat &st) {
    if (S_ISDIR(st.st_mode)) return "it is a directory";
    if (S_ISSOCK(st.st_mode)) return "it is a socket";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "it is a device";
    if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) return "it is not a file";
    return nullptr;
}

}  // namespace

void ffreset() {
    close_fd();
    std::free(fline);
    fline = nullptr;
    flen = 0;
    ffline_text = nullptr;
    writing = eofflag = werror = slow = false;
    bpos = bend = 0;
    nwrites = 0;
    cryptflag = FALSE;
    crlfflag = FALSE;
    crlf_lines = other_lines = 0;
    lterm[0] = '\0';
    lasterr = "";
    lasterrno = 0;
}

const char *fferror() { return lasterr; }
int fferrno() { return lasterrno; }

int ffropen(const char *fn) {
    close_fd();
    int fd = open_retrying(fn, O_RDONLY);
    if (fd < 0) return FIO_NOT_FOUND;
    return start_input(fd, false);
}

int ffropen_text(const char *fn) {
    close_fd();
    // The kind is judged before opening: opening a device can have
    // effects of its own, and a socket cannot be opened at all.
    struct stat st;
    if (stat(fn, &st) != 0) {
        if (errno == ENOENT) return FIO_NOT_FOUND;
        return cannot_read(std::strerror(errno), errno);
    }
    if (const char *kind = unreadable_kind(st)) return cannot_read(kind, 0);
    // Without waiting for a writer to open a pipe.
    int fd = open_retrying(fn, O_RDONLY | O_NONBLOCK);
    if (fd < 0) return cannot_read(std::strerror(errno), errno);
    // The name may have been replaced between the two looks.
    if (fstat(fd, &st) != 0 || unreadable_kind(st) != nullptr) {
        close(fd);
        return cannot_read("it is not a file", 0);
    }
    bool pipe = S_ISFIFO(st.st_mode);
    if (!pipe) (void)fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return start_input(fd, pipe);
}

int ffreadcrlf() { return crlf_lines > 0 && other_lines == 0 ? TRUE : FALSE; }

int ffwopen(const char *fn, const char *mode) {
    close_fd();
    int flags = O_WRONLY | O_CREAT | (mode[0] == 'a' ? O_APPEND : O_TRUNC);
    int fd = open_retrying(fn, flags, 0666);
    if (fd < 0) {
        report("Cannot open file for writing", errno);
        return FIO_ERROR;
    }
    return start_output(fd);
}

int ffwcreate(const char *fn) {
    close_fd();
    int fd = open_retrying(fn, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (errno == EEXIST) return FIO_EXISTS;
        report("Cannot open file for writing", errno);
        return FIO_ERROR;
    }
    return start_output(fd);
}

int ffclose() {
    std::free(fline);
    fline = nullptr;
    ffline_text = nullptr;
    if (ffd < 0) return FIO_SUCCESS;
    bool reported = writing && werror;  // ffputline has said so already
    bool flushed = !writing || flush_block();
    bool closed = close(ffd) == 0 || errno == EINTR;
    int err = errno;
    ffd = -1;
    writing = slow = false;
    tty_writing_file = 0;
    bpos = bend = 0;
    // The last block goes out only now, so a full disk usually shows
    // here: that is a failed write, and is named as one.
    if (!flushed) {
        if (!reported) report("Write I/O error", lasterrno);
        return FIO_ERROR;
    }
    if (!closed) {
        report("Error closing file", err);
        return FIO_ERROR;
    }
    return FIO_SUCCESS;
}

int ffsync() {
    if (ffd < 0 || !writing) return FIO_ERROR;
    bool flushed = flush_block();
    if (!flushed || fsync(ffd) != 0) {
        if (flushed) lasterrno = errno;
        werror = true;
        report("Write I/O error", lasterrno);
        return FIO_ERROR;
    }
    return FIO_SUCCESS;
}

namespace {

// The names of the extended attributes in a list from listxattr, or
// null (the list is malloc'ed; size its length).
char *xattr_names(const char *path, int fd, ssize_t *size) {
    ssize_t n = path != nullptr ? listxattr(path, nullptr, 0) : flistxattr(fd, nullptr, 0);
    if (n <= 0) {
        *size = n;
        return nullptr;
    }
    char *list = (char *)std::malloc((size_t)n);
    if (list == nullptr) {
        *size = -1;
        return nullptr;
    }
    n = path != nullptr ? listxattr(path, list, (size_t)n) : flistxattr(fd, list, (size_t)n);
    *size = n;
    if (n < 0) {
        std::free(list);
        return nullptr;
    }
    return list;
}

bool in_list(const char *list, ssize_t size, const char *name) {
    for (const char *p = list; p < list + size; p += std::strlen(p) + 1)
        if (std::strcmp(p, name) == 0) return true;
    return false;
}

// The extended attributes of `from` onto the open output, and none that
// it lacks (a directory's default ACL gives a new file one of its own).
bool copy_xattrs(const char *from) {
    ssize_t nsrc = 0, ndst = 0;
    char *src = xattr_names(from, -1, &nsrc);
    if (nsrc < 0 && errno != ENOTSUP) return false;
    bool ok = true;
    for (const char *name = src; ok && src != nullptr && name < src + nsrc; name += std::strlen(name) + 1) {
        ssize_t len = getxattr(from, name, nullptr, 0);
        char *value = len >= 0 ? (char *)std::malloc((size_t)len + 1) : nullptr;
        if (value == nullptr) {
            ok = false;
            break;
        }
        len = getxattr(from, name, value, (size_t)len);
        if (len < 0 || fsetxattr(ffd, name, value, (size_t)len, 0) != 0) ok = false;
        std::free(value);
    }
    char *dst = ok ? xattr_names(nullptr, ffd, &ndst) : nullptr;
    for (const char *name = dst; dst != nullptr && name < dst + ndst; name += std::strlen(name) + 1)
        if (src == nullptr || !in_list(src, nsrc, name)) (void)fremovexattr(ffd, name);
    std::free(src);
    std::free(dst);
    return ok;
}

}  // namespace

int ffkeepattrs(const char *from) {
    struct stat st;
    if (ffd < 0 || stat(from, &st) != 0) return FALSE;
    // Owner first: a change of owner may clear the set-id bits. Where
    // the system refuses, the group alone may still be allowed. The
    // permission bits come before the attributes, as setting the bits
    // would change an access ACL's mask.
    if (fchown(ffd, st.st_uid, st.st_gid) != 0) (void)!fchown(ffd, (uid_t)-1, st.st_gid);
    (void)!fchmod(ffd, st.st_mode & 07777);
    bool ok = copy_xattrs(from);
    struct stat now;
    if (fstat(ffd, &now) != 0 || now.st_uid != st.st_uid || now.st_gid != st.st_gid ||
        (now.st_mode & 07777) != (st.st_mode & 07777))
        ok = false;
    return ok ? TRUE : FALSE;
}

int ffroom(const char *fn, long long bytes) {
    struct statvfs vfs;
    if (bytes <= 0 || statvfs(fn, &vfs) != 0) return TRUE;
    unsigned long long blocks = geteuid() == 0 ? vfs.f_bfree : vfs.f_bavail;
    return (long double)blocks * (long double)vfs.f_frsize >= (long double)bytes ? TRUE : FALSE;
}

int ffrename(const char *from, const char *to) {
    if (rename(from, to) != 0) return FALSE;
    // Make the new directory entry as durable as the file's contents.
    char dir[PATH_MAX];
    bytecopy(dir, to, PATH_MAX - 1);
    char *slash = std::strrchr(dir, '/');
    if (slash == nullptr)
        bytecopy(dir, ".", PATH_MAX - 1);
    else if (slash == dir)
        dir[1] = '\0';
    else
        *slash = '\0';
    int dfd = open(dir, O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    return TRUE;
}

void ffremove(const char *fn) { unlink(fn); }

int ffputline(const char *buf, int nbuf) {
    if (ffd < 0 || !writing) return FIO_ERROR;
    // Most lines: plain text ending in a newline, with room in the block.
    if (!cryptflag && lterm[0] == '\0' && !crlfflag && !werror && nbuf >= 0 && nbuf < BLOCK - bend) {
        std::memcpy(block + bend, buf, (size_t)nbuf);
        bend += nbuf;
        block[bend++] = '\n';
        return FIO_SUCCESS;
    }
    bool ok = put_bytes(buf, nbuf, cryptflag != 0);
    if (ok) {
        if (lterm[0] != '\0')
            ok = put_bytes(lterm, (int)std::strlen(lterm), false);
        else if (crlfflag)
            ok = put_bytes("\r\n", 2, false);
        else
            ok = put_bytes("\n", 1, false);
    }
    if (!ok || werror) {
        report("Write I/O error", lasterrno);
        return FIO_ERROR;
    }
    return FIO_SUCCESS;
}

int ffgetline(int *nbytes) {
    if (eofflag) return FIO_END;
    if (ffd < 0 || writing) return FIO_ERROR;
    // A buffer that grew for a long line is given back before the next.
    if (fline != nullptr && flen > FLINE_START) {
        std::free(fline);
        fline = nullptr;
    }
    int have = 0;  // bytes of this line gathered in fline
    for (;;) {
        if (bpos < bend) {
            unsigned char *start = block + bpos;
            auto *nl = (unsigned char *)std::memchr(start, '\n', (size_t)(bend - bpos));
            if (nl != nullptr) {
                int n = (int)(nl - start);
                bpos += n + 1;
                if (have == 0) {
                    // The whole line lies in the block: deliver it in place.
                    n = strip_cr((const char *)start, n);
                    start[n] = '\0';
                    return deliver((char *)start, n, nbytes);
                }
                if (!carry(start, n, have)) return FIO_NO_MEMORY;
                have += n;
                have = strip_cr(fline, have);
                fline[have] = '\0';
                return deliver(fline, have, nbytes);
            }
            int n = bend - bpos;
            if (!carry(start, n, have)) return FIO_NO_MEMORY;
            have += n;
            bpos = bend;
        }
        int got = fill();
        if (got == ABORTED) return FIO_ABORTED;
        if (got < 0) {
            report("File read error", errno);
            return FIO_ERROR;
        }
        bpos = 0;
        bend = got;
        if (got == 0) break;
    }
    // End of file: what was gathered is a last line without a newline.
    while (have > 0 && fline[have - 1] == '\r') --have;
    if (have == 0) return FIO_END;
    eofflag = true;
    fline[have] = '\0';
    return deliver(fline, have, nbytes);
}

int fexist(const char *fn) {
    // Non-blocking, so that probing a named pipe does not wait for a writer.
    int fd = open(fn, O_RDONLY | O_NONBLOCK);
    if (fd < 0) return FALSE;
    close(fd);
    return TRUE;
}

int fregular(const char *fn) {
    struct stat st;
    return stat(fn, &st) == 0 && S_ISREG(st.st_mode) ? TRUE : FALSE;
}

int fresolve(const char *fn, char *out, int size) {
    struct stat st;
    if (lstat(fn, &st) == 0 && S_ISLNK(st.st_mode)) {
        char *real = realpath(fn, nullptr);
        if (real != nullptr) {
            bool fits = (int)std::strlen(real) < size;
            if (fits) bytecopy(out, real, size - 1);
            std::free(real);
            if (fits) return TRUE;
        }
    }
    bytecopy(out, fn, size - 1);
    return (int)std::strlen(fn) < size ? TRUE : FALSE;
}

}  // namespace norvik
