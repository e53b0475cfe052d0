// The command-name and binding tables, the binding commands and their
// listings, and key bindings to macro buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "command/bind.h"
#include "command/buffer_commands.h"
#include "command/keys.h"
#include "command/loop.h"
#include "display/message.h"
#include "display/modeline.h"
#include "fake_terminal.h"
#include "macro/exec.h"
#include "prompt/prompt.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text_helpers.h"

using namespace norvik;
using norvik_test::fake;

namespace {

// One expected binding: a key in printed form, which code_of turns into a key code, and the name
// of the command that key must run.
struct DefaultKey {
    const char *key;
    const char *name;
};

// The 196 command names, in table order.
const char *const all_names[] = {
    "abort-command", "add-global-mode", "add-mode", "append-file", "apropos",
    "backward-character", "begin-macro", "beginning-of-file", "beginning-of-line",
    "bind-to-key", "buffer-position", "case-region-lower", "case-region-upper",
    "case-word-capitalize", "case-word-lower", "case-word-upper", "change-file-name",
    "change-screen-column", "change-screen-row", "change-screen-size", "change-screen-width",
    "clear-and-redraw", "clear-message-line", "copy-region", "count-words", "ctlx-prefix",
    "cycle-ring", "cycle-screens", "delete-blank-lines", "delete-buffer", "delete-global-mode",
    "delete-kill-ring", "delete-mode", "delete-next-character", "delete-next-word",
    "delete-other-windows", "delete-previous-character", "delete-previous-word",
    "delete-screen", "delete-window", "describe-bindings", "describe-functions", "describe-key",
    "describe-variables", "detab-region", "display", "end-macro", "end-of-file", "end-of-line",
    "end-of-word", "entab-region", "exchange-point-and-mark", "execute-buffer",
    "execute-command-line", "execute-file", "execute-macro", "execute-macro-1",
    "execute-macro-10", "execute-macro-11", "execute-macro-12", "execute-macro-13",
    "execute-macro-14", "execute-macro-15", "execute-macro-16", "execute-macro-17",
    "execute-macro-18", "execute-macro-19", "execute-macro-2", "execute-macro-20",
    "execute-macro-21", "execute-macro-22", "execute-macro-23", "execute-macro-24",
    "execute-macro-25", "execute-macro-26", "execute-macro-27", "execute-macro-28",
    "execute-macro-29", "execute-macro-3", "execute-macro-30", "execute-macro-31",
    "execute-macro-32", "execute-macro-33", "execute-macro-34", "execute-macro-35",
    "execute-macro-36", "execute-macro-37", "execute-macro-38", "execute-macro-39",
    "execute-macro-4", "execute-macro-40", "execute-macro-5", "execute-macro-6",
    "execute-macro-7", "execute-macro-8", "execute-macro-9", "execute-named-command",
    "execute-procedure", "execute-program", "exit-vedra", "fill-paragraph", "filter-buffer",
    "find-file", "find-screen", "forward-character", "goto-line", "goto-mark",
    "goto-matching-fence", "grow-window", "handle-tab", "help", "hunt-backward", "hunt-forward",
    "i-shell", "incremental-search", "indent-region", "insert-file", "insert-space",
    "insert-string", "kill-paragraph", "kill-region", "kill-to-end-of-line", "list-buffers",
    "list-screens", "macro-to-key", "meta-prefix", "move-window-down", "move-window-up",
    "name-buffer", "narrow-to-region", "newline", "newline-and-indent", "next-buffer",
    "next-line", "next-page", "next-paragraph", "next-window", "next-word", "nop", "open-line",
    "overwrite-string", "pipe-command", "pop-buffer", "previous-line", "previous-page",
    "previous-paragraph", "previous-window", "previous-word", "print", "query-replace-string",
    "quick-exit", "quote-character", "read-file", "redo", "redraw-display", "remove-mark",
    "rename-screen", "replace-string", "resize-window", "restore-window",
    "reverse-incremental-search", "run", "save-file", "save-window", "scroll-next-down",
    "scroll-next-up", "search-forward", "search-reverse", "select-buffer", "set",
    "set-encryption-key", "set-fill-column", "set-mark", "shell-command", "show-files",
    "shrink-window", "source", "split-current-window", "store-macro", "store-procedure",
    "suspend-vedra", "transpose-characters", "trim-region", "unbind-key", "undent-region",
    "undo", "universal-argument", "unmark-buffer", "update-screen", "view-file", "widen-from-region",
    "wrap-word", "write-file", "write-message", "yank", "yank-pop",
};

// The 182 default bindings as printed key and command, in table order;
// "space" is the space character.
const DefaultKey all_defaults[] = {
    {"^A", "beginning-of-line"}, {"^B", "backward-character"}, {"^C", "insert-space"},
    {"^D", "delete-next-character"}, {"^E", "end-of-line"}, {"^F", "forward-character"},
    {"^G", "abort-command"}, {"^H", "delete-previous-character"}, {"^I", "handle-tab"},
    {"^J", "newline-and-indent"}, {"^K", "kill-to-end-of-line"}, {"^L", "clear-and-redraw"},
    {"^M", "newline"}, {"^N", "next-line"}, {"^O", "open-line"}, {"^P", "previous-line"},
    {"^Q", "quote-character"}, {"^R", "search-reverse"}, {"^S", "search-forward"},
    {"^T", "transpose-characters"}, {"^U", "universal-argument"}, {"^V", "next-page"},
    {"^W", "kill-region"}, {"^X", "ctlx-prefix"}, {"^Y", "yank"}, {"^Z", "previous-page"},
    {"^[", "meta-prefix"}, {"^\\", "search-forward"}, {"^^", "quote-character"},
    {"^_", "undo"},
    {"^X^A", "append-file"}, {"^X^B", "list-buffers"}, {"^X^C", "exit-vedra"},
    {"^X^D", "detab-region"}, {"^X^E", "entab-region"}, {"^X^F", "find-file"},
    {"^X^I", "insert-file"}, {"^X^K", "macro-to-key"}, {"^X^L", "case-region-lower"},
    {"^X^M", "delete-mode"}, {"^X^N", "move-window-down"}, {"^X^O", "delete-blank-lines"},
    {"^X^P", "move-window-up"}, {"^X^R", "read-file"}, {"^X^S", "save-file"},
    {"^X^T", "trim-region"}, {"^X^U", "case-region-upper"}, {"^X^V", "view-file"},
    {"^X^W", "write-file"}, {"^X^X", "exchange-point-and-mark"}, {"^X^Z", "shrink-window"},
    {"^X^\\", "save-file"}, {"^X?", "describe-key"}, {"^X!", "shell-command"},
    {"^X@", "pipe-command"}, {"^X#", "filter-buffer"}, {"^X$", "execute-program"},
    {"^X=", "buffer-position"}, {"^X(", "begin-macro"}, {"^X)", "end-macro"},
    {"^X<", "narrow-to-region"}, {"^X>", "widen-from-region"}, {"^X^", "grow-window"},
    {"^X ", "remove-mark"}, {"^X0", "delete-window"}, {"^X1", "delete-other-windows"},
    {"^X2", "split-current-window"}, {"^XA", "set"}, {"^XB", "select-buffer"},
    {"^XC", "i-shell"}, {"^XD", "suspend-vedra"}, {"^XE", "execute-macro"},
    {"^XF", "set-fill-column"}, {"^XG", "display"}, {"^XK", "delete-buffer"},
    {"^XM", "add-mode"}, {"^XN", "change-file-name"}, {"^XO", "next-window"},
    {"^XP", "previous-window"}, {"^XR", "reverse-incremental-search"},
    {"^XS", "incremental-search"}, {"^XU", "undo"}, {"^XW", "resize-window"}, {"^XX", "next-buffer"},
    {"^XY", "cycle-ring"}, {"^XZ", "grow-window"}, {"M-^C", "count-words"},
    {"M-^E", "execute-procedure"}, {"M-^F", "goto-matching-fence"}, {"M-^G", "goto-mark"},
    {"M-^H", "delete-previous-word"}, {"M-^K", "unbind-key"}, {"M-^L", "redraw-display"},
    {"M-^M", "delete-global-mode"}, {"M-^N", "name-buffer"}, {"M-^R", "query-replace-string"},
    {"M-^S", "execute-file"}, {"M-^V", "scroll-next-down"}, {"M-^W", "kill-paragraph"},
    {"M-^X", "execute-command-line"}, {"M-^Y", "delete-kill-ring"}, {"M-^Z", "scroll-next-up"},
    {"M-^\\", "execute-file"}, {"M- ", "set-mark"}, {"M-?", "help"}, {"M-!", "redraw-display"},
    {"M-)", "indent-region"}, {"M-(", "undent-region"}, {"M-.", "set-mark"},
    {"M->", "end-of-file"}, {"M-<", "beginning-of-file"}, {"M-~", "unmark-buffer"},
    {"M-A", "apropos"}, {"M-B", "previous-word"}, {"M-C", "case-word-capitalize"},
    {"M-D", "delete-next-word"}, {"M-E", "set-encryption-key"}, {"M-F", "next-word"},
    {"M-G", "goto-line"}, {"M-K", "bind-to-key"}, {"M-L", "case-word-lower"},
    {"M-M", "add-global-mode"}, {"M-N", "next-paragraph"}, {"M-P", "previous-paragraph"},
    {"M-Q", "fill-paragraph"}, {"M-R", "replace-string"}, {"M-S", "suspend-vedra"},
    {"M-U", "case-word-upper"}, {"M-V", "previous-page"}, {"M-W", "copy-region"},
    {"M-X", "execute-named-command"}, {"M-Y", "yank-pop"}, {"M-Z", "quick-exit"},
    {"M-_", "redo"},
    {"A-B", "list-screens"}, {"A-C", "cycle-screens"}, {"A-D", "delete-screen"},
    {"A-F", "find-screen"}, {"A-N", "rename-screen"}, {"A-R", "hunt-backward"},
    {"A-S", "hunt-forward"}, {"FN<", "beginning-of-file"}, {"FNP", "previous-line"},
    {"FNZ", "previous-page"}, {"FNB", "backward-character"}, {"FNL", "redraw-display"},
    {"FNF", "forward-character"}, {"FN>", "end-of-file"}, {"FNN", "next-line"},
    {"FNV", "next-page"}, {"FNC", "insert-space"}, {"FND", "delete-next-character"},
    {"FN^B", "previous-word"}, {"FN^F", "next-word"}, {"FN^Z", "previous-paragraph"},
    {"FN^V", "next-paragraph"}, {"FNa", "beginning-of-file"}, {"FNb", "previous-line"},
    {"FNc", "previous-page"}, {"FNd", "backward-character"}, {"FNe", "redraw-display"},
    {"FNf", "forward-character"}, {"FNg", "end-of-file"}, {"FNh", "next-line"},
    {"FNi", "next-page"}, {"FNj", "insert-space"}, {"FNk", "delete-next-character"},
    {"FN^c", "previous-paragraph"}, {"FN^d", "previous-word"}, {"FN^f", "next-word"},
    {"FN^i", "next-paragraph"}, {"S-FN1", "execute-macro-1"}, {"S-FN2", "execute-macro-2"},
    {"S-FN3", "execute-macro-3"}, {"S-FN4", "execute-macro-4"}, {"S-FN5", "execute-macro-5"},
    {"S-FN6", "execute-macro-6"}, {"S-FN7", "execute-macro-7"}, {"S-FN8", "execute-macro-8"},
    {"S-FN9", "execute-macro-9"}, {"S-FN0", "execute-macro-10"},
    {"^?", "delete-previous-character"},
};

// Taken from the array itself, so a new name needs no second edit; NameTable compares this count
// with numfunc.
constexpr int ALL_NAMES = (int)(sizeof all_names / sizeof all_names[0]);
constexpr int ALL_DEFAULTS = (int)(sizeof all_defaults / sizeof all_defaults[0]);

// Turns a printed key such as "^X^F" into its code. stock works on a local copy, which holds at
// most 31 characters.
int code_of(const char *printed) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s", printed);
    return stock(buf);
}

