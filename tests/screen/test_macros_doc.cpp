// doc/macros.md read as a user would: every example in it runs and leaves
// the text the document shows, and its tables name exactly the variables
// and functions the editor has. The examples are taken from the document
// itself, so the two cannot drift apart.
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "session.h"

using namespace norvik_test;

namespace {

struct Example {
    std::string title;     // the heading above it, for messages
    std::string macro;     // a ```macro block
    std::string expected;  // the ```text block after it: the buffer's text
};

std::string document() { return slurp(std::string(NORVIK_SOURCE_DIR) + "/doc/macros.md"); }

std::vector<Example> examples(const std::string &doc) {
    std::vector<Example> found;
    std::istringstream in(doc);
    std::string line, title, fence, block;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!inside && line.rfind("#", 0) == 0) title = line;
        if (line.rfind("```", 0) != 0) {
            if (inside) block += line + "\n";
            continue;
        }
        if (!inside) {
            inside = true;
            fence = line.substr(3);
            block.clear();
            continue;
        }
        inside = false;
        if (fence == "macro") {
            found.push_back({title, block, ""});
        } else if (fence == "text" && !found.empty() && found.back().expected.empty()) {
            found.back().expected = block;
        }
    }
    return found;
}

// Run a macro file in the editor, which must end it, and give the file
// `result` it leaves (empty when the run failed).
std::string run_macro(const std::string &macro, const std::string &result, const std::string &what) {
    Session s;
    s.write_file("example.cmd", macro);
    s.options.args = {"@example.cmd"};
    if (!s.start()) {
        ADD_FAILURE() << what << ": the editor did not start";
        return "";
    }
    ExitStatus st = s.wait_exit();
    EXPECT_TRUE(st.ended && st.code == 0) << what << ": " << st << "\n" << s.dump();
    return s.read_file(result);
}

// The names of a listing buffer written to a file: the first word of
// every line that starts with `lead`.
std::set<std::string> names_in(const std::string &listing, char lead) {
    std::set<std::string> names;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] == lead) names.insert(line.substr(0, line.find(' ')));
    return names;
}

// The names in the first column of the tables of one section of the
// document (from its heading to the next heading of that level or above):
// | `$name` ... or | `&name args` ...
std::set<std::string> names_documented(const std::string &doc, const std::string &heading, char lead) {
    std::set<std::string> names;
    const std::string level = heading.substr(0, heading.find(' ') + 1);
    std::regex row(std::string("^\\| `\\") + lead + "([a-z]+)[ `]");
    std::istringstream in(doc);
    std::smatch m;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line == heading) {
            inside = true;
        } else if (inside && line.rfind("#", 0) == 0 && line.find(' ') <= level.size() - 1) {
            break;
        }
        if (inside && std::regex_search(line, m, row)) names.insert(lead + m[1].str());
    }
    return names;
}

// The names of `names` that the manual page does not show in bold.
std::string not_in_manual(const std::set<std::string> &names) {
    std::string page = slurp(std::string(NORVIK_SOURCE_DIR) + "/doc/norvik-macros.5");
    std::string out;
    for (const std::string &n : names) {
        bool shown = false;
        for (size_t at = page.find("\\fB" + n); at != std::string::npos && !shown;
             at = page.find("\\fB" + n, at + 1)) {
            char next = page[at + 3 + n.size()];
            shown = next == ' ' || next == '\\';
        }
        if (!shown) out += " " + n;
    }
    return out;
}

std::string missing(const std::set<std::string> &a, const std::set<std::string> &b) {
    std::string out;
    for (const std::string &n : a)
        if (b.count(n) == 0) out += " " + n;
    return out;
}

TEST(MacrosDoc, EveryExampleRunsAndGivesTheTextShown) {
    std::vector<Example> all = examples(document());
    ASSERT_GE(all.size(), 9u) << "the examples were not found in doc/macros.md";
    for (const Example &e : all) {
        ASSERT_FALSE(e.expected.empty()) << e.title << ": an example without the text it gives";
        // What the example leaves in the current buffer goes to "out".
        std::string out = run_macro(e.macro + "write-file out\n0 exit-vedra\n", "out", e.title);
        EXPECT_EQ(visible(out), visible(e.expected)) << e.title << "\n" << e.macro;
    }
}

TEST(MacrosDoc, TablesNameEveryVariableAndFunction) {
    std::string listing = run_macro(
        "set $popflag FALSE\ndescribe-variables\nselect-buffer \"Variable list\"\nwrite-file list\n"
        "describe-functions\nselect-buffer \"Function list\"\nappend-file list\n0 exit-vedra\n",
        "list", "the listings");
    std::string doc = document();
    std::set<std::string> variables = names_in(listing, '$');
    std::set<std::string> functions = names_in(listing, '&');
    ASSERT_GE(variables.size(), 85u) << listing;
    ASSERT_GE(functions.size(), 46u) << listing;
    std::set<std::string> doc_variables = names_documented(doc, "### Built-in variables", '$');
    std::set<std::string> doc_functions = names_documented(doc, "## Functions", '&');
    EXPECT_EQ(missing(variables, doc_variables), "") << "variables not in doc/macros.md";
    EXPECT_EQ(missing(doc_variables, variables), "") << "variables the editor does not have";
    EXPECT_EQ(missing(functions, doc_functions), "") << "functions not in doc/macros.md";
    EXPECT_EQ(missing(doc_functions, functions), "") << "functions the editor does not have";
    // The manual page is made from the document (scripts/macros_man.py).
    EXPECT_EQ(not_in_manual(variables), "") << "variables not in doc/norvik-macros.5";
    EXPECT_EQ(not_in_manual(functions), "") << "functions not in doc/norvik-macros.5";
}

// The sample startup file beside the build's binary, as installed with the
// help file, runs without a fault and does what its comments say.
TEST(MacrosDoc, SampleStartupFileRuns) {
    std::string binary = norvik_binary();
    std::string sample = slurp(binary.substr(0, binary.rfind('/')) + "/share/norvik/sample.vedrarc");
    ASSERT_NE(sample, "") << "no sample.vedrarc beside " << binary;
    EXPECT_EQ(sample, slurp(std::string(NORVIK_SOURCE_DIR) + "/data/sample.vedrarc"));
    Session s;
    s.write_file(s.home() + "/.vedrarc", sample);
    s.write_file("prog.c", "int x;\n");
    s.options.args = {"prog.c"};
    ASSERT_TRUE(s.start());
    // The read hook gave the C file CMODE.
    ASSERT_TRUE(s.wait_for_text(22, "(CMODE)")) << s.dump();
    EXPECT_EQ(s.find_row("Macro"), -1) << s.dump();
    s.send("\x18T");  // ^XT: the procedure bound by the sample
    ASSERT_TRUE(s.wait_for_text(0, "; Date: ")) << s.dump();
    EXPECT_EQ(s.row(1), "int x;");
    s.send("\x18\x03y");
    EXPECT_TRUE(s.wait_exit().ended);
}

}  // namespace
