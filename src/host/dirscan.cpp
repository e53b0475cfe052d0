#include "host/dirscan.h"

#include "base/limits.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>

#include <cstring>

namespace norvik {

static DIR *dirptr;
static char path[NFILEN];
static char rbuf[NFILEN];
static int namepos;  // where entry names go in rbuf: just after the directory part

void dirscan_reset() {
    if (dirptr != nullptr) closedir(dirptr);
    dirptr = nullptr;
    path[0] = '\0';
    rbuf[0] = '\0';
    namepos = 0;
}

const char *getffile(const char *fspec) {
    dirscan_reset();
    int len = (int)std::strlen(fspec);
    int cut = 0;
    for (int i = 0; i < len; ++i)
        if (fspec[i] == '/' || fspec[i] == '\\' || fspec[i] == ':') cut = i + 1;
    // A directory part that does not fit cannot be scanned at all.
    if (cut >= NFILEN) return nullptr;
    std::memcpy(path, fspec, (size_t)cut);
    path[cut] = '\0';

    dirptr = opendir(cut == 0 ? "./" : path);
    if (dirptr == nullptr) return nullptr;
    std::memcpy(rbuf, path, (size_t)cut + 1);
    namepos = cut;
    return getnfile();
}

const char *getnfile() {
    if (dirptr == nullptr) return nullptr;
    for (;;) {
        struct dirent *dp = readdir(dirptr);
        if (dp == nullptr) return nullptr;
        int nlen = (int)std::strlen(dp->d_name);
        // A path that does not fit (with the "/" a directory gets) is
        // skipped, never cut into the name of some other file.
        if (namepos + nlen + 1 > NFILEN) continue;
        std::memcpy(rbuf + namepos, dp->d_name, (size_t)nlen + 1);
        struct stat st;
        if (stat(rbuf, &st) != 0) continue;
        if ((st.st_mode & (S_IFDIR | S_IFREG)) == 0) continue;
        if (S_ISDIR(st.st_mode)) {
            if (namepos + nlen + 2 > NFILEN) continue;
            rbuf[namepos + nlen] = '/';
            rbuf[namepos + nlen + 1] = '\0';
        }
        return rbuf;
    }
}

int same_directory(const char *a, const char *b) {
    struct stat sa, sb;
    if (stat(a, &sa) != 0 || stat(b, &sb) != 0) return FALSE;
    if (!S_ISDIR(sa.st_mode) || !S_ISDIR(sb.st_mode)) return FALSE;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino ? TRUE : FALSE;
}

const char *user_home(const char *name) {
    struct passwd *pw = getpwnam(name);
    if (pw == nullptr || pw->pw_dir == nullptr) return nullptr;
    return pw->pw_dir;
}

}  // namespace norvik