// The reverse of code_of. The result is a string of its own, so it stays valid after the local seq
// is gone.
std::string printed(int code) {
    char seq[NKEYSTR];
    return cmdstr(code, seq);
}

// Searches from the front instead of by halves, so the answer does not depend on the order that
// the tests set out to check. Returns -1 for an unknown name.
int index_of_name(const char *name) {
    for (int i = 0; i < ALL_NAMES; ++i)
        if (std::strcmp(all_names[i], name) == 0) return i;
    return -1;
}

// Compares key codes and not spellings, so the answer does not depend on how a key is written.
// Returns -1 when no default has this code.
int index_of_default(int code) {
    for (int i = 0; i < ALL_DEFAULTS; ++i)
        if (code_of(all_defaults[i].key) == code) return i;
    return -1;
}

// Counts up to the first BIND_NONE entry, so it relies on a table without gaps that ends in such
// an entry. The result is also the index of the slot that the next new binding takes.
int bindings_in_use() {
    int n = 0;
    while (keytab[n].k_type != BIND_NONE) ++n;
    return n;
}

std::vector<std::string> buffer_lines(const char *bname) { return norvik_test::lines_of(bname); }

// Replace the text of bp by lines.
void set_lines(BUFFER *bp, const std::vector<std::string> &lines) {
    // Cleared first, so the buffer holds just the given lines. MacroToKeyRunsTheBuffer swaps a
    // macro's text this way while a key stays bound to the buffer.
    bclear(bp);
    for (const std::string &l : lines) addline(bp, l.c_str());
}

