#include "files/file.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/command_flags.h"
#include "base/interrupt.h"
#include "base/message.h"
#include "base/strings.h"
#include "command/bind.h"
#include "command/buffer_commands.h"
#include "command/loop.h"
#include "display/redisplay.h"
#include "display/window.h"
#include "files/crypt.h"
#include "files/fileio.h"
#include "files/lock.h"
#include "files/recover.h"
#include "host/dirscan.h"
#include "prompt/prompt.h"
#include "terminal/term.h"
#include "text/buffer.h"
#include "text/kill_ring.h"
#include "text/line.h"
#include "text/line_blocks.h"
#include "text/undo.h"

namespace norvik {

int ssave = TRUE;

namespace {

// Reads and writes ask about the abort key and their progress once per so
// many bytes, not per line: a short line costs one compare, and a line
// longer than this is asked about at once.
constexpr long long ASK_EVERY = 4096;

unsigned tmpseed;  // generator for temporary names; 0 until first used

unsigned next_random() {
    if (tmpseed == 0) tmpseed = ((unsigned)getpid() << 16) ^ (unsigned)time(nullptr) ^ 0x9E3779B9u;
    if (tmpseed == 0) tmpseed = 1;
    tmpseed ^= tmpseed << 13;
    tmpseed ^= tmpseed >> 17;
    tmpseed ^= tmpseed << 5;
    return tmpseed;
}

void keyboard_off() {
    if (term.t_kclose != nullptr) term.t_kclose();
}

void keyboard_on() {
    if (term.t_kopen != nullptr) term.t_kopen();
}

// The cipher set-up of a file operation on bp, which the hooks run just
// before may have made a buffer other than the current one.
int cipher_reset(BUFFER *bp) {
    BUFFER *save = curbp;
    curbp = bp;
    int status = resetkeu();
    curbp = save;
    return status;
}

void link_after(LINE *prev, LINE *lp) {
    LINE *next = prev->l_fp;
    lp->l_fp = next;
    lp->l_bp = prev;
    prev->l_fp = lp;
    next->l_bp = lp;
}

// The size of a file being read, for its progress; 0 when unknown.
long long file_size(const char *fname) {
    struct stat st;
    return stat(fname, &st) == 0 && S_ISREG(st.st_mode) ? (long long)st.st_size : 0;
}

long long count_lines(const BUFFER *bp) {
    long long n = 0;
    for (LINE *lp = lforw(bp->b_linep); lp != bp->b_linep; lp = lforw(lp)) ++n;
    return n;
}

// What a summary says after the line count of a buffer written or read
// with CR LF line ends.
const char *form_note(const BUFFER *bp) { return bp->b_crlf ? ", CRLF" : ""; }

// "[" + error notes + verb + count + " line" (+ "s") + form + "]".
void show_summary(const char *verb, int status, int nline, BUFFER *bp, const char *form = "") {
    const char *io = "";
    const char *mem = "";
    if (status == FIO_ERROR) io = "I/O ERROR, ";
    if (status == FIO_NO_MEMORY) mem = "OUT OF MEMORY, ";
    if (status == FIO_ABORTED) io = "Aborted, ";
    if (status == FIO_ERROR || status == FIO_NO_MEMORY || status == FIO_ABORTED) bp->b_flag |= BUF_TRUNCATED;
    char msg[NSTRING];
    std::snprintf(msg, sizeof msg, "[%s%s%s%d line%s%s]", io, mem, verb, nline, nline > 1 ? "s" : "", form);
    mlwrite("%s", msg);
}

// Safe-save temporary names: the target's directory, the first letter of
// its base name and a number (/home/u/notes.txt is written first as
// /home/u/n followed by digits). The number is random where it matters,
// so that nobody can guess it or use the names up, and it carries the
// writer's process id and a check over the base name and the user: a
// file left by a save that was killed is known for ours and removed at
// the next save of that file.
constexpr int PID_BITS = 22;    // process ids up to 4194303; larger ones are not recorded
constexpr int RAND_BITS = 26;
constexpr int CHECK_BITS = 16;

uint32_t random32() {
    uint32_t r;
    if (getrandom(&r, sizeof r, GRND_NONBLOCK) == (ssize_t)sizeof r) return r;
    return next_random();
}

uint64_t temp_check(const char *base, uint64_t pid, uint64_t rnd) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    auto mix = [&h](uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            h ^= (v >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    };
    for (const char *p = base; *p != '\0'; ++p) mix((unsigned char)*p, 1);
    mix((uint64_t)geteuid(), 8);
    mix(pid, 8);
    mix(rnd, 8);
    return h & ((1u << CHECK_BITS) - 1);
}

uint64_t my_pid_field() {
    uint64_t pid = (uint64_t)getpid();
    return pid < (1ull << PID_BITS) ? pid : 0;
}

// Offset of the base name in path.
int base_offset(const char *path) {
    const char *slash = std::strrchr(path, '/');
    return slash != nullptr ? (int)(slash - path) + 1 : 0;
}

// The process id recorded in entry when it is a temporary name of ours
// for the base name; -1 when it is not one.
long long temp_owner(const char *base, const char *entry) {
    if (entry[0] != base[0] || entry[1] == '\0') return -1;
    int ndigits = 0;
    for (const char *p = entry + 1; *p != '\0'; ++p, ++ndigits)
        if (*p < '0' || *p > '9' || ndigits >= 20) return -1;
    errno = 0;
    unsigned long long v = std::strtoull(entry + 1, nullptr, 10);
    if (errno != 0) return -1;
    uint64_t pid = v >> (RAND_BITS + CHECK_BITS);
    uint64_t rnd = (v >> CHECK_BITS) & ((1u << RAND_BITS) - 1);
    if ((v & ((1u << CHECK_BITS) - 1)) != temp_check(base, pid, rnd)) return -1;
    return (long long)pid;
}

// Open a fresh temporary file beside target; its name goes into tname.
// On failure the error is in the file layer's fferror and fferrno.
int open_temp(const char *target, char *tname, int size) {
    int keep = base_offset(target) + 1;
    const char *base = target + keep - 1;
    if (keep + 21 > size) return ffwcreate("");  // cannot happen with PATH_MAX room
    uint64_t pid = my_pid_field();
    int status = FIO_ERROR;
    for (int tries = 0; tries < 100; ++tries) {
        uint64_t rnd = random32() & ((1u << RAND_BITS) - 1);
        uint64_t number = pid << (RAND_BITS + CHECK_BITS) | rnd << CHECK_BITS | temp_check(base, pid, rnd);
        std::memcpy(tname, target, (size_t)keep);
        std::snprintf(tname + keep, (size_t)(size - keep), "%llu", (unsigned long long)number);
        status = ffwcreate(tname);
        if (status != FIO_EXISTS) return status;
    }
    return ffwcreate(tname);  // taken a hundred times over: report that name's error
}

// After a save of target: the temporary files of earlier saves of it that
// were killed (their writer is gone), or whose name could not take the
// target's place, are out of date and go.
void remove_stale_temps(const char *target) {
    int boff = base_offset(target);
    const char *base = target + boff;
    char dirname[PATH_MAX];
    if (boff == 0)
        bytecopy(dirname, ".", PATH_MAX - 1);
    else
        std::snprintf(dirname, sizeof dirname, "%.*s", boff, target);
    DIR *d = opendir(dirname);
    if (d == nullptr) return;
    while (struct dirent *e = readdir(d)) {
        long long pid = temp_owner(base, e->d_name);
        if (pid <= 0) continue;
        if (pid != (long long)getpid() && !(kill((pid_t)pid, 0) != 0 && errno == ESRCH)) continue;
        char path[PATH_MAX];
        if (std::snprintf(path, sizeof path, "%.*s%s", boff, target, e->d_name) >= (int)sizeof path) continue;
        struct stat st;
        if (lstat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && st.st_nlink == 1)
            unlink(path);
    }
    closedir(d);
}

// The text of a failed write: the layer's message, the system's reason.
void say_unchanged() {
    if (fferrno() != 0)
        mlwrite("%s: %s, file unchanged", fferror(), std::strerror(fferrno()));
    else
        mlwrite("%s, file unchanged", fferror());
}

// Whether we belong to group gid.
bool in_group(gid_t gid) {
    if (gid == getegid()) return true;
    gid_t groups[256];
    int n = getgroups(256, groups);
    for (int i = 0; i < n; ++i)
        if (groups[i] == gid) return true;
    return false;
}

// The permission bits allow no writing: none for the file's owner, or,
// for a user other than root, none for the class the user is in. Judged
// from the bits, not by access(), so that root is asked too.
bool read_only(const struct stat &st) {
    if (!(st.st_mode & S_IWUSR)) return true;
    uid_t uid = geteuid();
    if (uid == 0 || uid == st.st_uid) return false;
    return !(st.st_mode & (in_group(st.st_gid) ? S_IWGRP : S_IWOTH));
}

// Ask before a write; FALSE after "[Aborted]" unless the answer is yes.
bool confirm(const char *question) {
    if (mlyesno(question) == TRUE) return true;
    mlwrite("[Aborted]");
    return false;
}

FileStamp stamp_of(const char *fname) {
    FileStamp st{};
    struct stat sb;
    if (stat(fname, &sb) != 0) {
        st.state = errno == ENOENT ? STAMP_ABSENT : STAMP_NONE;
        return st;
    }
    st.state = STAMP_PRESENT;
    st.dev = (unsigned long long)sb.st_dev;
    st.ino = (unsigned long long)sb.st_ino;
    st.size = (long long)sb.st_size;
    st.mtime_sec = (long long)sb.st_mtim.tv_sec;
    st.mtime_nsec = sb.st_mtim.tv_nsec;
    return st;
}

bool same_stamp(const FileStamp &a, const FileStamp &b) {
    if (a.state != b.state) return false;
    if (a.state != STAMP_PRESENT) return true;
    return a.dev == b.dev && a.ino == b.ino && a.size == b.size && a.mtime_sec == b.mtime_sec &&
           a.mtime_nsec == b.mtime_nsec;
}

// Before bp is saved over its own file at the keyboard: when another
// program has changed or replaced the file since it was read or last
// saved, ask first.
bool changed_on_disk_ok(BUFFER *bp) {
    if (clexec || bp->b_stamp.state == STAMP_NONE) return true;
    if (same_stamp(bp->b_stamp, stamp_of(bp->b_fname))) return true;
    return confirm("File changed on disk since it was read, write anyway");
}

// Read the open file's lines in, each after the one before, starting
// after *at; *at is left on the last line read and *nline counts them.
// Asks about the abort key and shows progress ("WHAT NN%") as it goes.
// The file's status at the end: FIO_END when all of it was read.
int read_lines_after(LINE **at, int *nline, const char *what, const char *name) {
    int status;
    int nbytes;
    Progress progress(what, 1);
    long long size = file_size(name);
    long long done = 0;
    long long ask_at = ASK_EVERY;
    while ((status = ffgetline(&nbytes)) == FIO_SUCCESS) {
        LINE *lp = lcarve((const unsigned char *)ffline(), nbytes);
        if (lp == nullptr) {
            mlabort("%%Out of memory");
            status = FIO_NO_MEMORY;
            break;
        }
        link_after(*at, lp);
        *at = lp;
        ++*nline;
        done += nbytes + 1;
        if (done < ask_at) continue;
        ask_at = done + ASK_EVERY;
        lcarve_ahead(size - done);
        if (interrupted_now()) {
            status = FIO_ABORTED;
            break;
        }
        if (progress.due()) progress.show(done, file_size(name));
    }
    progress.finish();
    return status;
}

// Copy a prompt's answer out of the prompt's own storage, which the hooks
// run later may reuse. FALSE when there was no answer.
bool take_name(const char *answer, char *name) {
    if (answer == nullptr) return false;
    bytecopy(name, answer, NFILEN - 1);
    return true;
}

}  // namespace

void files_reset() {
    ssave = TRUE;
    tmpseed = 0;
    ffreset();
    lock_reset();
    recover_init();
}

int file_lock_check(const char *fname) { return lockchk(fname); }

const char *makename(char *bname, const char *fname) {
    const char *base = std::strrchr(fname, '/');
    base = base != nullptr ? base + 1 : fname;
    int i = 0;
    while (i < NBUFN - 1 && base[i] != '\0' && base[i] != ';') {
        bname[i] = base[i];
        ++i;
    }
    bname[i] = '\0';
    return base;
}

void unqname(char *name) {
    while (bfind(name, FALSE, 0) != nullptr) {
        int len = (int)std::strlen(name);
        unsigned char last = len > 0 ? (unsigned char)name[len - 1] : 0;
        if (len > 0 && last >= '0' && last <= '8') {
            name[len - 1] = (char)(last + 1);
        } else if (len < NBUFN - 1) {
            name[len] = '0';
            name[len + 1] = '\0';
        } else {
            // No room for another digit: number the end of the full name
            // instead, cutting as many characters as the number needs.
            char stem[NBUFN];
            bytecopy(stem, name, NBUFN - 1);
            for (int k = 0;; ++k) {
                char digits[12];
                int nd = std::snprintf(digits, sizeof digits, "%d", k);
                bytecopy(name, stem, NBUFN - 1 - nd);
                std::memcpy(name + std::strlen(name), digits, (size_t)nd + 1);
                if (bfind(name, FALSE, 0) == nullptr) return;
            }
        }
    }
}

int readin(const char *fname, int lockfl) {
    char name[NFILEN];
    bytecopy(name, fname, NFILEN - 1);
    BUFFER *bp = curbp;
    if (lockfl == TRUE && file_lock_check(name) == ABORT) {
        // A buffer still waiting for its first read stays empty; tied to
        // the file, a save would replace the file by nothing.
        if (bp->b_active != TRUE) {
            bp->b_fname[0] = '\0';
            bp->b_stamp = FileStamp{};
        }
        return ABORT;
    }

    int status = bclear(bp);
    if (status != TRUE) return status;
    // A fresh read: whatever cut the last one short is history.
    bp->b_flag &= ~(BUF_INVISIBLE | BUF_CHANGED | BUF_TRUNCATED);
    bytecopy(bp->b_fname, name, NFILEN - 1);

    execkey(&readhook, FALSE, 1);
    status = cipher_reset(bp);
    if (status != TRUE) return status;

    keyboard_off();
    bp->b_stamp = stamp_of(name);
    bp->b_crlf = FALSE;
    status = ffropen_text(name);
    if (status == FIO_NOT_FOUND) {
        mlwrite("[New file]");
    } else if (status == FIO_ERROR) {
        // What is on disk was not read: saving over it asks first.
        bp->b_flag |= BUF_TRUNCATED;
    } else if (status == FIO_SUCCESS) {
        mlwrite("[Reading file]");
        LINE *prev = lback(bp->b_linep);
        LINE *last = prev;
        int nline = 0;
        status = read_lines_after(&last, &nline, "Reading file", name);
        // A file cut short by an error keeps the ends of today.
        if (status == FIO_END) bp->b_crlf = ffreadcrlf();
        ffclose();
        undo_read(bp, prev, nline);
        show_summary("Read ", status, nline, bp, form_note(bp));
        // Work of an earlier run that ended without saving: only said,
        // nothing is read or removed.
        if (const char *rec = newer_recovery(name)) {
            char msg[NSTRING];
            std::snprintf(msg, sizeof msg, "[Newer recovery file: %s]", rec);
            mlwrite("%s", msg);
        }
    }
    keyboard_on();

    for (WINDOW *wp = wheadp; wp != nullptr; wp = wp->w_wndp) {
        if (wp->w_bufp != bp) continue;
        wp->w_linep = wp->w_dotp = lforw(bp->b_linep);
        wp->w_doto = 0;
        for (int i = 0; i < MARK_COUNT; ++i) {
            wp->w_markp[i] = nullptr;
            wp->w_marko[i] = 0;
        }
        wp->w_flag |= WIN_HARD | WIN_MODE;
    }
    if (status == FIO_ABORTED) return ABORT;
    return status == FIO_ERROR || status == FIO_NOT_FOUND ? FALSE : TRUE;
}

int ifile(const char *fname) {
    char name[NFILEN];
    bytecopy(name, fname, NFILEN - 1);
    BUFFER *bp = curbp;
    WINDOW *wp = curwp;
    undo_note_unchanged(bp);
    bp->b_flag |= BUF_CHANGED;
    bp->b_flag &= ~BUF_INVISIBLE;

    int status = ffropen_text(name);
    if (status == FIO_NOT_FOUND) {
        mlwrite("[No such file]");
        return FALSE;
    }
    mlwrite("[Inserting file]");
    status = cipher_reset(bp);
    if (status != TRUE) {
        ffclose();
        return status;
    }

    // New lines go in after the line before dot, so they end up, in
    // order, in front of the line that holds the cursor.
    wp->w_dotp = lback(wp->w_dotp);
    wp->w_doto = 0;
    LINE *prev = wp->w_dotp;
    for (int i = 0; i < MARK_COUNT; ++i) {
        wp->w_markp[i] = wp->w_dotp;
        wp->w_marko[i] = 0;
    }
    int nline = 0;
    status = read_lines_after(&wp->w_dotp, &nline, "Inserting file", fname);
    ffclose();
    undo_lines_added(bp, prev, nline);
    wp->w_markp[0] = lforw(wp->w_markp[0]);
    show_summary("Inserted ", status, nline, bp);

    wp->w_dotp = lforw(wp->w_dotp);
    wp->w_doto = 0;
    // Every window onto the buffer shows the new lines.
    for (WINDOW *op = wheadp; op != nullptr; op = op->w_wndp)
        if (op->w_bufp == bp) op->w_flag |= WIN_HARD | WIN_MODE;
    wp->w_flag |= WIN_HARD | WIN_MODE;

    save_position(bp, wp);
    if (status == FIO_ABORTED) return ABORT;
    return status == FIO_ERROR ? FALSE : TRUE;
}

int getfile(const char *fname, int lockfl) {
    char name[NFILEN];
    bytecopy(name, fname, NFILEN - 1);

    for (BUFFER *bp = bheadp; bp != nullptr; bp = bp->b_bufp) {
        if ((bp->b_flag & BUF_INVISIBLE) || std::strcmp(bp->b_fname, name) != 0) continue;
        swbuffer(bp);
        LINE *lp = curwp->w_dotp;
        LINE *first = lforw(curbp->b_linep);
        for (int i = curwp->w_ntrows / 2; i > 0 && lp != first; --i) lp = lback(lp);
        curwp->w_linep = lp;
        curwp->w_flag |= WIN_HARD | WIN_MODE;
        mlwrite("[Old buffer]");
        return TRUE;
    }

    char bname[NBUFN];
    makename(bname, name);
    while (bfind(bname, FALSE, 0) != nullptr) {
        unqname(bname);
        if (clexec) break;
        char prompt[NSTRING];
        std::snprintf(prompt, sizeof prompt, "Buffer name[%s]: ", bname);
        int status = mlreply(prompt, bname, NBUFN);
        if (status == ABORT) return ABORT;
        if (status == FALSE) {
            makename(bname, name);
            unqname(bname);
        }
    }

    BUFFER *bp = bfind(bname, TRUE, 0);
    if (bp == nullptr) {
        mlwrite("Cannot create buffer");
        return FALSE;
    }
    swbuffer(bp);
    return readin(name, lockfl);
}

namespace {

// A new file made by us could not stand in for the old one: it has other
// names (hard links), or an owner or group we cannot give a file.
bool needs_in_place(const struct stat &st) {
    if (st.st_nlink > 1) return true;
    if (geteuid() == 0) return false;
    return st.st_uid != geteuid() || !in_group(st.st_gid);
}

// Write the lines of bp, showing the progress of a long write. Only a
// write to a temporary file (can_stop) gives way to the abort key
// (FIO_ABORTED): the file itself is then left as it was.
int put_buffer(BUFFER *bp, int *nline, bool can_stop = false) {
    *nline = 0;
    Progress progress("Writing", 1);
    int status = FIO_SUCCESS;
    long long done = 0;
    long long ask_at = ASK_EVERY;
    for (LINE *lp = lforw(bp->b_linep); lp != bp->b_linep; lp = lforw(lp)) {
        status = ffputline((const char *)lp->l_text, llength(lp));
        if (status != FIO_SUCCESS) break;
        ++*nline;
        done += llength(lp) + 1;
        if (done < ask_at) continue;
        ask_at = done + ASK_EVERY;
        if (can_stop && interrupted_now()) {
            status = FIO_ABORTED;
            break;
        }
        if (progress.due()) progress.show(*nline, count_lines(bp));
    }
    progress.finish();
    return status;
}

// Rewrite target itself with the buffer: the text is all in memory, and
// it is forced to the disk after. A disk too full to take it is found out
// before the old text is cut away.
int write_in_place(BUFFER *bp, const char *target, int *nline) {
    long long need = 0;
    for (LINE *lp = lforw(bp->b_linep); lp != bp->b_linep; lp = lforw(lp)) need += llength(lp) + 2;
    struct stat st;
    if (stat(target, &st) == 0 && !ffroom(target, need - (long long)st.st_size)) {
        mlwrite("%%Not enough space to rewrite the file in place, file unchanged");
        return FIO_ERROR;
    }
    if (cipher_reset(bp) != TRUE) return FIO_ERROR;
    int status = ffwopen(target, "w");
    if (status != FIO_SUCCESS) return status;
    mlwrite("[Writing...]");
    status = put_buffer(bp, nline);
    if (status == FIO_SUCCESS) status = ffsync();
    int cstatus = ffclose();
    if (status == FIO_SUCCESS) status = cstatus;
    // Part of the old text may be gone by now: the buffer keeps it all.
    if (status != FIO_SUCCESS) {
        if (fferrno() != 0)
            mlwrite("%s: %s, file incomplete", fferror(), std::strerror(fferrno()));
        else
            mlwrite("%s, file incomplete", fferror());
    }
    return status;
}

}  // namespace

int writeout(const char *fname, const char *mode) {
    char name[NFILEN];
    bytecopy(name, fname, NFILEN - 1);
    BUFFER *bp = curbp;
    struct stat old;
    if (stat(name, &old) == 0 && S_ISREG(old.st_mode) && read_only(old) &&
        !confirm("File is read-only, write anyway"))
        return FALSE;
    execkey(&writehook, FALSE, 1);

    // The replacement goes where the name leads, so a symbolic link
    // stays a link to the rewritten file. Only a regular file is
    // replaced: a device or a pipe is written to in place. A file that a
    // new one could not replace whole (see needs_in_place) is rewritten in
    // place too, as is one in a directory that takes no new files.
    char target[PATH_MAX];
    bool safe = ssave && mode[0] == 'w' && fresolve(name, target, (int)sizeof target) &&
                fregular(target);
    bool in_place = safe && stat(target, &old) == 0 && needs_in_place(old);
    if (in_place) safe = false;

    int status = cipher_reset(bp);
    if (status != TRUE) return status;

    keyboard_off();
    crlfflag = bp->b_crlf;
    char tname[PATH_MAX];
    int nline = 0;
    if (safe) {
        status = open_temp(target, tname, (int)sizeof tname);
        if (status != FIO_SUCCESS && (fferrno() == EACCES || fferrno() == EPERM)) {
            safe = false;
            in_place = true;
        } else if (status != FIO_SUCCESS) {
            say_unchanged();
        } else {
            mlwrite("[Writing...]");
            status = put_buffer(bp, &nline, true);
            // The text must be on the disk, with all the old file's
            // attributes, before the new name can take the old one's place.
            if (status == FIO_SUCCESS) status = ffsync();
            if (status == FIO_SUCCESS && !ffkeepattrs(target)) {
                // The new file cannot carry them all (an extended
                // attribute refused, say).
                ffclose();
                ffremove(tname);
                safe = false;
                in_place = true;
            }
        }
    }
    if (in_place) {
        status = write_in_place(bp, target, &nline);
    } else if (!safe) {
        status = ffwopen(name, mode);
        if (status == FIO_SUCCESS) {
            mlwrite("[Writing...]");
            status = put_buffer(bp, &nline);
        }
    }
    int cstatus = ffclose();
    crlfflag = FALSE;
    if (status == FIO_SUCCESS) status = cstatus;

    if (status == FIO_SUCCESS) {
        char msg[NSTRING];
        int len = std::snprintf(msg, sizeof msg, "[Wrote %d line%s%s", nline, nline > 1 ? "s" : "", form_note(bp));
        if (safe && ffrename(tname, target) != TRUE) {
            // A long name is cut so that the closing bracket still fits.
            const char kept[] = ", saved as ";
            int room = NSTRING - 2 - len - (int)(sizeof kept - 1);
            len += std::snprintf(msg + len, sizeof msg - (size_t)len, "%s%.*s", kept,
                                 room > 0 ? room : 0, tname);
            status = FIO_KEPT_TEMP;
        } else if (safe) {
            remove_stale_temps(target);
        }
        if (len > NSTRING - 2) len = NSTRING - 2;
        msg[len] = ']';
        msg[len + 1] = '\0';
        mlwrite("%s", msg);
    } else if (safe) {
        ffremove(tname);
        if (status == FIO_ABORTED)
            interrupt_abort();
        else
            say_unchanged();
    }
    keyboard_on();
    if (status == FIO_ABORTED) return ABORT;
    return status == FIO_SUCCESS ? TRUE : FALSE;
}

int filesave(int, int) {
    BUFFER *bp = curbp;
    // Checked here rather than through the command table: auto-save and
    // quick-exit run this directly.
    if (bp->b_mode & MODE_VIEW) return rdonly();
    if (!(bp->b_flag & BUF_CHANGED)) return TRUE;
    if (bp->b_fname[0] == '\0') {
        mlwrite("No file name");
        return FALSE;
    }
    if ((bp->b_flag & BUF_TRUNCATED) && mlyesno("Truncated file..write it out") != TRUE) {
        mlwrite("[Aborted]");
        return FALSE;
    }
    if ((bp->b_flag & BUF_NARROWED) && mlyesno("Narrowed Buffer..write it out") != TRUE) {
        mlwrite("[Aborted]");
        return FALSE;
    }
    if (!changed_on_disk_ok(bp)) return FALSE;
    char name[NFILEN];
    bytecopy(name, bp->b_fname, NFILEN - 1);
    int status = writeout(name, "w");
    if (status == TRUE) {
        bp->b_flag &= ~BUF_CHANGED;
        bp->b_stamp = stamp_of(name);
        upmode();
    }
    return status;
}

int fileread(int, int) {
    char name[NFILEN];
    if (!take_name(gtfilename("Read file"), name)) return FALSE;
    return readin(name, TRUE);
}

int insfile(int, int) {
    char name[NFILEN];
    if (!take_name(gtfilename("Insert file"), name)) return FALSE;
    LINE *before = lback(curwp->w_dotp);
    int status = ifile(name);
    if (yankflag) curwp->w_dotp = lforw(before);
    return status;
}

int filefind(int, int) {
    char name[NFILEN];
    if (!take_name(gtfilename("Find file"), name)) return FALSE;
    return getfile(name, TRUE);
}

int viewfile(int, int) {
    char name[NFILEN];
    if (!take_name(gtfilename("View file"), name)) return FALSE;
    int status = getfile(name, FALSE);
    if (status == TRUE) {
        curwp->w_bufp->b_mode |= MODE_VIEW;
        upmode();
    }
    return status;
}

int filewrite(int, int) {
    char name[NFILEN];
    if (!take_name(gtfilename("Write file: "), name)) return FALSE;
    BUFFER *bp = curbp;
    if (!clexec) {
        // Another file of that name would be lost: ask first. The
        // buffer's own file, by whatever name, is asked about only when
        // another program changed it.
        FileStamp own = stamp_of(bp->b_fname);
        FileStamp there = stamp_of(name);
        bool is_own = bp->b_fname[0] != '\0' &&
                      (std::strcmp(name, bp->b_fname) == 0 ||
                       (own.state == STAMP_PRESENT && there.state == STAMP_PRESENT && own.dev == there.dev &&
                        own.ino == there.ino));
        if (is_own ? !changed_on_disk_ok(bp) : there.state == STAMP_PRESENT && !confirm("File exists, overwrite"))
            return FALSE;
    }
    int status = writeout(name, "w");
    if (status == TRUE) {
        bytecopy(bp->b_fname, name, NFILEN - 1);
        bp->b_flag &= ~BUF_CHANGED;
        bp->b_stamp = stamp_of(name);
        upmode();
    }
    return status;
}

int fileapp(int, int) {
    char name[NFILEN];
    if (!take_name(gtfilename("Append file: "), name)) return FALSE;
    BUFFER *bp = curbp;
    int status = writeout(name, "a");
    if (status == TRUE) {
        bp->b_flag &= ~BUF_CHANGED;
        // Appended to its own file: that change is the buffer's own.
        if (std::strcmp(name, bp->b_fname) == 0) bp->b_stamp = stamp_of(name);
        upmode();
    }
    return status;
}

int filename(int, int) {
    char name[NFILEN];
    int status = mlreply("Name: ", name, NFILEN);
    if (status == ABORT) return status;
    if (status == FALSE)
        curbp->b_fname[0] = '\0';
    else
        bytecopy(curbp->b_fname, name, NFILEN - 1);
    curbp->b_stamp = FileStamp{};  // nothing known of the file under the new name
    upmode();
    curbp->b_mode &= ~MODE_VIEW;
    return TRUE;
}

int showfiles(int, int) {
    char dir[NSTRING];
    int status = mlreply("Directory to show: ", dir, NSTRING);
    if (status == ABORT) return status;
    if (status != TRUE) dir[0] = '\0';

    BUFFER *bp = bfind("File List", TRUE, BUF_INVISIBLE);
    if (bp == nullptr || bclear(bp) != TRUE) {
        mlwrite("Can not display file list");
        return FALSE;
    }
    mlwrite("[Building File List]");
    for (const char *fn = getffile(dir); fn != nullptr; fn = getnfile())
        if (addline(bp, fn) != TRUE) return FALSE;
    wpopup(bp);
    mlerase();
    return TRUE;
}

}  // namespace norvik
