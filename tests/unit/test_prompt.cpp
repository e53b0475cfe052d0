// Prompts on the message line: string editing keys, yes/no answers, name
// completion for commands, buffers and files, and the echo helpers.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "command/bind.h"
#include "command/keys.h"
#include "command/loop.h"
#include "display/message.h"
#include "display/modeline.h"
#include "display/redisplay.h"
#include "edit/motion.h"
#include "fake_terminal.h"
#include "macro/exec.h"
#include "prompt/prompt.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text_helpers.h"

using namespace norvik;
using norvik_test::fake;

namespace {

std::vector<std::string> buffer_lines(const char *bname) { return norvik_test::lines_of(bname); }

// Each test queues keys on the fake terminal before calling the prompt, because the call returns
// only once it has read an answer. It then checks the return value, the caller's buffer and
// lastmesg.
class Prompt : public norvik_test::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        norvik_test::set_variable("$popflag", "FALSE");  // the list goes into a window: no paging key needed
    }
};

// One run of mlreply. The status and the text are checked apart because they vary independently:
// an empty answer gives FALSE after ^M but TRUE after ^K.
struct StringCase {
    std::vector<std::string> keys;
    // Room in bytes, counting the terminating NUL, so 4 keeps "abc" of "abcdef". It must not
    // exceed the 128 bytes of buf in the loop.
    int nbuf;
    int status;
    // What buf holds afterwards, also after an abort: "ab" then ^G returns ABORT and leaves "ab"
    // in place.
    std::string answer;
    std::string shown;  // the message line as recorded: prompt and echo
};

}  // namespace

TEST_F(Prompt, StringEditingKeys) {
    // ^Q stores the next key as text, even an editing key or a function key: FNP becomes the three
    // characters "FNP", of which "FN" fits when nbuf is 3. Rubbing out takes a whole stored byte,
    // so a quoted ^M loses all of "<NL>", and rubbing out an empty answer does nothing. The
    // literal "a\x1b" "b" is split because a hex escape would otherwise take in the following b.
    const StringCase cases[] = {
        {{"abc", "^M"}, 128, TRUE, "abc", "P: abc"},
        {{"^M"}, 128, FALSE, "", "P: "},
        {{"ab", "^H", "c", "^M"}, 128, TRUE, "ac", "P: ac"},
        {{"ab", "^?", "^?", "^?", "d", "^M"}, 128, TRUE, "d", "P: d"},
        {{"ab", "^U", "x", "^M"}, 128, TRUE, "x", "P: x"},
        {{"ab", "^K"}, 128, TRUE, "", "P: ab"},         // an empty answer that counts
        {{"^Q", "^M", "x", "^M"}, 128, TRUE, "\rx", "P: <NL>x"},
        {{"^Q", "^M", "^?", "y", "^M"}, 128, TRUE, "y", "P: y"},
        {{"^Q", "^A", "^Q", "^G", "^M"}, 128, TRUE, "\x01\x07", "P: ^A^G"},
        {{"a", "^Q", "^A", "^H", "^M"}, 128, TRUE, "a", "P: a"},
        {{"^Q", "^?", "^Q", "^H", "^Q", "^U", "^M"}, 128, TRUE, "\x7f\x08\x15", "P: ^?^H^U"},
        {{"\xe9", "^M"}, 128, TRUE, "\xe9", "P: \xe9"},
        {{"ab", "^G"}, 128, ABORT, "ab", "[Aborted]"},
        {{"FNP", "a", "^[", "b", "^M"}, 128, TRUE, "a\x1b" "b", "P: a^[b"},  // function key ignored
        {{"^Q", "FNP", "^M"}, 128, TRUE, "FNP", "P: FNP"},
        {{"abcdef", "^M"}, 4, TRUE, "abc", "P: abc"},
        {{"^Q", "FNP", "^M"}, 3, TRUE, "FN", "P: FN"},
    };
    for (const StringCase &c : cases) {
        start();
        // Left unset on purpose of the check below: the empty answer expected with FALSE depends
        // on mlreply terminating the string itself.
        char buf[128];
        fake().keys(c.keys);
        EXPECT_EQ(mlreply("P: ", buf, c.nbuf), c.status) << ::testing::PrintToString(c.keys);
        EXPECT_EQ(std::string(buf), c.answer) << ::testing::PrintToString(c.keys);
        EXPECT_EQ(std::string(lastmesg), c.shown) << ::testing::PrintToString(c.keys);
    }
}

