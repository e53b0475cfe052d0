/*
 * Prepares and runs shell commands: temporary files are created empty and later removed by name,
 * redirections are appended to a typed line, and the finished line runs in a child process. The
 * parent polls that child instead of blocking, so between short waits it can notice the abort key
 * and draw progress. A failed make_temp or build_command leaves its output empty, and drop_temp
 * takes an empty name as nothing to do.
 */
#include "host/shell.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "base/interrupt.h"
#include "base/message.h"

namespace norvik {

bool make_temp(const char *stem, char *name) {
    const char *dirs[] = {std::getenv("TMPDIR"), "/tmp"};
    for (const char *dir : dirs) {
        if (dir == nullptr || dir[0] == '\0') continue;
        int dlen = (int)std::strlen(dir);
        while (dlen > 1 && dir[dlen - 1] == '/') --dlen;
        int len = std::snprintf(name, NFILEN, "%.*s/%sXXXXXX", dlen, dir, stem);
        if (len < 0 || len >= NFILEN) continue;
        int fd = mkstemp(name);
        if (fd >= 0) {
            close(fd);
            return true;
        }
    }
    name[0] = '\0';
    return false;
}

void drop_temp(const char *name) {
    if (name[0] != '\0') unlink(name);
}

bool build_command(char *out, const char *line, const char *op1, const char *file1, const char *op2,
                   const char *file2) {
    int len = 0;
    auto put = [&](char c) {
        if (len >= NCMDLINE - 1) return false;
        out[len++] = c;
        return true;
    };
    auto put_text = [&](const char *s) {
        for (; *s != '\0'; ++s)
            if (!put(*s)) return false;
        return true;
    };
    auto put_quoted = [&](const char *s) {
        if (!put('\'')) return false;
        for (; *s != '\0'; ++s) {
            // Inside single quotes nothing can be escaped, so a quote closes the string, adds an
            // escaped quote and reopens it: a'b becomes 'a'\''b'.
            if (*s == '\'' ? !put_text("'\\''") : !put(*s)) return false;
        }
        return put('\'');
    };
    bool ok = put_text(line) && put_text(op1) && put_quoted(file1);
    if (ok && op2 != nullptr) ok = put_text(op2) && put_quoted(file2);
    out[ok ? len : 0] = '\0';
    if (!ok) mlwrite("%%Command line too long");
    return ok;
}

namespace {

// Wait for pid up to ms milliseconds; true when it ended (status set).
bool reaped(pid_t pid, int *status, int ms) {
    for (int waited = 0;; waited += 10) {
        pid_t r = waitpid(pid, status, WNOHANG);
        if (r == pid) return true;
        // With no child left to wait for, the wait counts as over; status -1 then makes
        // run_watched return FALSE instead of polling forever.
        if (r < 0 && errno != EINTR) {
            *status = -1;
            return true;
        }
        if (waited >= ms) return false;
        poll(nullptr, 0, 10);
    }
}

}  // namespace

int run_watched(const char *cmd) {
    pid_t pid = fork();
    if (pid < 0) return FALSE;
    if (pid == 0) {
        setpgid(0, 0);
        execl("/bin/sh", "sh", "-c", cmd, static_cast<char *>(nullptr));
        // _exit skips the exit handlers and stdio buffers copied from the editor by fork, which
        // exit would run and flush a second time.
        _exit(127);
    }
    setpgid(pid, pid);  // also here, so the group exists before any kill
    Progress progress("Running the command", 1);
    long long start = work_clock();
    int status = 0;
    while (!reaped(pid, &status, 50)) {
        if (interrupt_hooks.take_abort_key != nullptr && interrupt_hooks.take_abort_key()) {
            // A negative pid signals the whole group, so programs the shell started are reached
            // too. SIGKILL follows when the shell has not ended after about a second.
            kill(-pid, SIGTERM);
            if (!reaped(pid, &status, 1000)) {
                kill(-pid, SIGKILL);
                reaped(pid, &status, 5000);
            }
            progress.finish();
            return ABORT;
        }
        if (progress.due()) progress.show((work_clock() - start) / 1000000000, 0, "s");
    }
    progress.finish();
    return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? TRUE : FALSE;
}

}  // namespace norvik