// Fixture for the tests that work on a started editor. Its run() calls a command function
// directly, without the main loop or a key lookup, so a test can call a command whatever key it
// has.
class Bind : public norvik_test::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        norvik_test::set_variable("$popflag", "FALSE");  // list buffers in windows: no paging keys needed
    }
    // Run one command on the scripted keys.
    int run(CommandFn cmd, const std::vector<std::string> &keys) {
        // The keys are queued before the call because the command reads the answers to its prompts
        // while it runs. FALSE and 1 stand for a call without a numeric argument.
        fake().keys(keys);
        return cmd(FALSE, 1);
    }
};

}  // namespace

// The table holds exactly the full set, in the same order (binary search
// depends on it). A command added to the table is added to all_names too.
TEST(NameTable, ExactlyTheFullSetInOrder) {
    // Holds the highest position in all_names reached so far; -1 lets position 0 pass. A repeated
    // or misplaced name gives a position not above it and fails, and last then stays put, so the
    // names after it are still judged against the right place.
    int last = -1;
    for (int i = 0; i < numfunc; ++i) {
        int at = index_of_name(names[i].n_name);
        EXPECT_GE(at, 0) << "unknown command name " << names[i].n_name;
        EXPECT_GT(at, last) << names[i].n_name << " out of order or repeated";
        if (at > last) last = at;
        // The neighbours are compared directly as well, because the check above proves only that
        // the table follows all_names, which could itself be out of order. Equal names fail here
        // too.
        if (i > 0) {
            EXPECT_LT(std::strcmp(names[i - 1].n_name, names[i].n_name), 0);
        }
        EXPECT_NE(names[i].n_func, nullptr) << names[i].n_name;
    }
    // One entry past the last command closes the table, and its function is null. numfunc does not
    // count it.
    EXPECT_STREQ(names[numfunc].n_name, "");
    EXPECT_EQ(names[numfunc].n_func, nullptr);

    // Gathers the names instead of failing at the first one, so a single failure shows them all.
    std::string missing;
    for (const char *name : all_names)
        if (fncmatch(name) == nullptr) missing += std::string(" ") + name;
    EXPECT_EQ(missing, "") << "named but not in the table";
    EXPECT_EQ(numfunc, ALL_NAMES);
}

