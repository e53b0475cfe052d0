// Runs one script case: the editor in a pty on a macro file that writes its
// results to the file "out" and exits; "out" is compared with "expected".
//
// A case is a directory holding
//   script.cmd   the macro, run as "norvik @script.cmd"
//   expected     what "out" must hold afterwards
//   args         (optional) the command line instead, words split at blanks
//   pause        (optional) the run reports a macro error, so the editor
//                waits for a key once before it goes on; without this file
//                such a wait is a failure
//   home/        (optional) files for the home directory
// Every other file is copied into the working directory.
//
// Usage: script_runner <case directory>
#include <dirent.h>
#include <sys/stat.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "session.h"

using norvik_test::fail;
using norvik_test::path_exists;
using norvik_test::slurp;
using norvik_test::visible;

namespace {

bool is_dir(const std::string &p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> entries(const std::string &dir) {
    std::vector<std::string> names;
    DIR *d = opendir(dir.c_str());
    if (d == nullptr) return names;
    while (dirent *e = readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
    return names;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::cerr << "usage: script_runner <case directory>\n";
        return 2;
    }
    const std::string dir = argv[1];
    if (!path_exists(dir + "/expected")) {
        std::cerr << dir << ": a case needs a file \"expected\"\n";
        return 2;
    }

    norvik_test::Session s;
    s.options.args = {"@script.cmd"};
    if (path_exists(dir + "/args")) {
        std::istringstream words(slurp(dir + "/args"));
        s.options.args.clear();
        for (std::string w; words >> w;) s.options.args.push_back(w);
    }
    for (const std::string &name : entries(dir)) {
        if (name == "expected" || name == "args" || name == "pause") continue;
        if (name == "home" && is_dir(dir + "/home")) {
            for (const std::string &h : entries(dir + "/home"))
                s.write_file(s.home() + "/" + h, slurp(dir + "/home/" + h));
            continue;
        }
        s.write_file(name, slurp(dir + "/" + name));
    }

    if (!s.start()) return fail("the editor did not start", s);
    const std::string pause_text = "--- Press any key to Continue ---";
    bool paused = false;
    auto over = [&] { return !s.running() || s.find_row(pause_text) >= 0; };
    if (!s.wait_until(over, "the end of the script")) return fail("the script did not end", s);
    if (s.running()) {
        paused = true;
        if (!path_exists(dir + "/pause")) return fail("a macro error was reported", s);
        s.send(" ");
    }
    if (path_exists(dir + "/pause") && !paused) return fail("no macro error was reported", s);
    norvik_test::ExitStatus st = s.wait_exit();
    if (!st.ended) return fail("the editor did not exit", s);
    if (st.code != 0) {
        std::ostringstream why;
        why << "exit status " << st.code;
        return fail(why.str(), s);
    }

    if (!s.file_exists("out")) return fail("no file \"out\" was written", s);
    std::string got = s.read_file("out");
    std::string want = slurp(dir + "/expected");
    if (got != want) {
        std::cerr << "FAILED: out differs\n--- expected\n" << visible(want) << "--- got\n" << visible(got);
        return 1;
    }
    return 0;
}
