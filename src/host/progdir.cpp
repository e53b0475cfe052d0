/*
 * Locates the running binary through /proc/self/exe on the first request and derives two data
 * paths from it; later requests read the stored table.
 */
#include "host/progdir.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

namespace norvik {

namespace {

char dirs[2][PATH_MAX];
bool known = false;

void find_dirs() {
    known = true;
    char exe[PATH_MAX];
    // readlink writes no terminator, so one byte is held back for it.
    ssize_t len = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (len <= 0) return;
    exe[len] = '\0';
    char *slash = std::strrchr(exe, '/');
    if (slash == nullptr) return;
    *slash = '\0';
    int a = std::snprintf(dirs[0], sizeof dirs[0], "%s/share/norvik/", exe);
    if (a < 0 || a >= (int)sizeof dirs[0]) dirs[0][0] = '\0';
    // The prefix is the binary's directory less its last part ("bin").
    slash = std::strrchr(exe, '/');
    if (slash == nullptr) return;
    *slash = '\0';
    // For /opt/x/bin/ed the first entry is /opt/x/bin/share/norvik/ and this one
    // /opt/x/share/norvik/.
    int b = std::snprintf(dirs[1], sizeof dirs[1], "%s/share/norvik/", exe);
    if (b < 0 || b >= (int)sizeof dirs[1]) dirs[1][0] = '\0';
}

}  // namespace

const char *program_data_dir(int i) {
    if (!known) find_dirs();
    if (i < 0 || i > 1 || dirs[i][0] == '\0') return nullptr;
    return dirs[i];
}

}  // namespace norvik
