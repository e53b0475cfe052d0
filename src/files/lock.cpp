#include "files/lock.h"

#include "terminal/tty.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/limits.h"
#include "base/message.h"
#include "base/strings.h"
#include "host/date.h"
#include "macro/exec.h"
#include "prompt/prompt.h"

namespace norvik {

namespace {

char *lname[NLOCKS];  // the names locked, as given to lockchk; owned copies
// Each lock's file and directory, ready for the hang-up handler, which can
// only unlink what is already spelled out.
char *lpath[NLOCKS];
char *ldir[NLOCKS];
volatile int numlocks;

void drop_paths(int i) {
    char *path = lpath[i];
    char *dir = ldir[i];
    lpath[i] = ldir[i] = nullptr;
    std::free(path);
    std::free(dir);
}

void release_on_signal() {
    for (int i = 0; i < numlocks; ++i) {
        if (lpath[i] != nullptr) unlink(lpath[i]);
        if (ldir[i] != nullptr) rmdir(ldir[i]);
    }
}

// The text dolock and undolock hand out: room for a holder whose three
// lines are all as long as a lock file's lines are read.
char result[3 * NSTRING + 8];
int lock_errno;        // the system error behind the last failure

constexpr int NHOST = 257;          // a host name of up to 256 characters
constexpr int STALE_ROUNDS = 8;     // stale locks removed in one attempt at most

// Where the lock of one file lives.
struct LockPlace {
    char dir[NFILEN + 2];                  // the file's directory
    char lockdir[sizeof dir + 5];          // dir + "/_xlk"
    char file[sizeof lockdir + 1 + NFILEN];  // lockdir + "/" + base name
    bool no_base;         // the name ends in "/": there is nothing to lock
};

// The directory is the text before the last "/": "./" without one, "."
// when the only one starts the name. A ":" is an ordinary byte of a file
// name here, not a drive designation.
bool lock_place(const char *fname, LockPlace *lp) {
    int len = (int)std::strlen(fname);
    if (len == 0 || len > NFILEN - 1) return false;
    const char *slash = std::strrchr(fname, '/');
    const char *base = slash != nullptr ? slash + 1 : fname;
    if (slash == nullptr)
        std::snprintf(lp->dir, sizeof lp->dir, "./");
    else if (slash == fname)
        std::snprintf(lp->dir, sizeof lp->dir, ".");
    else
        std::snprintf(lp->dir, sizeof lp->dir, "%.*s", (int)(slash - fname), fname);
    std::snprintf(lp->lockdir, sizeof lp->lockdir, "%s/_xlk", lp->dir);
    std::snprintf(lp->file, sizeof lp->file, "%s/%s", lp->lockdir, base);
    lp->no_base = *base == '\0';
    return true;
}

enum Outcome { LOCK_TAKEN, LOCK_HELD, LOCK_FAILED };

Outcome failure(const char *reason, int err) {
    std::snprintf(result, sizeof result, "LOCK ERROR -- %s", reason);
    lock_errno = err;
    return LOCK_FAILED;
}

void host_name(char *buf) {
    if (gethostname(buf, NHOST) != 0) buf[0] = '\0';
    buf[NHOST - 1] = '\0';
}

// A value for one line of the lock file: up to its first line end.
void field(char *dst, const char *src, int size) {
    int i = 0;
    while (i < size - 1 && src[i] != '\0' && src[i] != '\n' && src[i] != '\r') {
        dst[i] = src[i];
        ++i;
    }
    dst[i] = '\0';
}

bool write_lock(int fd) {
    FILE *fp = fdopen(fd, "w");
    if (fp == nullptr) {
        close(fd);
        return false;
    }
    char user[NHOST], host[NHOST];
    const char *env = std::getenv("USER");
    field(user, env != nullptr ? env : "<unknown>", NHOST);
    env = std::getenv("HOST");
    if (env != nullptr)
        field(host, env, NHOST);
    else
        host_name(host);
    std::fprintf(fp, "%u\n%s\n%s\n%s\n", (unsigned)getpid(), user, host, timeset());
    bool ok = std::fflush(fp) == 0 && !std::ferror(fp);
    int err = errno;
    if (std::fclose(fp) != 0) ok = false;
    if (!ok) errno = err;
    return ok;
}

// One line of the lock file, at most NSTRING - 1 bytes of it (the rest of
// a longer line is passed over), without trailing line ends, blanks and
// tabs. Empty at the end of the file.
void read_field(FILE *fp, char *buf) {
    int len = 0;
    int c;
    while ((c = std::getc(fp)) != EOF && c != '\n')
        if (len < NSTRING - 1) buf[len++] = (char)c;
    while (len > 0 && std::strchr("\r\n \t", buf[len - 1]) != nullptr) --len;
    buf[len] = '\0';
}

// Take the lock of fname, or say who holds it (LOCK_HELD) or what went
// wrong (LOCK_FAILED), the text in result.
Outcome take_lock(const char *fname) {
    LockPlace lp;
    if (!lock_place(fname, &lp)) return failure("File name too long", ENAMETOOLONG);
    for (int round = 0; round < STALE_ROUNDS; ++round) {
        struct stat st;
        if (stat(lp.dir, &st) != 0) return failure("Path not found", errno);
        if (!S_ISDIR(st.st_mode)) return failure("Illegal Path", ENOTDIR);
        if (lp.no_base) return failure("Illegal Path", EISDIR);

        if (lstat(lp.lockdir, &st) != 0) {
            // Another editor may make it at the same moment; either one's is fine.
            if (mkdir(lp.lockdir, 0777) != 0 && errno != EEXIST) {
                int err = errno;
                return failure(err == ENOENT ? "No such file or directory" : err == EACCES ? "Permission Denied" : "",
                               err);
            }
            if (lstat(lp.lockdir, &st) != 0) return failure("Can not open lock file", errno);
        }
        // A link planted in place of the directory would send the lock
        // file somewhere else.
        if (!S_ISDIR(st.st_mode)) return failure("Can not open lock file", S_ISLNK(st.st_mode) ? ELOOP : ENOTDIR);

        // Exclusive creation is what decides between two editors taking
        // the same lock, and it never follows a link planted as the file.
        int fd = open(lp.file, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            if (write_lock(fd)) return LOCK_TAKEN;
            int err = errno;
            unlink(lp.file);
            return failure("Can not open lock file", err);
        }
        if (errno != EEXIST) return failure("Can not open lock file", errno);

        // Without blocking, so a FIFO planted as the lock cannot hang the editor.
        fd = open(lp.file, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT) continue;  // released meanwhile: try again
            return failure("Can not read lock file", errno);
        }
        struct stat held;
        int err = 0;
        if (fstat(fd, &held) != 0)
            err = errno;
        else if (!S_ISREG(held.st_mode))
            err = S_ISDIR(held.st_mode) ? EISDIR : EINVAL;
        if (err != 0) {
            close(fd);
            return failure("Can not read lock file", err);
        }
        FILE *fp = fdopen(fd, "r");
        if (fp == nullptr) {
            err = errno;
            close(fd);
            return failure("Can not read lock file", err);
        }
        char pidtext[NSTRING], user[NSTRING], host[NSTRING], when[NSTRING];
        read_field(fp, pidtext);
        read_field(fp, user);
        read_field(fp, host);
        read_field(fp, when);
        std::fclose(fp);

        int pid = asc_int(pidtext);
        char here[NHOST];
        host_name(here);
        if (std::strcmp(host, here) == 0 && pid > 0 && kill(pid, 0) != 0 && errno == ESRCH) {
            // The holder died on this host. Only the file just read is
            // removed: another editor may have replaced it meanwhile.
            if (lstat(lp.file, &st) == 0 && st.st_dev == held.st_dev && st.st_ino == held.st_ino &&
                unlink(lp.file) != 0 && errno != ENOENT)
                return failure("Can not remove stale lock file", errno);
            continue;
        }
        std::snprintf(result, sizeof result, "%s@%s at %s", user, host, when);
        return LOCK_HELD;
    }
    return failure("Can not open lock file", EEXIST);
}

}  // namespace