TEST_F(Prompt, RuboutErasesEveryColumn) {
    char buf[128];
    // The quoted ^M echoes as four columns and the quoted ^B as two; ^H removes only the ^B, and
    // ^G ends the prompt.
    fake().keys({"a", "^Q", "^M", "^Q", "^B", "^H", "^G"});
    EXPECT_EQ(mlreply("P: ", buf, 128), ABORT);
    std::string out = fake().take_output();
    // Rubbing out the two-column ^B sends two rub-out triples.
    EXPECT_NE(out.find("<NL>^B\b \b\b \b"), std::string::npos);
}

TEST_F(Prompt, NoEchoAndNoPrompt) {
    char buf[128];
    norvik_test::set_variable("$disinp", "FALSE");
    // Drops the output sent so far, so that the searches below see this prompt alone.
    fake().take_output();
    fake().keys({"secret", "^M"});
    EXPECT_EQ(mlreply("Key: ", buf, 128), TRUE);
    EXPECT_STREQ(buf, "secret");
    std::string out = fake().take_output();
    EXPECT_NE(out.find("Key: "), std::string::npos);
    EXPECT_EQ(out.find("secret"), std::string::npos);
    norvik_test::set_variable("$disinp", "TRUE");

    // $disinp hides only the typed text, whereas $discmd hides the prompt. The answer is still
    // read in both cases.
    norvik_test::set_variable("$discmd", "FALSE");
    fake().keys({"x", "^M"});
    EXPECT_EQ(mlreply("Hidden: ", buf, 128), TRUE);
    EXPECT_EQ(fake().take_output().find("Hidden"), std::string::npos);
    norvik_test::set_variable("$discmd", "TRUE");
}

TEST_F(Prompt, ArgumentsFromTheCommandLine) {
    // With clexec set, mlreply and getname take their answers from execstr, so no keys are queued
    // for them.
    clexec = TRUE;
    execstr = "forward-character forward-character";
    char buf[8];
    fake().take_output();
    // Eight bytes hold seven characters and the NUL, which is exactly "forward". The whole word is
    // still consumed from execstr, otherwise getname would go on with "-character" instead of the
    // second word.
    EXPECT_EQ(mlreply("Ignored: ", buf, (int)sizeof buf), TRUE);
    EXPECT_STREQ(buf, "forward");  // cut to the caller's room
    EXPECT_EQ(getname(": "), forwchar);
    EXPECT_STREQ(execstr, "");
    EXPECT_EQ(fake().take_output().find("Ignored"), std::string::npos);
    // The yes/no question still reads the keyboard.
    fake().keys({"y"});
    EXPECT_EQ(mlyesno("Sure"), TRUE);

    // A line that has run out of arguments gives empty ones.
    char tok[NSTRING] = "x";
    // tok starts as "x" so that the empty string afterwards shows that macarg wrote to it.
    EXPECT_EQ(macarg(tok), TRUE);
    EXPECT_STREQ(tok, "");
    clexec = FALSE;
}