TEST(NameTable, LookupByName) {
    // Checks both ways into the table: by name through fncmatch, and by index through namval.
    for (int i = 0; i < numfunc; ++i) {
        EXPECT_EQ(fncmatch(names[i].n_name), names[i].n_func) << names[i].n_name;
        EXPECT_STREQ(namval(i), names[i].n_name);
    }
    // The misses include the front part of a name, a name with a blank after it and one with a
    // capital letter. "-" sorts before the first name, and "zzz" and "\xff" sort after the last,
    // so the search is also tried beyond both ends.
    for (const char *miss : {"", "abort", "abort-command ", "Abort-command", "zzz", "\xff", "-"})
        EXPECT_EQ(fncmatch(miss), nullptr) << miss;
}

// The default bindings are a subset of the full default table, in its
// order, each key bound to its command; a command in the name table has
// all of its default keys.
TEST_F(Bind, DefaultTableFollowsTheFullTable) {
    // The first loop shows that nothing is bound beyond the defaults, the second that each default
    // is there, so together they demand the whole table.
    int n = bindings_in_use();
    int last = -1;
    for (int i = 0; i < n; ++i) {
        std::string key = printed(keytab[i].k_code);
        int at = index_of_default(keytab[i].k_code);
        // An ASSERT and not an EXPECT, because at is used as an index below and -1 would read
        // before the array.
        ASSERT_GE(at, 0) << "key " << key << " is not a default key";
        EXPECT_GT(at, last) << "key " << key << " out of order";
        last = at;
        EXPECT_EQ(keytab[i].k_type, BIND_FUNC) << key;
        const char *name = getfname(&keytab[i]);
        ASSERT_NE(name, nullptr) << key << " runs a function that has no name";
        // getfname gives the first of several names of one function.
        EXPECT_EQ(fncmatch(all_defaults[at].name), keytab[i].k_ptr.fp) << key;
    }
    for (const DefaultKey &d : all_defaults) {
        // Checked before the binding, since a null from fncmatch on both sides of a later
        // comparison would say nothing about the key.
        ASSERT_NE(fncmatch(d.name), nullptr) << d.name << " of " << d.key << " is not a command";
        KEYTAB *ktp = getbind(code_of(d.key));
        ASSERT_NE(ktp, nullptr) << d.name << " is missing its key " << d.key;
        EXPECT_EQ(ktp->k_ptr.fp, fncmatch(d.name)) << d.key;
    }
    // These special keys are kept in variables beside the table. 0x155 is the control flag 0x100
    // with 'U' (0x55), so ^U; in the same way 0x147 is ^G, 0x151 is ^Q and 0x15B is ^[. Two keys
    // run quote-character by default, and quotec names ^Q, not ^^.
    EXPECT_EQ(reptc, 0x155);
    EXPECT_EQ(abortc, 0x147);
    EXPECT_EQ(quotec, 0x151);
    EXPECT_EQ(sterm, 0x15B);
    EXPECT_EQ(isterm, 0x15B);
}

// The match may lie anywhere in the source but must be in one piece and exact, so "key" is not
// found in "k-e-y". In "abcabd" the search for "abd" fails at position 0 after two equal letters
// and has to start again to find it at 3. The \xe9 case covers a byte above 0x7F.
TEST(Strinc, Substrings) {
    struct Case {
        const char *source, *sub;
        int found;
    } cases[] = {
        {"describe-key", "key", TRUE}, {"describe-key", "describe-key", TRUE},
        {"describe-key", "", TRUE},    {"", "", FALSE},
        {"", "a", FALSE},              {"key", "keys", FALSE},
        {"k-e-y", "key", FALSE},       {"a\xe9z", "\xe9", TRUE},
        {"abcabd", "abd", TRUE},
    };
    for (const Case &c : cases) EXPECT_EQ(strinc(c.source, c.sub), c.found) << c.source << "/" << c.sub;
}

TEST_F(Bind, UnbindMovesTheLastBindingIntoTheGap) {
    int n = bindings_in_use();
    // Copies and not pointers, because unbindchar overwrites slot 0 and empties the last slot,
    // while the checks below need the old values.
    KEYTAB first = keytab[0];
    KEYTAB last = keytab[n - 1];
    // The entry from slot n - 1 moves into slot 0 and its old slot becomes the new end. A hole
    // left at slot 0 would make bindings_in_use return 0 and hide the other bindings.
    EXPECT_EQ(unbindchar(first.k_code), TRUE);
    EXPECT_EQ(bindings_in_use(), n - 1);
    EXPECT_EQ(keytab[0].k_code, last.k_code);
    EXPECT_EQ(keytab[0].k_ptr.fp, last.k_ptr.fp);
    EXPECT_EQ(keytab[n - 1].k_type, BIND_NONE);
    EXPECT_EQ(getbind(first.k_code), nullptr);
    // A second removal of the same key finds nothing and reports FALSE.
    EXPECT_EQ(unbindchar(first.k_code), FALSE);

    // describe-bindings lists the moved key first under its command.
    ASSERT_EQ(desbind(FALSE, 1), TRUE);
    const char *moved = getfname(&keytab[0]);
    std::vector<std::string> lines = buffer_lines("Binding list");
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].compare(0, std::strlen(moved) + 1, std::string(moved) + " ") != 0) continue;
        EXPECT_EQ(lines[i].substr(25), printed(last.k_code)) << lines[i];
        break;
    }
}

