// Name prompts with completion from the command names, the buffer list or
// a directory, and the "[Completion list]" pop-up of the candidates.
#include "prompt/prompt.h"

#include "base/message.h"
#include "base/strings.h"
#include "command/keys.h"
#include "command/loop.h"
#include "display/redisplay.h"
#include "display/window.h"
#include "host/dirscan.h"
#include "macro/exec.h"
#include "terminal/term.h"
#include "text/buffer.h"
#include "text/line.h"

#include <cstdlib>
#include <cstring>

namespace norvik {

namespace {

// Valid until the next completing prompt. Typing stops at 127 characters,
// but a default file name is handed back whole: cut, it would name
// another file.
char answer[NFILEN];
int cpos;              // answer length
int limit;             // most characters the answer may hold

// The candidates of one kind, in their own order. The file kind needs the
// typed text to know which directory to scan.
class Candidates {
public:
    Candidates(int type, const char *typed) : type_(type), typed_(typed) {}

    const char *next() {
        switch (type_) {
        case COMPLETE_COMMAND:
            if (index_ >= numfunc) return nullptr;
            return namval(index_++);
        case COMPLETE_BUFFER:
            bp_ = started_ ? (bp_ != nullptr ? bp_->b_bufp : nullptr) : bheadp;
            started_ = true;
            return bp_ != nullptr ? bp_->b_bname : nullptr;
        default:
            for (;;) {
                const char *name = started_ ? getnfile() : getffile(typed_);
                started_ = true;
                // A name longer than an answer can hold could never be
                // typed whole: leave it out rather than offer a cut one.
                if (name == nullptr || (int)std::strlen(name) <= limit) return name;
            }
        }
    }

private:
    int type_;
    const char *typed_;
    int index_ = 0;
    BUFFER *bp_ = nullptr;
    bool started_ = false;
};

bool starts_with(const char *name, const char *prefix, int n) {
    return std::strncmp(name, prefix, (size_t)n) == 0;
}

void echo(int c) { echo_answer_byte((unsigned char)c); }

void append(int c) {
    answer[cpos++] = (char)c;
    answer[cpos] = '\0';
    echo(c);
}

void drop_last() {
    cpos = rubout_answer_char(answer, cpos);
    answer[cpos] = '\0';
}

void drop_all() {
    while (cpos > 0) drop_last();
}

// What completing the answer came to.
enum Outcome { WHOLE, PARTIAL, NO_MATCH };

// Command and buffer names: extend the answer while every candidate agrees
// on the next character. WHOLE when the answer is then a whole name that
// no other candidate extends.
Outcome complete_name(int type) {
    if (cpos == 0) return PARTIAL;
    bool added = false;
    for (;;) {
        Candidates cands(type, answer);
        const char *first = nullptr;
        int c = 0;
        bool ambiguous = false;
        for (const char *name = cands.next(); name != nullptr; name = cands.next()) {
            if (!starts_with(name, answer, cpos)) continue;
            if (first == nullptr) {
                first = name;
                c = (unsigned char)name[cpos];
            } else if ((unsigned char)name[cpos] != c) {
                ambiguous = true;
                break;
            }
        }
        if (first == nullptr) {
            if (added) return PARTIAL;
            term.t_beep();
            return NO_MATCH;
        }
        if (ambiguous) return PARTIAL;
        if (c == '\0') return WHOLE;
        if (cpos >= limit) return PARTIAL;
        append(c);
        term.t_flush();
        added = true;
    }
}

// File names: extend the answer by what all matching entries share. A
// single regular file is complete; a single directory is not, so its
// contents are listed next.
Outcome complete_file() {
    if (cpos == 0) return PARTIAL;
    char common[NFILEN];
    int clen = 0;
    int matches = 0;
    Candidates cands(COMPLETE_FILE, answer);
    for (const char *name = cands.next(); name != nullptr; name = cands.next()) {
        if (!starts_with(name, answer, cpos)) continue;
        if (matches++ == 0) {
            clen = (int)std::strlen(name);
            std::memcpy(common, name, (size_t)clen + 1);
        } else {
            int i = cpos;
            while (i < clen && common[i] == name[i]) ++i;
            clen = i;
            common[clen] = '\0';
        }
    }
    if (matches == 0) {
        term.t_beep();
        return NO_MATCH;
    }
    for (int i = cpos; i < clen && cpos < limit; ++i) append((unsigned char)common[i]);
    term.t_flush();
    return matches == 1 && cpos == clen && answer[cpos - 1] != '/' ? WHOLE : PARTIAL;
}

void show_prompt(const char *prompt, const char *defval, int type, bool with_answer) {
    if (prompt == nullptr) return;
    const char *typed = with_answer ? answer : "";
    if (type == COMPLETE_COMMAND)
        mlwrite("%s%s", prompt, typed);
    else if (defval != nullptr)
        mlwrite("%s[%s]: %s", prompt, defval, typed);
    else
        mlwrite("%s: %s", prompt, typed);
}

// The candidates that start with the answer, one a line, popped up.
// FALSE when the list buffer cannot be had.
int show_candidates(int type) {
    BUFFER *bp = bfind("[Completion list]", TRUE, BUF_INVISIBLE);
    if (bp == nullptr || bclear(bp) == FALSE) return FALSE;
    char typed[NSTRING];
    bytecopy(typed, answer, NSTRING - 1);
    Candidates cands(type, typed);
    for (const char *name = cands.next(); name != nullptr; name = cands.next()) {
        if (!starts_with(name, typed, cpos)) continue;
        if (addline(bp, name) != TRUE) break;
    }
    wpopup(bp);
    update(TRUE);
    return TRUE;
}

// Replace the answer by text (echoed), keeping room for a final "/". Text
// that does not fit is refused: cutting it would name another directory.
bool replace_answer(const char *text) {
    int len = (int)std::strlen(text);
    if (len + 1 > limit) return false;
    drop_all();
    for (int i = 0; i < len; ++i) append((unsigned char)text[i]);
    return true;
}

// "~", "~user" or "$VAR" at the start of a file answer, when "/" is typed.
void expand_file_answer() {
    const char *home = std::getenv("HOME");
    char expanded[NFILEN];
    expanded[0] = '\0';
    bool fits = true;
    if (answer[0] == '~') {
        const char *user = answer + 1;
        const char *dir = user[0] != '\0' ? user_home(user) : nullptr;
        if (dir != nullptr) {
            fits = (int)std::strlen(dir) < NFILEN;
            bytecopy(expanded, dir, NFILEN - 1);
        } else {
            // An unknown user: guess the directory beside one's own.
            fits = (int)std::strlen(home) < NFILEN;
            bytecopy(expanded, home, NFILEN - 1);
            if (user[0] != '\0') {
                char *slash = std::strrchr(expanded, '/');
                int keep = slash != nullptr ? (int)(slash - expanded) + 1 : 0;
                int ulen = (int)std::strlen(user);
                if (keep + ulen < NFILEN) {
                    std::memcpy(expanded + keep, user, (size_t)ulen + 1);
                } else {
                    fits = false;
                }
            }
        }
    } else {
        const char *value = std::getenv(answer + 1);
        if (value != nullptr && value[0] != '\0') {
            fits = (int)std::strlen(value) < NFILEN;
            bytecopy(expanded, value, NFILEN - 1);
        }
    }
    if (!fits || !replace_answer(expanded)) {
        term.t_beep();
        return;
    }
    if (cpos == 0 || answer[cpos - 1] != '/') append('/');
}

}  // namespace

void complete_reset() {
    answer[0] = '\0';
    cpos = 0;
    limit = 0;
}

char *complete(const char *prompt, const char *defval, int type, int maxlen) {
    // A file name may be as long as a buffer's file name; cut, it would
    // name another file.
    int most = type == COMPLETE_FILE ? NFILEN - 1 : NSTRING - 1;
    limit = maxlen - 1 < most ? maxlen - 1 : most;
    if (limit < 0) limit = 0;

    if (clexec) {
        if (type == COMPLETE_FILE) {
            // A file name from a command line is taken whole or refused.
            char name[NFILEN + 1];
            if (nextarg("", name, (int)sizeof name, ctoec('\r')) != TRUE) return nullptr;
            if ((int)std::strlen(name) > limit) {
                mlwrite("%%File name too long");
                return nullptr;
            }
            bytecopy(answer, name, NFILEN - 1);
            return answer;
        }
        if (macarg(answer) != TRUE) return nullptr;
        answer[limit] = '\0';
        return answer;
    }

    cpos = 0;
    answer[0] = '\0';
    bool overflow = false;  // characters beyond the limit were typed
    show_prompt(prompt, defval, type, false);

    for (;;) {
        int c = getkey_or_paste();
        if (c == KEY_PASTE) {
            // Pasted text is the name itself: spaces and slashes in it are
            // no completion keys, and control bytes, a line end among
            // them, have no place in a name.
            bool beeped = false;
            for (int b = paste_byte(); b >= 0; b = paste_byte()) {
                if (b < 0x20 || b == 0x7F) continue;
                if (cpos < limit) {
                    append(b);
                    continue;
                }
                if (type == COMPLETE_FILE) overflow = true;
                if (!beeped) term.t_beep();
                beeped = true;
            }
            term.t_flush();
            continue;
        }
        int ec = ectoc(c);
        if (c & (KEY_FN | KEY_MOUSE)) continue;

        if (ec == '\r' || ec == '\n') {
            if (overflow) {
                // What was typed does not fit: no shorter name stands in for it.
                mlwrite("%%File name too long");
                return nullptr;
            }
            if (cpos == 0 && defval != nullptr) bytecopy(answer, defval, NFILEN - 1);
            return answer;
        }
        if (c == abortc) {
            ctrlg(FALSE, 0);
            term.t_flush();
            return nullptr;
        }
        if (ec == 0x7F || ec == 0x08) {
            overflow = false;  // the answer is being edited: it is what shows
            if (cpos > 0) drop_last();
            term.t_flush();
            continue;
        }
        if (ec == 0x15) {
            overflow = false;
            drop_all();
            term.t_flush();
            continue;
        }

        bool list = false;
        if (ec == ' ' || ec == '\t' || c == sterm) {
            Outcome done = type == COMPLETE_FILE ? complete_file() : complete_name(type);
            term.t_flush();  // the beep of a failed completion included
            if (done == WHOLE) return answer;
            // With no match the list is empty: it shows there is nothing
            // to choose, after the beep.
            list = true;
        } else if (type == COMPLETE_FILE && ec == '/' &&
                   ((answer[0] == '~' && std::getenv("HOME") != nullptr) ||
                    (cpos >= 2 && answer[0] == '$'))) {
            expand_file_answer();
            term.t_flush();
            continue;
        } else if (ec == '?') {
            list = true;
        }

        if (list) {
            if (show_candidates(type) == FALSE) {
                ctrlg(FALSE, 0);
                term.t_flush();
                continue;
            }
            show_prompt(prompt, defval, type, true);
            continue;
        }

        if (ec > 0x20 && ec <= 0xFF && cpos >= limit && type == COMPLETE_FILE) {
            term.t_beep();  // refused, not cut
            term.t_flush();
            overflow = true;
            continue;
        }
        if (ec > 0x20 && ec <= 0xFF && cpos < limit) {
            append(ec);
            term.t_flush();
        }
    }
}

}  // namespace norvik