TEST_F(Prompt, YesNo) {
    // Only a plain y or Y means yes, and only ^G aborts. A y with a Meta, Control, ^X, function or
    // Alt prefix is a different key and counts as no, like any other key in the table.
    struct Case {
        std::vector<std::string> keys;
        int status;
    } cases[] = {
        {{"y"}, TRUE}, {{"Y"}, TRUE}, {{"n"}, FALSE}, {{"N"}, FALSE}, {{"x"}, FALSE},
        {{" "}, FALSE}, {{"^G"}, ABORT}, {{"M-y"}, FALSE}, {{"^Y"}, FALSE}, {{"^Xy"}, FALSE},
        {{"FNy"}, FALSE}, {{"A-y"}, FALSE},
    };
    for (const Case &c : cases) {
        // One key is enough for each question; no ^M follows it.
        fake().keys(c.keys);
        EXPECT_EQ(mlyesno("Really"), c.status) << c.keys[0];
        // This holds for ^G as well: the question stays in lastmesg, where an aborted mlreply
        // leaves "[Aborted]".
        EXPECT_STREQ(lastmesg, "Really [y/n]? ") << c.keys[0];
    }
}

// The list names lines that must appear, not the full contents. The loop adds the opposite check,
// that nothing unrelated is listed.
struct CompleteCase {
    std::vector<std::string> keys;
    const char *answer;  // nullptr: aborted
    std::vector<std::string> list;  // lines that must be in the list; empty: no list
};

TEST_F(Prompt, CommandNames) {
    // Space, tab and escape all complete, and a unique match is accepted without ^M. With several
    // matches the common part is filled in and the matches are listed: "des" grows to "describe-",
    // and "k" then makes it unique. "?" lists without filling in, so "des", "?", "b" gives "desb".
    // ^M returns the text as typed, even "zzz", which matches no command.
    const CompleteCase cases[] = {
        {{"bind-t", " "}, "bind-to-key", {}},
        {{"bind-t", "^I"}, "bind-to-key", {}},
        {{"bind-t", "^["}, "bind-to-key", {}},
        {{"des", " ", "k", " "}, "describe-key", {"describe-bindings", "describe-key"}},
        {{"des", "?", "b", "^M"}, "desb", {"describe-bindings", "describe-key"}},
        {{"zzz", " ", "^M"}, "zzz", {}},
        {{"nop", "^M"}, "nop", {}},
        {{"no", "^G"}, nullptr, {}},
        {{"n", "o", "^?", "^?", "x", "^U", "nop", " "}, "nop", {}},
        {{"FNP", "no", "p", " "}, "nop", {}},
    };
    for (const CompleteCase &c : cases) {
        start();
        // start() begins the editor again for each case, so the setting made in SetUp is repeated
        // here.
        norvik_test::set_variable("$popflag", "FALSE");
        fake().keys(c.keys);
        char *got = complete(": ", nullptr, COMPLETE_COMMAND, NSTRING);
        std::string what = ::testing::PrintToString(c.keys);
        if (c.answer == nullptr) {
            EXPECT_EQ(got, nullptr) << what;
            EXPECT_STREQ(lastmesg, "[Aborted]");
            // An aborted prompt has no answer to compare, and the checks below need a non-null
            // one.
            continue;
        }
        ASSERT_NE(got, nullptr) << what;
        EXPECT_STREQ(got, c.answer) << what;
        std::vector<std::string> list = buffer_lines("[Completion list]");
        if (c.list.empty()) {
            EXPECT_TRUE(list.empty()) << what;
        }
        for (const std::string &want : c.list)
            EXPECT_NE(std::find(list.begin(), list.end(), want), list.end()) << what << " " << want;
        // Both cases that produce a list typed "des", so a line with another beginning would mean
        // the list was not narrowed to the typed text. An empty list passes trivially.
        for (const std::string &line : list) EXPECT_EQ(line.compare(0, 3, "des"), 0) << line;
    }
}

TEST_F(Prompt, QuestionMarkListsEveryCommand) {
    // With nothing typed every command matches. ^G then leaves the prompt, hence the null result.
    fake().keys({"?", "^G"});
    EXPECT_EQ(complete(": ", nullptr, COMPLETE_COMMAND, NSTRING), nullptr);
    std::vector<std::string> list = buffer_lines("[Completion list]");
    // This must stop the test on a mismatch, because the loop indexes list up to numfunc. The loop
    // also fixes the order: the list follows the names table.
    ASSERT_EQ((int)list.size(), numfunc);
    for (int i = 0; i < numfunc; ++i) EXPECT_EQ(list[i], names[i].n_name);
    // The list buffer stays, invisible.
    EXPECT_TRUE(bfind("[Completion list]", FALSE, 0)->b_flag & BUF_INVISIBLE);
    // The prompt is shown again after the list.
    fake().keys({"ne", "?", "^G"});
    fake().take_output();
    complete(": ", nullptr, COMPLETE_COMMAND, NSTRING);
    EXPECT_NE(fake().take_output().find(": ne"), std::string::npos);
}

