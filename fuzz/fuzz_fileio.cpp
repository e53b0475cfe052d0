// The file layer on arbitrary bytes: the lines it delivers, joined again,
// give back the file, less the carriage returns it strips before a newline.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/message.h"
#include "files/fileio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static std::string path = [] {
        char tmpl[] = "/tmp/norvik-fuzz-XXXXXX";
        int fd = mkstemp(tmpl);
        if (fd >= 0) close(fd);
        return std::string(tmpl);
    }();
    norvik::discmd = norvik::FALSE;  // no terminal here: messages are dropped

    FILE *fp = std::fopen(path.c_str(), "wb");
    if (fp == nullptr) return 0;
    std::fwrite(data, 1, size, fp);
    std::fclose(fp);

    // What the lines must be: split at newlines, trailing CRs dropped,
    // the last line present only when it is not empty.
    std::string expect, line;
    auto end_line = [&] {
        while (!line.empty() && line.back() == '\r') line.pop_back();
        expect += line;
        expect += '\n';
        line.clear();
    };
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n')
            end_line();
        else
            line += (char)data[i];
    }
    while (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) end_line();

    if (norvik::ffropen(path.c_str()) != norvik::FIO_SUCCESS) return 0;
    std::string got;
    int n = 0;
    int status;
    while ((status = norvik::ffgetline(&n)) == norvik::FIO_SUCCESS) {
        got.append(norvik::ffline(), (size_t)n);
        got += '\n';
    }
    norvik::ffclose();
    if (status != norvik::FIO_END || got != expect) std::abort();
    return 0;
}
