// The file write path and the lock files, on arbitrary bytes.
//
// First byte even: lines (the rest of the input after two bytes, split at
// newlines; the bytes of a short line repeated as often as the second
// byte says, so lines cross the 64 KB output block) are written through
// the file layer with the terminator and cipher the third byte chooses,
// then read back: the file holds exactly the
// lines and terminators (enciphered: the cipher of them), and reading it
// with the same settings gives the lines back.
//
// First byte odd: the rest is planted as the lock file of a file; taking
// the lock either replaces a stale one (and the lock file then holds this
// process) or names the holder from the file's first lines, cut and
// trimmed, and leaves the file alone.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/limits.h"
#include "display/message.h"
#include "files/crypt.h"
#include "files/fileio.h"
#include "files/lock.h"

namespace {

using namespace norvik;

std::string dir;

std::string slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void check_write(const uint8_t *data, size_t size) {
    if (size < 2) return;
    int repeat = 1 + data[0] * 300;  // up to about 76000 copies of a byte
    const char *terms[] = {"", "\r\n", "\n\r", "END"};
    int t = data[1] & 3;
    bool enciphered = (data[1] & 4) != 0;
    data += 2;
    size -= 2;

    std::vector<std::string> lines;
    std::string cur;
    for (size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == '\n') {
            std::string line;
            for (char c : cur) line.append((size_t)(cur.size() < 4 ? repeat : 1), c);
            lines.push_back(line);
            cur.clear();
        } else {
            cur += (char)data[i];
        }
    }

    std::string path = dir + "/out";
    std::snprintf(lterm, sizeof lterm, "%s", terms[t]);
    crlfflag = FALSE;
    cryptflag = enciphered ? TRUE : FALSE;
    crypt(nullptr, CRYPT_RESET);
    if (ffwopen(path.c_str(), "w") != FIO_SUCCESS) std::abort();
    for (const std::string &l : lines)
        if (ffputline(l.data(), (int)l.size()) != FIO_SUCCESS) std::abort();
    if (ffclose() != FIO_SUCCESS) std::abort();

    // What the file must hold.
    std::string expect;
    crypt(nullptr, CRYPT_RESET);
    std::string term = terms[t][0] != '\0' ? terms[t] : "\n";
    for (const std::string &l : lines) {
        std::string copy = l;
        if (enciphered && !copy.empty()) crypt(copy.data(), (int)copy.size());
        expect += copy;
        expect += term;
    }
    if (slurp(path) != expect) std::abort();

    // Read back: the reader splits at newlines and drops the carriage
    // returns before them, so only the newline terminator gives the lines
    // back as they were (when they hold no newline or trailing CR).
    if (t != 0) return;
    crypt(nullptr, CRYPT_RESET);
    cryptflag = enciphered ? TRUE : FALSE;
    if (ffropen(path.c_str()) != FIO_SUCCESS) std::abort();
    size_t i = 0;
    int n = 0;
    int status;
    while ((status = ffgetline(&n)) == FIO_SUCCESS) {
        std::string want = i < lines.size() ? lines[i] : "";
        while (!want.empty() && want.back() == '\r') want.pop_back();
        if (std::string(ffline(), (size_t)n) != want) std::abort();
        ++i;
    }
    ffclose();
    cryptflag = FALSE;
    if (status != FIO_END || i != lines.size()) std::abort();
}

std::string field(const std::vector<std::string> &lines, size_t i) {
    std::string f = i < lines.size() ? lines[i] : "";
    if (f.size() > (size_t)NSTRING - 1) f.resize((size_t)NSTRING - 1);
    while (!f.empty() && std::strchr("\r\n \t", f.back()) != nullptr) f.pop_back();
    return f.substr(0, f.find('\0'));  // held as a C string
}

void check_lock(const uint8_t *data, size_t size) {
    std::string content((const char *)data, size);
    std::string lockdir = dir + "/_xlk";
    mkdir(lockdir.c_str(), 0777);
    std::string lockfile = lockdir + "/f";
    {
        std::ofstream out(lockfile, std::ios::binary);
        out << content;
    }
    std::vector<std::string> lines;
    std::string cur;
    for (char c : content) {
        if (c == '\n') {
            lines.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    lines.push_back(cur);

    std::string name = dir + "/f";
    const char *held = dolock(name.c_str());
    if (held == nullptr) {
        // Taken: the stale lock was replaced by this process's.
        std::string now = slurp(lockfile);
        if (now.rfind(std::to_string(getpid()) + "\n", 0) != 0) std::abort();
        undolock(name.c_str());
    } else {
        std::string want = field(lines, 1) + "@" + field(lines, 2) + " at " + field(lines, 3);
        std::string got = held;
        if (want.rfind(got, 0) != 0 && got.rfind("Can not", 0) != 0) std::abort();
        if (got.find('\n') != std::string::npos) std::abort();
        if (got.rfind("Can not", 0) != 0 && slurp(lockfile) != content) std::abort();
        unlink(lockfile.c_str());
    }
    rmdir(lockdir.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool ready = [] {
        char tmpl[] = "/tmp/norvik-fuzz-write-XXXXXX";
        if (mkdtemp(tmpl) == nullptr) std::abort();
        dir = tmpl;
        discmd = FALSE;  // no terminal: messages are dropped
        return true;
    }();
    (void)ready;
    if (size == 0 || size > 2000) return 0;
    if (data[0] & 1)
        check_lock(data + 1, size - 1);
    else
        check_write(data + 1, size - 1);
    return 0;
}