TEST_F(Prompt, BufferNames) {
    // "al" is shared by alpha and alpine, which agree up to "alp", while "b" leads to beta alone.
    for (const char *name : {"alpha", "alpine", "beta"}) ASSERT_NE(bfind(name, TRUE, 0), nullptr);
    // The default stands in only for an empty answer. "al" with ^M names no buffer and gives null
    // even though the default "beta" exists.
    struct Case {
        std::vector<std::string> keys;
        const char *defval;
        const char *answer;  // nullptr: no buffer
    } cases[] = {
        {{"b", " "}, nullptr, "beta"},
        {{"al", " ", "i", " "}, nullptr, "alpine"},  // "alp", list, then the choice
        {{"al", " ", "^M"}, nullptr, nullptr},        // "alp" is no buffer
        {{"^M"}, "beta", "beta"},                           // the default
        {{"al", "^M"}, "beta", nullptr},
        {{"^M"}, nullptr, nullptr},                         // no answer, no buffer
    };
    for (const Case &c : cases) {
        fake().keys(c.keys);
        // FALSE asks for an existing buffer only, so an unknown name gives null. The calls further
        // down pass TRUE and get a new buffer.
        BUFFER *bp = getcbuf("Use buffer", c.defval, FALSE);
        std::string what = ::testing::PrintToString(c.keys);
        if (c.answer == nullptr) {
            EXPECT_EQ(bp, nullptr) << what;
        } else {
            ASSERT_NE(bp, nullptr) << what;
            EXPECT_STREQ(bp->b_bname, c.answer) << what;
        }
    }
    fake().keys({"^M"});
    getcbuf("Use buffer", "beta", FALSE);
    EXPECT_STREQ(lastmesg, "Use buffer[beta]: ");

    // The answer stops at 31 characters; spaces and controls are not stored.
    fake().keys({std::string(40, 'q'), "^M"});
    BUFFER *made = getcbuf("Use buffer", nullptr, TRUE);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(std::string(made->b_bname), std::string(31, 'q'));
    fake().keys({"x", "^A", "y", "^M"});
    made = getcbuf("Use buffer", nullptr, TRUE);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->b_bname, "xy");

    // The list holds every buffer, invisible ones too, in list order.
    fake().keys({"?", "^G"});
    // The result is of no interest: the prompt is aborted, and its list stays behind in the buffer
    // to be read.
    getcbuf("Use buffer", nullptr, FALSE);
    std::vector<std::string> want;
    // The names are collected by walking the buffer chain and compared unsorted, so the order of
    // the list is checked too.
    for (BUFFER *bp = bheadp; bp != nullptr; bp = bp->b_bufp) want.push_back(bp->b_bname);
    std::vector<std::string> list = buffer_lines("[Completion list]");
    // The list buffer itself may have been made by this very listing.
    want.erase(std::remove(want.begin(), want.end(), "[Completion list]"), want.end());
    list.erase(std::remove(list.begin(), list.end(), "[Completion list]"), list.end());
    EXPECT_EQ(list, want);
}