TEST_F(Bind, BindToKeyFromTheKeyboard) {
    // A new key goes into the end slot; a bound key is re-pointed.
    int n = bindings_in_use();
    // The script answers the prompts in turn: the command name, ^M to end it, then the key to
    // bind. "A-Z" is one key here, Alt with Z, and not three characters.
    EXPECT_EQ(run(bindtokey, {"nop", "^M", "A-Z"}), TRUE);
    EXPECT_EQ(bindings_in_use(), n + 1);
    // n was counted before the call, so keytab[n] is the slot that was the end of the table until
    // now.
    EXPECT_EQ(keytab[n].k_code, KEY_ALT | 'Z');
    EXPECT_EQ(keytab[n].k_ptr.fp, nullproc);
    // The message line holds the prompt with the name and the key echoed after it.
    EXPECT_STREQ(lastmesg, ": bind-to-key nop A-Z");

    EXPECT_EQ(run(bindtokey, {"nop", "^M", "^X^C"}), TRUE);
    // ^X^C already had a binding, so its entry changes in place and the count stays at n + 1.
    EXPECT_EQ(bindings_in_use(), n + 1);
    // 0x543 is ^X^C as one code: 0x400 for the ^X prefix, 0x100 for control and 0x43 for 'C'.
    EXPECT_EQ(getbind(0x543)->k_ptr.fp, nullproc);

    // Prefixes are combined for ordinary commands.
    EXPECT_EQ(run(bindtokey, {"nop", "^M", "M-z"}), TRUE);
    // The fake terminal sends M-z as ESC and then the letter. The command joins them into one
    // code, with the letter in upper case.
    EXPECT_EQ(getbind(KEY_META | 'Z')->k_ptr.fp, nullproc);

    // No key follows in the script, because an unknown name ends the command before it asks for
    // one.
    EXPECT_EQ(run(bindtokey, {"no-such", "^M"}), FALSE);
    EXPECT_STREQ(lastmesg, "[No such function]");
    EXPECT_EQ(run(bindtokey, {"no", "^G"}), FALSE);  // aborted name
}

TEST_F(Bind, AbortCommandMovesToItsNewKey) {
    // ^A has a command of its own at the start, so this test covers taking over a used key while
    // the old key of abort-command is given up.
    ASSERT_NE(getbind(KEY_CTRL | 'A'), nullptr);
    EXPECT_EQ(run(bindtokey, {"abort-command", "^M", "^A"}), TRUE);
    // abort-command has one key at a time: abortc must follow the new binding, and ^G must lose
    // its entry. The loop below then finds ctrlg in the table just once.
    EXPECT_EQ(abortc, KEY_CTRL | 'A');
    EXPECT_EQ(getbind(KEY_CTRL | 'G'), nullptr);
    EXPECT_EQ(getbind(KEY_CTRL | 'A')->k_ptr.fp, ctrlg);
    int count = 0;
    for (int i = 0; i < bindings_in_use(); ++i)
        if (keytab[i].k_ptr.fp == ctrlg) ++count;
    EXPECT_EQ(count, 1);

    // ^A now aborts a prompt, and ^G is an ordinary character there.
    char buf[NSTRING];
    fake().keys({"x", "^A"});
    // The third argument is the key that ends the input. ^A comes before any ^M here, so the
    // prompt is aborted although "x" has been typed.
    EXPECT_EQ(getstring(buf, NSTRING, KEY_CTRL | 'M'), ABORT);
    fake().keys({"^G", "^M"});
    EXPECT_EQ(getstring(buf, NSTRING, KEY_CTRL | 'M'), TRUE);
    // ^G arrives as the byte 0x07 and is stored as text; the ^M after it ends the prompt with
    // TRUE.
    EXPECT_STREQ(buf, "\x07");
}

TEST_F(Bind, PrefixKeysAreTakenRaw) {
    // The new meta key is typed as itself, not combined with the next key.
    EXPECT_EQ(run(bindtokey, {"meta-prefix", "^M", "^\\"}), TRUE);
    // sterm and isterm both start as ^[ and must move together with the meta key.
    EXPECT_EQ(sterm, KEY_CTRL | '\\');
    EXPECT_EQ(isterm, KEY_CTRL | '\\');
    EXPECT_EQ(getbind(KEY_CTRL | '\\')->k_ptr.fp, metafn);

    // The repeat key is handled the same way: reptc follows to ^T, which had another command
    // before, and ^U ends up unbound.
    EXPECT_EQ(run(bindtokey, {"universal-argument", "^M", "^T"}), TRUE);
    EXPECT_EQ(reptc, KEY_CTRL | 'T');
    EXPECT_EQ(getbind(KEY_CTRL | 'U'), nullptr);
}

