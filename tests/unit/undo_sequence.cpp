/*
 * Builds editing sessions from a stream of choices and checks that undo and redo lead back to the
 * same states. make_session turns the choices into text, dot, modes and a key script; run_session
 * loads them, types the script, and then sends one large undo and one large redo through the same
 * main loop. All of it works on the editor's global buffer and window, so the editor must be
 * running, and load clears what an earlier session could leave behind.
 */
#include "undo_sequence.h"

#include "command/loop.h"
#include "fake_terminal.h"
#include "text/kill_ring.h"
#include "text/line.h"
#include "text_helpers.h"

using namespace norvik;

namespace undo_test {

namespace {

// Entries are picked by index, so adding or moving one changes the sessions that a given row of
// choices makes. The undo and redo keys are left out, as run_session sends those itself.
const Keys commands[] = {
    {"^M"},  {"^O"},  {"^D"},   {"^H"},   {"^K"},   {"^Y"},  {"^T"},  {"M-D"},  {"M-^H"}, {"M-Q"},
    {"M-U"}, {"M-L"}, {"M-C"},  {"^X^U"}, {"^X^L"}, {"M- "}, {"^W"},  {"M-W"},  {"^X^O"}, {"^J"},
    {"^C"},  {"^I"},  {"^X^T"}, {"M-)"},  {"M-("},  {"^X^D"}, {"^X^E"}, {"M-^W"}, {"^X^X"}, {"^F"},
    {"^B"},  {"^N"},  {"^P"},   {"^A"},   {"^E"},   {"M-<"}, {"M->"}, {"M-F"},  {"M-B"},  {"M-Y"},
};
// The empty string stands last on purpose: a search text is picked from the first five entries,
// and only a replacement may be empty.
const char *const words[] = {"a", "b", "ab", " ", "a b", ""};
// The tab stands last, so typed text, which picks from the first six, leaves it out. There is no
// "|", which would be read as dot on loading.
const char alphabet[] = "ab AB.\t";

void load(const Session &s) {
    // Nothing carries over from an earlier session: a kill ring growing
    // from session to session would grow steps past the history's cap.
    kill_reset();
    // Otherwise the first command could count as following the last one of an earlier session.
    lastflag = thisflag = 0;
    curbp->b_mode &= ~(MODE_WRAP | MODE_OVER);
    std::string marked;
    for (size_t i = 0; i < s.lines.size(); ++i) {
        std::string line = s.lines[i];
        if ((int)i == s.dot_line) line.insert((size_t)s.dot_off, "|");
        marked += line + "\n";
    }
    if (s.dot_line == (int)s.lines.size()) marked += "|";
    norvik_test::load(marked);
    for (int i = 0; i < MARK_COUNT; ++i) curwp->w_markp[i] = nullptr;
    // The session's modes go on only after the text is in, so wrap and overwrite play no part in
    // loading.
    curbp->b_mode |= s.modes;
}

// Lines count from 0 as in Session::dot_line, so dot at the end of the buffer gives the number of
// lines.
std::string dot_text() {
    int n = 0;
    for (LINE *lp = lforw(curbp->b_linep); lp != curwp->w_dotp && lp != curbp->b_linep; lp = lforw(lp))
        ++n;
    return std::to_string(n) + "," + std::to_string(curwp->w_doto);
}

// The lines as one text for a message, cut short when long.
std::string joined(const std::vector<std::string> &lines) {
    std::string s;
    for (const std::string &l : lines) s += l + "\\n";
    return s.size() > 300 ? s.substr(0, 300) + "... (" + std::to_string(lines.size()) + " lines)" : s;
}

}  // namespace

void type_keys(const Keys &k) {
    // Flags left by an earlier run are reset, so that the loop does not end at once or apply an
    // old prefix to the first key.
    eexitflag = FALSE;
    prefix = 0;
    norvik_test::FakeTerminal &t = norvik_test::fake();
    t.input.clear();  // a long fuzz run must not pile them up
    t.input_pos = 0;
    t.keys(k);
    norvik_test::run_editor();
}

// The order of the calls to pick is fixed, so the same choices make the same session again.
Session make_session(const std::function<int(int)> &pick) {
    Session s;
    s.lines.resize((size_t)pick(6));
    for (std::string &l : s.lines)
        for (int k = pick(13); k > 0; --k) l += alphabet[pick(7)];
    // The extra value puts dot at the end of the buffer, where the offset stays 0.
    s.dot_line = pick((int)s.lines.size() + 1);
    if (s.dot_line < (int)s.lines.size()) s.dot_off = pick((int)s.lines[(size_t)s.dot_line].size() + 1);
    int modes = pick(8);
    s.modes = modes == 0 ? MODE_WRAP : modes == 1 ? MODE_OVER : 0;

    // Typing first, so that the first step starts where dot is now.
    s.script = {"x"};
    // Up to nine steps: of ten kinds, two type text, one replaces and seven run a command from the
    // table.
    for (int k = pick(10); k > 0; --k) {
        int kind = pick(10);
        if (kind < 2) {
            std::string text;
            for (int i = 1 + pick(6); i > 0; --i) text += alphabet[pick(6)];
            s.script.push_back(text);
            continue;
        }
        // About a quarter of the steps other than typing get a count from 1 to 3, at times
        // negative.
        if (pick(4) == 0) {
            s.script.push_back("^U");
            if (pick(5) == 0) s.script.push_back("-");
            s.script.push_back(std::string(1, (char)('1' + pick(3))));
        }
        if (kind == 2) {
            bool query = pick(2) == 0;
            // Elements in braces are evaluated left to right, which keeps the two picks in order.
            s.script.insert(s.script.end(), {query ? "M-^R" : "M-R", words[pick(5)], "^[", words[pick(6)], "^["});
            if (query) {
                for (int i = pick(4); i > 0; --i) s.script.push_back(std::string(1, "ynU"[pick(3)]));
                s.script.push_back(pick(2) ? "!" : "^G");
            }
            continue;
        }
        const Keys &c = commands[pick((int)(sizeof commands / sizeof commands[0]))];
        s.script.insert(s.script.end(), c.begin(), c.end());
    }
    return s;
}

std::string run_session(const Session &s) {
    // Lines hold up to 12 characters, so a column of 10 lets filling and wrapping take effect.
    norvik_test::set_variable("$fillcol", "10");
    load(s);
    std::string start_dot = std::to_string(s.dot_line) + "," + std::to_string(s.dot_off);
    type_keys(s.script);
    std::vector<std::string> end = norvik_test::lines_of(curbp);
    bool end_changed = (curbp->b_flag & BUF_CHANGED) != 0;

    // The count of 999 is meant to exceed any history that a script of at most nine steps leaves.
    type_keys({"^U", "9", "9", "9", "^_"});
    std::vector<std::string> back = norvik_test::lines_of(curbp);
    if (back != s.lines) return "undone: " + joined(back) + " instead of " + joined(s.lines);
    if (dot_text() != start_dot) return "undone: dot at " + dot_text() + " instead of " + start_dot;
    // Back at the text as read, the buffer has to count as unchanged again.
    if (curbp->b_flag & BUF_CHANGED) return "undone: still marked changed";

    // Redo is held to the text and the changed flag only; dot is not compared.
    type_keys({"^U", "9", "9", "9", "M-_"});
    std::vector<std::string> again = norvik_test::lines_of(curbp);
    if (again != end) return "redone: " + joined(again) + " instead of " + joined(end);
    if (((curbp->b_flag & BUF_CHANGED) != 0) != end_changed) return "redone: changed flag differs";
    return "";
}

}  // namespace undo_test