namespace {

// Adds a temporary directory holding one.txt, two and onion/skin, with HOME pointing at it. The
// names are picked for completion: "t" fits one file, "on" fits a file and a directory, and "oni"
// fits the directory alone.
class FilePrompt : public Prompt {
protected:
    std::string root, saved_home;
    // Tells an unset HOME from an empty one, so that TearDown can unset it again instead of
    // leaving it empty.
    bool had_home = false;
    void SetUp() override {
        Prompt::SetUp();
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/norvik-fprompt-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        // The directory must exist before the loop creates /onion/skin inside it.
        ASSERT_EQ(mkdir((root + "/onion").c_str(), 0755), 0);
        for (const char *f : {"/one.txt", "/two", "/onion/skin"}) {
            int fd = open((root + f).c_str(), O_WRONLY | O_CREAT, 0644);
            ASSERT_GE(fd, 0);
            close(fd);
        }
        // The value is copied before setenv is called, since changing the variable may invalidate
        // the pointer from getenv.
        if (const char *h = std::getenv("HOME")) had_home = true, saved_home = h;
        setenv("HOME", root.c_str(), 1);
    }
    void TearDown() override {
        if (had_home) setenv("HOME", saved_home.c_str(), 1); else unsetenv("HOME");
        unsetenv("NORVIK_TEST_DIR");
        std::string cmd = "rm -rf '" + root + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        Prompt::TearDown();
    }
    // Answers one file prompt with the given keys. A null result becomes "(none)", because a
    // std::string cannot be built from a null pointer.
    std::string ask(const std::vector<std::string> &keys) {
        fake().keys(keys);
        char *got = gtfilename("Find file");
        return got == nullptr ? "(none)" : got;
    }
};

}  // namespace

TEST_F(FilePrompt, CompletionInADirectory) {
    std::string d = root + "/";
    EXPECT_EQ(ask({d + "t", " "}), d + "two");               // unique file: accepted at once
    // "on" is already all that one.txt and onion/ have in common, so the first space only lists
    // them; "e" then leaves one match.
    EXPECT_EQ(ask({d + "on", " ", "e", " "}), d + "one.txt");
    std::vector<std::string> list = buffer_lines("[Completion list]");
    // Directory entries are read in no fixed order, so the list is sorted before it is compared.
    std::sort(list.begin(), list.end());
    EXPECT_EQ(list, (std::vector<std::string>{d + "one.txt", d + "onion/"}));

    // A unique directory completes with "/" and lists its contents.
    EXPECT_EQ(ask({d + "oni", " ", "^M"}), d + "onion/");
    EXPECT_EQ(buffer_lines("[Completion list]").size(), 3u);  // ./ ../ skin
    EXPECT_EQ(ask({d + "onion/s", " "}), d + "onion/skin");

    // No match: a beep, nothing added, and the list comes up empty.
    int beeps = fake().beeps;
    EXPECT_EQ(ask({d + "zz", " ", "^M"}), d + "zz");
    // The count was taken before the call, so this demands exactly one beep for the failed
    // completion.
    EXPECT_EQ(fake().beeps, beeps + 1);
    EXPECT_TRUE(buffer_lines("[Completion list]").empty());
    EXPECT_EQ(ask({"^G"}), "(none)");
    EXPECT_STREQ(lastmesg, "[Aborted]");
}

TEST_F(FilePrompt, DefaultIsTheBuffersFile) {
    // The current buffer has no file name yet, so an empty answer has no default to fall back on.
    EXPECT_EQ(ask({"^M"}), "(none)");
    EXPECT_STREQ(lastmesg, "Find file: ");
    std::snprintf(curbp->b_fname, NFILEN, "%s", "notes.txt");
    EXPECT_EQ(ask({"^M"}), "notes.txt");
    EXPECT_STREQ(lastmesg, "Find file[notes.txt]: ");
    // A default longer than a typed answer may be comes back whole.
    std::string deep = "/tmp/" + std::string(200, 'd') + "/f.txt";
    std::snprintf(curbp->b_fname, NFILEN, "%s", deep.c_str());
    // The path has 5 + 200 + 6 = 211 characters. NFILEN must be at least 212 for this to hold, or
    // snprintf would already have cut the name.
    EXPECT_EQ(ask({"^M"}), deep);
}