TEST_F(Bind, FullTableRefusesANewKey) {
    int n = bindings_in_use();
    std::vector<std::string> keys;
    // Stops at NBINDS - 1 entries, which leaves the last slot as the BIND_NONE end that
    // bindings_in_use needs to stop at.
    for (int i = n; i < NBINDS - 1; ++i) {
        // Makes a different code for each slot from its index: the low eight bits go in as they
        // are, and bit 8 becomes KEY_FN. Index 200 gives low byte 0xC8 without KEY_FN, and 456,
        // which is 256 + 200, would give the same byte with it.
        int code = KEY_ALT | KEY_SHIFT | (i & 0xFF) | ((i & 0x100) ? KEY_FN : 0);
        // A code that was already bound would put two entries for one key in the table, so the
        // made-up codes are checked first.
        ASSERT_EQ(getbind(code), nullptr);
        keytab[i].k_code = code;
        keytab[i].k_type = BIND_FUNC;
        keytab[i].k_ptr.fp = nullproc;
    }
    ASSERT_EQ(bindings_in_use(), NBINDS - 1);
    EXPECT_EQ(run(bindtokey, {"nop", "^M", "A-a"}), FALSE);
    EXPECT_STREQ(lastmesg, "Binding table FULL!");
    // The refusal must leave no entry behind for the new key.
    EXPECT_EQ(getbind(KEY_ALT | 'a'), nullptr);
    // A key already bound can still be re-pointed.
    EXPECT_EQ(run(bindtokey, {"nop", "^M", "^A"}), TRUE);
    EXPECT_EQ(getbind(KEY_CTRL | 'A')->k_ptr.fp, nullproc);
}

TEST_F(Bind, DescribeAndUnbindKeys) {
    // The cases run in order and build on each other: ^X@ is unbound by the fourth, so the fifth
    // finds it Not Bound. Describing a free key still succeeds, while unbinding one returns FALSE.
    struct Case {
        std::vector<std::string> keys;
        CommandFn cmd;
        int status;
        const char *message;
    } cases[] = {
        {{"^X^C"}, deskey, TRUE, ": describe-key ^X^C exit-vedra"},
        {{"M-A"}, deskey, TRUE, ": describe-key M-A apropos"},
        {{"A-Q"}, deskey, TRUE, ": describe-key A-Q Not Bound"},
        {{"^X@"}, unbindkey, TRUE, ": unbind-key ^X@"},
        {{"^X@"}, deskey, TRUE, ": describe-key ^X@ Not Bound"},
        {{"A-Q"}, unbindkey, FALSE, "[Key not bound]"},
    };
    // ^X@ is not bound by default until pipe-command exists; bind it.
    run(bindtokey, {"nop", "^M", "^X@"});
    for (const Case &c : cases) {
        EXPECT_EQ(run(c.cmd, c.keys), c.status) << c.message;
        EXPECT_STREQ(lastmesg, c.message);
    }
}

TEST_F(Bind, TransbindAndSetkeu) {
    char k1[] = "^X^C", k2[] = "A-Q";
    // transbind maps a printed key to a command name. For a key without a binding it returns the
    // text "ERROR" and not a null pointer.
    EXPECT_STREQ(transbind(k1), "exit-vedra");
    EXPECT_STREQ(transbind(k2), "ERROR");

    // An entry that is not part of keytab, as a hook is. setkeu fills in type and target from a
    // name, and the key code plays no part.
    KEYTAB hook = {0, BIND_NONE, {nullptr}};
    EXPECT_EQ(setkeu(&hook, "nop"), TRUE);
    EXPECT_EQ(hook.k_type, BIND_FUNC);
    EXPECT_EQ(hook.k_ptr.fp, nullproc);
    // A name that is not found must leave the entry alone, so a mistyped name does not cost a hook
    // its working command.
    EXPECT_EQ(setkeu(&hook, "nosuch"), FALSE);
    EXPECT_STREQ(lastmesg, "[No such function]");
    EXPECT_EQ(hook.k_ptr.fp, nullproc);  // unchanged

    BUFFER *mp = bfind("[hookmac]", TRUE, BUF_INVISIBLE);
    ASSERT_NE(mp, nullptr);
    // hookmac is no command, so the name is matched with the buffer that has it in brackets. The
    // type becomes BIND_BUFFER, and k_ptr then holds a buffer and not a function.
    EXPECT_EQ(setkeu(&hook, "hookmac"), TRUE);
    EXPECT_EQ(hook.k_type, BIND_BUFFER);
    EXPECT_EQ(hook.k_ptr.buf, mp);
    EXPECT_STREQ(getfname(&hook), "[hookmac]");

    // Only 29 characters fit between the brackets.
    BUFFER *longp = bfind("[abcdefghijklmnopqrstuvwxyz012]", TRUE, 0);
    ASSERT_NE(longp, nullptr);
    // 35 characters are given and the first 29, the alphabet and 012, are used. In brackets they
    // make the name of longp.
    EXPECT_EQ(setkeu(&hook, "abcdefghijklmnopqrstuvwxyz012345678"), TRUE);
    EXPECT_EQ(hook.k_ptr.buf, longp);

    EXPECT_EQ(setkeu(&hook, ""), TRUE);
    EXPECT_EQ(hook.k_type, BIND_NONE);
    // getfname gives null for an entry without a binding and also for a null pointer, so a result
    // of getbind can be passed to it untested.
    EXPECT_EQ(getfname(&hook), nullptr);
    EXPECT_EQ(getfname(nullptr), nullptr);
}

