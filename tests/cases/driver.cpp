// Runs one end-to-end case: the editor in a pty on a file, keys typed, and
// the screen, the file and the exit status checked afterwards.
//
// A case is a directory <area>/<name>/ holding
//   keys    the keys, separated by blanks and line ends:
//             ^X^S ^A M-X M-^F  keys in the editor's printed form (control
//                               keys, ^X and meta prefixes, one key each)
//             FNP FND ...       function keys, sent as the terminal sends them
//             "some text"       typed as it stands, blanks included
//             word              any other word is typed as it stands
//           a line starting with "#" is a comment
//   in      (optional) the file edited: copied to the working directory as
//           "in" and named on the command line
//   out     (optional) what "in" must hold once the editor has exited
//   screen  (optional) rows to wait for, one a line: the row number, "|",
//           then the row's text (trailing blanks do not count)
//   status  (optional) the exit status the editor must end with
// With "out" or "status" the keys must end the editor.
//
// Usage: case_driver <case directory>
#include <sys/stat.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "session.h"

using norvik_test::fail;
using norvik_test::path_exists;
using norvik_test::slurp;
using norvik_test::visible;

namespace {

// One step of the key script: bytes to send, or a function key to press.
struct Step {
    std::string bytes;
    int key = 0;
};

int function_key(char c) {
    switch (c) {
    case 'P': return VTERM_KEY_UP;
    case 'N': return VTERM_KEY_DOWN;
    case 'F': return VTERM_KEY_RIGHT;
    case 'B': return VTERM_KEY_LEFT;
    case '<': return VTERM_KEY_HOME;
    case '>': return VTERM_KEY_END;
    case 'Z': return VTERM_KEY_PAGEUP;
    case 'V': return VTERM_KEY_PAGEDOWN;
    case 'C': return VTERM_KEY_INS;
    case 'D': return VTERM_KEY_DEL;
    default: return 0;
    }
}

// A printed key as the bytes a terminal sends; empty when the word is not
// a key name.
std::string key_bytes(const std::string &word) {
    std::string out;
    size_t i = 0;
    if (word.size() > 2 && word.compare(0, 2, "^X") == 0) {
        out += '\x18';
        i = 2;
    }
    if (word.size() > i + 2 && word.compare(i, 2, "M-") == 0) {
        out += '\x1b';
        i += 2;
    }
    if (word.size() == i + 2 && word[i] == '^') {
        out += (char)(word[i + 1] == '?' ? 0x7f : (word[i + 1] & 0x1f));
        return out;
    }
    if (word.size() == i + 1 && i > 0) return out + word[i];
    return "";
}

bool parse_keys(const std::string &text, std::vector<Step> &steps, std::string &error) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] == '#') continue;
        size_t i = 0;
        while (i < line.size()) {
            if (line[i] == ' ' || line[i] == '\t') {
                ++i;
                continue;
            }
            if (line[i] == '"') {
                size_t end = line.find('"', i + 1);
                if (end == std::string::npos) {
                    error = "unterminated quote in: " + line;
                    return false;
                }
                steps.push_back({line.substr(i + 1, end - i - 1), 0});
                i = end + 1;
                continue;
            }
            size_t end = line.find_first_of(" \t", i);
            if (end == std::string::npos) end = line.size();
            std::string word = line.substr(i, end - i);
            i = end;
            if (word.size() == 3 && word.compare(0, 2, "FN") == 0) {
                int key = function_key(word[2]);
                if (key == 0) {
                    error = "no terminal key for " + word;
                    return false;
                }
                steps.push_back({"", key});
                continue;
            }
            std::string bytes = key_bytes(word);
            steps.push_back({bytes.empty() ? word : bytes, 0});
        }
    }
    return true;
}

// The rows of a "screen" file: (row, text).
std::vector<std::pair<int, std::string>> parse_screen(const std::string &text) {
    std::vector<std::pair<int, std::string>> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        size_t bar = line.find('|');
        if (bar == std::string::npos) continue;
        std::string row = line.substr(bar + 1);
        while (!row.empty() && row.back() == ' ') row.pop_back();
        rows.emplace_back(std::stoi(line.substr(0, bar)), row);
    }
    return rows;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::cerr << "usage: case_driver <case directory>\n";
        return 2;
    }
    const std::string dir = argv[1];
    std::vector<Step> steps;
    std::string error;
    if (!path_exists(dir + "/keys")) {
        std::cerr << dir << ": a case needs a file \"keys\"\n";
        return 2;
    }
    if (!parse_keys(slurp(dir + "/keys"), steps, error)) {
        std::cerr << dir << ": " << error << "\n";
        return 2;
    }

    norvik_test::Session s;
    if (path_exists(dir + "/in")) {
        s.write_file("in", slurp(dir + "/in"));
        s.options.args = {"in"};
    }
    if (!s.start()) return fail("the editor did not start", s);
    if (!s.wait_for_text("Norvik")) return fail("no mode line", s);

    for (const Step &st : steps) {
        if (st.key != 0)
            s.press(st.key);
        else
            s.send(st.bytes);
    }

    if (path_exists(dir + "/screen")) {
        auto rows = parse_screen(slurp(dir + "/screen"));
        auto shown = [&] {
            for (const auto &[r, text] : rows)
                if (s.row_latin1(r) != text) return false;
            return true;
        };
        if (!s.wait_until(shown, "the rows of \"screen\"")) {
            std::cerr << "FAILED: the screen differs\n";
            for (const auto &[r, text] : rows)
                if (s.row_latin1(r) != text)
                    std::cerr << "row " << r << " expected: " << text << "\nrow " << r
                              << "      got: " << s.row_latin1(r) << "\n";
            std::cerr << s.dump() << "\n";
            return 1;
        }
    }

    bool check_out = path_exists(dir + "/out");
    bool check_status = path_exists(dir + "/status");
    if (!check_out && !check_status) return 0;

    norvik_test::ExitStatus st = s.wait_exit();
    if (!st.ended) return fail("the editor did not exit", s);
    if (check_status) {
        int want = std::stoi(slurp(dir + "/status"));
        if (st.signal != 0 || st.code != want) {
            std::ostringstream why;
            why << "exit " << st << ", expected status " << want;
            return fail(why.str(), s);
        }
    }
    if (check_out) {
        std::string got = s.file_exists("in") ? s.read_file("in") : "(no file)";
        std::string want = slurp(dir + "/out");
        if (got != want) {
            std::cerr << "FAILED: the file differs\n--- expected\n"
                      << visible(want) << "--- got\n"
                      << visible(got) << "\n";
            return 1;
        }
    }
    return 0;
}