TEST_F(FilePrompt, HomeAndVariableExpansion) {
    std::string d = root + "/";
    // Typing "/" is what expands a leading ~ or $NAME, and the message line then shows the
    // expanded text, as the next check confirms.
    EXPECT_EQ(ask({"~", "/", "^M"}), d);
    EXPECT_STREQ(lastmesg, ("Find file: " + d).c_str());
    EXPECT_EQ(ask({"~", "/", "t", " "}), d + "two");
    EXPECT_EQ(ask({"~root", "/", "^M"}), "/root/");
    // An unknown user's directory is guessed beside one's own.
    std::string parent = root.substr(0, root.rfind('/') + 1);
    // parent is root up to its last slash, here "/tmp/", so the expected answer is
    // "/tmp/nosuchuser-norvik/".
    EXPECT_EQ(ask({"~nosuchuser-norvik", "/", "^M"}), parent + "nosuchuser-norvik/");

    setenv("NORVIK_TEST_DIR", (root + "/onion").c_str(), 1);
    EXPECT_EQ(ask({"$NORVIK_TEST_DIR", "/", "s", " "}), d + "onion/skin");
    // An unset variable expands to nothing, which leaves just the slash.
    EXPECT_EQ(ask({"$NORVIK_UNSET_VAR", "/", "^M"}), "/");
    EXPECT_EQ(ask({"$", "/", "^M"}), "$/");  // too short to name a variable

    // A value that would not fit the answer is not cut: beep, no change.
    setenv("NORVIK_TEST_DIR", ("/" + std::string(300, 'v')).c_str(), 1);
    // The "/" that set off the expansion is refused as well, so the answer ends without it.
    EXPECT_EQ(ask({"$NORVIK_TEST_DIR", "/", "^M"}), "$NORVIK_TEST_DIR");
    // (A file answer holds up to NFILEN - 1 characters.)
    setenv("HOME", ("/" + std::string(NFILEN - 2, 'h')).c_str(), 1);  // no room for the "/"
    // HOME has NFILEN - 1 characters here, so adding the slash would need one more than an answer
    // can hold.
    EXPECT_EQ(ask({"~", "/", "^M"}), "~");
    setenv("HOME", ("/" + std::string(NFILEN - 3, 'h')).c_str(), 1);
    // One character less, and HOME with its slash fills the NFILEN - 1 characters exactly.
    EXPECT_EQ(ask({"~", "/", "^M"}), "/" + std::string(NFILEN - 3, 'h') + "/");

    unsetenv("HOME");
    // With no HOME at all the ~ stays as typed, but the slash is accepted.
    EXPECT_EQ(ask({"~", "/", "^M"}), "~/");
}