TEST_F(Bind, GetckeyTakesTheCommandLineArgument) {
    // With clexec set, getckey reads a printed key from execstr and not from the keyboard. Each
    // call takes the next word, so the two calls below see ^X^F and then M-x.
    clexec = TRUE;
    execstr = "^X^F M-x";
    EXPECT_EQ(getckey(FALSE), 0x546);
    // A key named on the line keeps its meta prefix whichever argument getckey is given, and its
    // letter becomes upper case.
    EXPECT_EQ(getckey(TRUE), KEY_META | 'X');
    // clexec is global, so it is switched off again before anything else reads input.
    clexec = FALSE;
    // bind-to-key takes both arguments from the line and echoes nothing.
    fake().take_output();
    EXPECT_EQ(docmd("bind-to-key nop FNq"), TRUE);
    // A function key keeps the case of its letter: 'q' stays small here, while the x of M-x above
    // became 'X'.
    EXPECT_EQ(getbind(KEY_FN | 'q')->k_ptr.fp, nullproc);
    // The output was emptied just before docmd, so an echo of the key could come only from that
    // command.
    EXPECT_EQ(fake().take_output().find("FNq"), std::string::npos);
}

TEST_F(Bind, MacroToKeyRunsTheBuffer) {
    // The script holds no key, because a name without a macro buffer ends the command right after
    // the name.
    EXPECT_EQ(run(macrotokey, {"nomac", "^M"}), FALSE);
    EXPECT_STREQ(lastmesg, "Macro not defined");
    EXPECT_EQ(run(macrotokey, {"^M"}), FALSE);  // empty name
    // Aborting the name returns ABORT here, whereas bind-to-key returns FALSE in the same case.
    EXPECT_EQ(run(macrotokey, {"x", "^G"}), ABORT);

    BUFFER *mp = bfind("[mymac]", TRUE, BUF_INVISIBLE);
    ASSERT_NE(mp, nullptr);
    set_lines(mp, {"forward-character"});
    ASSERT_EQ(linstr("abcdefgh"), TRUE);
    // Dot goes back to column 0, so w_doto counts the steps of forward-character from here on.
    curwp->w_doto = 0;
    // The macro is named without its brackets at the prompt; the command adds them to find
    // [mymac].
    EXPECT_EQ(run(macrotokey, {"mymac", "^M", "^XQ"}), TRUE);
    EXPECT_STREQ(lastmesg, ": macro-to-key mymac ^XQ");
    KEYTAB *ktp = getbind(KEY_CTLX | 'Q');
    ASSERT_NE(ktp, nullptr);
    EXPECT_EQ(ktp->k_type, BIND_BUFFER);
    EXPECT_STREQ(getfname(ktp), "[mymac]");

    // Run n times, stop at the first failure, not at all for n <= 0.
    EXPECT_EQ(execkey(ktp, TRUE, 3), TRUE);
    // Three runs of a macro that moves one character take dot from 0 to 3.
    EXPECT_EQ(curwp->w_doto, 3);
    set_lines(mp, {"forward-character", "no-such-command"});
    EXPECT_EQ(execkey(ktp, TRUE, 3), FALSE);
    // The first run moves dot from 3 to 4 and then fails at its second line. The other two runs do
    // not take place, or dot would stand at 6.
    EXPECT_EQ(curwp->w_doto, 4);
    // The macro still has its failing line, so TRUE together with an unmoved dot shows that a
    // count of 0 or below runs nothing.
    EXPECT_EQ(execkey(ktp, TRUE, 0), TRUE);
    EXPECT_EQ(execkey(ktp, TRUE, -2), TRUE);
    EXPECT_EQ(curwp->w_doto, 4);

    // Rebinding the key to a command re-points the same slot.
    EXPECT_EQ(run(bindtokey, {"nop", "^M", "^XQ"}), TRUE);
    // The type has to change along with the pointer, since k_type tells which member of k_ptr is
    // in use.
    EXPECT_EQ(getbind(KEY_CTLX | 'Q')->k_type, BIND_FUNC);
}

// A key bound to a macro buffer that was deleted must never run whatever
// now lives at that address.
TEST_F(Bind, DeletedMacroBufferIsNotRun) {
    BUFFER *mp = bfind("[gone]", TRUE, BUF_INVISIBLE);
    ASSERT_NE(mp, nullptr);
    ASSERT_EQ(run(macrotokey, {"gone", "^M", "^XQ"}), TRUE);
    // bufhook is a second reference to the buffer, outside keytab, so deleting the buffer has two
    // places to clear.
    ASSERT_EQ(setkeu(&bufhook, "gone"), TRUE);
    ASSERT_EQ(zotbuf(mp), TRUE);

    // Buffers of the same size may reuse the freed memory.
    std::vector<BUFFER *> fresh;
    // Several new buffers make it likelier that one gets the old address. A binding that still
    // held the pointer would then seem to lead to a real buffer.
    for (int i = 0; i < 8; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "[new%d]", i);
        fresh.push_back(bfind(name, TRUE, BUF_INVISIBLE));
    }
    EXPECT_EQ(run(deskey, {"^XQ"}), TRUE);
    EXPECT_STREQ(lastmesg, ": describe-key ^XQ Not Bound");
    // The deletion took the binding and the hook with it.
    EXPECT_EQ(getbind(KEY_CTLX | 'Q'), nullptr);
    EXPECT_EQ(bufhook.k_type, BIND_NONE);
    // Goes through the normal path for a typed key, which must treat ^XQ like a key that was never
    // bound.
    EXPECT_EQ(execute(KEY_CTLX | 'Q', FALSE, 1), FALSE);
    EXPECT_STREQ(lastmesg, "[Key not bound]");

    // A stale pointer that escaped deletion is refused, not followed.
    KEYTAB stale = {KEY_CTLX | 'W', BIND_BUFFER, {nullptr}};
    // Points at the KEYTAB entry itself, which is no buffer. execkey has to refuse it by its
    // address alone, because reading through the pointer would take the entry's bytes for a
    // BUFFER.
    stale.k_ptr.buf = reinterpret_cast<BUFFER *>(&stale);
    EXPECT_EQ(execkey(&stale, FALSE, 1), FALSE);
    EXPECT_STREQ(lastmesg, "Macro not defined");
}