void lock_reset() {
    // Locks still held belong to an editor run that ended without
    // leaving (a start-up again in the same process): they go quietly.
    int held = numlocks;
    numlocks = 0;
    for (int i = 0; i < held; ++i) {
        undolock(lname[i]);
        std::free(lname[i]);
        drop_paths(i);
    }
    for (char *&p : lname) p = nullptr;
    result[0] = '\0';
    lock_errno = 0;
}

int lock_count() { return numlocks; }

const char *dolock(const char *fname) {
    return take_lock(fname) == LOCK_TAKEN ? nullptr : result;
}

const char *undolock(const char *fname) {
    LockPlace lp;
    if (!lock_place(fname, &lp) || unlink(lp.file) != 0) {
        lock_errno = errno;
        bytecopy(result, "could not remove lock file", (int)sizeof result - 1);
        return result;
    }
    rmdir(lp.lockdir);  // only empty once the last lock in it is gone
    return nullptr;
}

void lckerror(const char *text) {
    const char *sys = std::strerror(errno);
    if (sys == nullptr || std::strncmp(sys, "Unknown error", 13) == 0) sys = "[can not get system error message]";
    // The message line shows at most NSTRING - 1 characters anyway.
    char msg[NSTRING + 8];
    std::snprintf(msg, sizeof msg, "%.*s - %.*s", NSTRING / 2 - 1, text, NSTRING / 2 - 1, sys);
    mlwrite("%s", msg);
}