// Entries too long for an answer are left out of completion and the list.
TEST_F(FilePrompt, LongEntriesAreLeftOut) {
    std::string d = root + "/";
    // Characters left for a name after the directory. fits uses all of them, for a path of NFILEN
    // - 1 characters; too_long has one more.
    int room = NFILEN - 1 - (int)d.size();
    std::string fits = "L" + std::string(room - 1, 'a');
    std::string too_long = "L" + std::string(room, 'b');
    for (const std::string &f : {fits, too_long}) {
        int fd = open((d + f).c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        close(fd);
    }
    // Both names start with "L", so being accepted at once shows that the longer one was not
    // counted as a match.
    EXPECT_EQ(ask({d + "L", " "}), d + fits);
    // Only the overlong name starts with "Lb", so completion adds nothing and ^M returns the typed
    // text.
    EXPECT_EQ(ask({d + "Lb", " ", "^M"}), d + "Lb");
}

TEST_F(Prompt, MlpromptShowsDefaultAndTerminator) {
    // The default appears in brackets and is left out when null or empty. The terminator appears
    // in angle brackets, with ^[ shown as META and ^M as NL. A carriage return inside the default
    // is also spelled <NL>.
    struct Case {
        const char *dflt;
        int iterm;
        const char *shown;
    } cases[] = {
        {"abc", KEY_CTRL | '[', "Search [abc]<META>: "},
        {"", KEY_CTRL | 'M', "Search <NL>: "},
        {nullptr, KEY_CTLX | KEY_CTRL | 'S', "Search <^X^S>: "},
        {"a\rb", KEY_CTRL | '[', "Search [a<NL>b]<META>: "},
    };
    for (const Case &c : cases) {
        int col = mlprompt("Search ", c.dflt, c.iterm);
        EXPECT_STREQ(lastmesg, c.shown);
        // Every expected text is printable ASCII, one column per byte, so its length is also the
        // column where the cursor ends up.
        EXPECT_EQ(col, (int)std::strlen(c.shown)) << c.shown;
        EXPECT_EQ(ttcol, col);
    }
    norvik_test::set_variable("$discmd", "FALSE");
    // With prompts switched off nothing is written and the reported column is 0.
    EXPECT_EQ(mlprompt("Search ", "abc", KEY_CTRL | '['), 0);
    norvik_test::set_variable("$discmd", "TRUE");
}

TEST_F(Prompt, EchoHelpers) {
    // echochar returns the column after the character: a plain or high byte takes one, a control
    // character or DEL takes two as ^X, and a carriage return takes four as <NL>.
    EXPECT_EQ(echochar('a', 5), 6);
    EXPECT_EQ(echochar('\r', 5), 9);
    EXPECT_EQ(echochar(0x01, 5), 7);
    EXPECT_EQ(echochar(0x7F, 5), 7);
    EXPECT_EQ(echochar(0xE9, 5), 6);
    EXPECT_EQ(echostring(nullptr, 3, 64), 3);
    EXPECT_EQ(echostring("abc", 3, 64), 6);
    std::string longtext(100, 'x');
    // From column 10, 54 characters fill columns 10 to 63. The margin at 64 then gets the "$",
    // which makes 65 the next column.
    EXPECT_EQ(echostring(longtext.c_str(), 10, 64), 65);
    // Row 23 is the message line of the 24-row terminal. Columns 60 to 63 still show text, 64 the
    // "$" and 65 is blank.
    EXPECT_EQ(norvik_test::screen_row(23).substr(60, 6), "xxxx$ ");
    // Reaching the margin with the last byte still ends with the "$"; a
    // two-column byte may step over the margin.
    EXPECT_EQ(echostring(std::string(54, 'y').c_str(), 10, 64), 65);
    EXPECT_EQ(norvik_test::screen_row(23).substr(60, 6), "yyyy$ ");
    // 53 characters end at column 63, short of the margin, so no "$" is added.
    EXPECT_EQ(echostring(std::string(53, 'z').c_str(), 10, 64), 63);
    // a and b take columns 61 and 62, and ^A takes 63 and 64. That passes the margin, so the "$"
    // lands in column 65 and 66 is returned.
    EXPECT_EQ(echostring("ab\x01", 61, 64), 66);
    EXPECT_EQ(norvik_test::screen_row(23).substr(61, 6), "ab^A$ ");
}

TEST(Makelit, DoublesPercent) {
    // size counts the terminating NUL, and a doubled percent is never split. "a%b" needs 5 bytes;
    // with 4 the b is dropped. "ab%" with 4 becomes "ab", since only one byte would be left for
    // the pair.
    struct Case {
        const char *in;
        int size;
        const char *out;
    } cases[] = {
        {"50%", 128, "50%%"}, {"plain", 128, "plain"}, {"%%", 128, "%%%%"}, {"", 128, ""},
        {"a%b", 5, "a%%b"}, {"a%b", 4, "a%%"}, {"ab%", 4, "ab"}, {"abcdef", 4, "abc"},
    };
    for (const Case &c : cases) {
        // The input is copied first because in points at a literal, while makelit is given a
        // writable buffer with room for the text to grow.
        char buf[128];
        std::snprintf(buf, sizeof buf, "%s", c.in);
        EXPECT_STREQ(makelit(buf, c.size), c.out) << c.in << " " << c.size;
    }
    char buf[16] = "50%";
    EXPECT_STREQ(makelit(buf), "50%%");
}