TEST_F(Bind, DescribeBindingsLayout) {
    ASSERT_EQ(desbind(FALSE, 1), TRUE);
    std::vector<std::string> lines = buffer_lines("Binding list");
    ASSERT_FALSE(lines.empty());
    // Gives the index of the first line that begins with start, or -1 when there is none.
    auto find = [&](const std::string &start) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].compare(0, start.size(), start) == 0) return (int)i;
        return -1;
    };
    // Name padded to column 25, then the key; more keys on lines of their own.
    int at = find("beginning-of-file ");
    // Stops the test here on -1, because at is used as an index into lines right below.
    ASSERT_GE(at, 0);
    // The name has 17 characters, so 8 blanks bring the key to column 25.
    EXPECT_EQ(lines[at], "beginning-of-file        M-<");
    // The further keys follow in the order of the binding table, where FN< stands before FNa.
    EXPECT_EQ(lines[at + 1], std::string(25, ' ') + "FN<");
    EXPECT_EQ(lines[at + 2], std::string(25, ' ') + "FNa");
    // A command without a key is listed as its bare name, with no blanks after it.
    EXPECT_EQ(lines[find("describe-bindings")], "describe-bindings");
    EXPECT_EQ(lines[find("bind-to-key")], "bind-to-key              M-K");
    if (fncmatch("reverse-incremental-search") != nullptr) {
        // This name has 26 characters and reaches past column 25, so the key follows with no blank
        // between.
        EXPECT_EQ(lines[find("reverse-incremental-search")], "reverse-incremental-search^XR");
    }
    // One line per name in table order, before the empty line.
    int names_seen = 0;
    // Declared outside the loop because the checks on the buffer part carry on from the empty line
    // where the loop stops.
    size_t i = 0;
    for (; i < lines.size() && !lines[i].empty(); ++i)
        if (lines[i][0] != ' ') {
            std::string name = names[names_seen++].n_name;
            EXPECT_EQ(lines[i].compare(0, name.size(), name), 0) << lines[i] << " for " << name;
            // The key starts at column 25, or right after a longer name.
            size_t keyat = std::max<size_t>(name.size(), 25);
            // A line no longer than its name has no key to check.
            if (lines[i].size() > name.size()) {
                EXPECT_EQ(lines[i].find_first_not_of(' ', name.size()), keyat) << lines[i];
                // From 25 characters on there is no blank to show where the name ends, so the
                // column check cannot fail for such a name. The rest of the line is therefore read
                // as a printed key, and that key must be bound.
                if (name.size() >= 25) {
                    EXPECT_NE(getbind(code_of(lines[i].c_str() + keyat)), nullptr) << lines[i];
                }
            }
        }
    // Commands without keys are listed too, so the count must reach the whole table.
    EXPECT_EQ(names_seen, numfunc);
    // After the empty line, the bracketed buffers.
    ASSERT_LT(i, lines.size());
    for (++i; i < lines.size(); ++i) EXPECT_EQ(lines[i][0], '[') << lines[i];
    // FALSE asks for the buffer that desbind made and not for a new one.
    BUFFER *bp = bfind("Binding list", FALSE, 0);
    EXPECT_TRUE(bp->b_flag & BUF_INVISIBLE);
}

TEST_F(Bind, AproposFiltersCommandsAndMacros) {
    // One of the two macro buffers has "bind" in its name and the other does not, so the listing
    // must show the first and leave out the second.
    ASSERT_NE(bfind("[binder]", TRUE, BUF_INVISIBLE), nullptr);
    ASSERT_NE(bfind("[other]", TRUE, BUF_INVISIBLE), nullptr);
    // Gives [binder] a key, so that the listing also has to show the key of a macro buffer.
    ASSERT_EQ(run(macrotokey, {"binder", "^M", "^XQ"}), TRUE);
    // The text may stand anywhere in a name: it begins bind-to-key, but lies inside
    // describe-bindings and unbind-key.
    EXPECT_EQ(run(apro, {"bind", "^M"}), TRUE);
    std::vector<std::string> want = {
        "bind-to-key              M-K",
        "describe-bindings",
        "unbind-key               M-^K",
        "",
        "[binder]                 ^XQ",
    };
    // The whole listing is compared, so an extra command, a change of order or a lost separator
    // line fails as well.
    EXPECT_EQ(buffer_lines("Binding list"), want);
    // ^G at the prompt ends the command with ABORT.
    EXPECT_EQ(run(apro, {"^G"}), ABORT);
}