int xlock(const char *fname) {
    Outcome got = take_lock(fname);
    if (got == LOCK_TAKEN) return TRUE;
    if (got == LOCK_FAILED) {
        errno = lock_errno;
        lckerror(result);
        return ABORT;
    }
    // The holder's name goes to the prompt as text, not as a format.
    char question[2 * sizeof result];
    std::snprintf(question, sizeof question, "File in use by %s, overide?", result);
    makelit(question, (int)sizeof question);
    if (mlyesno(question) == TRUE) return FALSE;
    mlerase();  // the refusal leaves nothing to read on the message line
    return ABORT;
}

int xunlock(const char *fname) {
    const char *text = undolock(fname);
    if (text == nullptr) return TRUE;
    errno = lock_errno;
    lckerror(text);
    return FALSE;
}

int lockchk(const char *fname) {
    for (int i = 0; i < numlocks; ++i)
        if (std::strcmp(fname, lname[i]) == 0) return TRUE;
    if (numlocks >= NLOCKS) {
        mlwrite("LOCK ERROR: Lock table full");
        return ABORT;
    }
    int status = xlock(fname);
    if (status == ABORT) return ABORT;
    if (status == FALSE) return TRUE;
    char *copy = copystr(fname);
    LockPlace place;
    char *path = nullptr, *dir = nullptr;
    if (copy != nullptr && lock_place(fname, &place)) {
        path = copystr(place.file);
        dir = copystr(place.lockdir);
    }
    if (copy == nullptr || path == nullptr || dir == nullptr) {
        std::free(copy);
        std::free(path);
        std::free(dir);
        undolock(fname);
        mlwrite("Cannot lock, out of memory");
        return ABORT;
    }
    lname[numlocks] = copy;
    lpath[numlocks] = path;
    ldir[numlocks] = dir;
    numlocks = numlocks + 1;  // last, so the handler never sees a half-made entry
    tty_signal_cleanup = release_on_signal;
    return TRUE;
}

int lockrel() {
    int status = TRUE;
    while (numlocks > 0) {
        int last = numlocks - 1;
        char *name = lname[last];
        numlocks = last;  // first, so the handler never sees a freed entry
        lname[last] = nullptr;
        drop_paths(last);
        int s = xunlock(name);
        std::free(name);
        if (s != TRUE) status = s;
    }
    return status;
}

}  // namespace norvik
