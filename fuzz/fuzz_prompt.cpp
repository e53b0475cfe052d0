// Prompts on arbitrary keys, against small models of their editing.
//
// First byte even: a reply typed at the keyboard ("Text: ", ended by
// RETURN): the answer is what the model makes of the keys (text, rubout,
// ^U to clear, ^K to empty, ^Q to quote, ^G to abort), and the message
// line records the prompt and the visible echo of that answer.
//
// First byte odd: the names before the first NUL byte (one a line) become
// buffers; then the keys go to a buffer-name prompt, whose completion
// (space, tab, ESC) must extend the answer exactly as far as every
// matching name agrees, and whose answer must be the model's.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../tests/unit/fake_terminal.h"
#include "base/limits.h"
#include "display/message.h"
#include "command/loop.h"
#include "prompt/prompt.h"
#include "text/buffer.h"
#include "text/records.h"

namespace {

using namespace norvik;

std::string echo_of(const std::string &s) {
    std::string out;
    for (unsigned char c : s) {
        if (c == '\r') {
            out += "<NL>";
        } else if (c < 0x20 || c == 0x7F) {
            out += '^';
            out += (char)(c ^ 0x40);
        } else {
            out += (char)c;
        }
    }
    return out;
}

void type(const std::string &keys) {
    norvik_test::fake().input.clear();
    for (unsigned char c : keys) norvik_test::fake().input.push_back(c);
    norvik_test::fake().input_pos = 0;
}

void check_reply(const std::string &typed) {
    // The prompt as the message line records it, before any answer.
    type("\r");
    char buf[NSTRING];
    mlreply("Text: ", buf, NSTRING);
    std::string prompt = lastmesg;

    // RETURN after the keys; if even that is taken as text, the keys run
    // out and the fake terminal aborts the prompt.
    std::string keys = typed + "\r";
    int want = ABORT;
    std::string answer;
    bool quoted = false;
    for (unsigned char c : keys) {
        if (!quoted) {
            if (c == '\r') {
                want = answer.empty() ? FALSE : TRUE;
                break;
            }
            if (c == 0x07) break;
            if (c == 0x7F || c == 0x08) {
                if (!answer.empty()) answer.pop_back();
                continue;
            }
            if (c == 0x0B) {
                answer.clear();
                want = TRUE;
                break;
            }
            if (c == 0x15) {
                answer.clear();
                continue;
            }
            if (c == 0x11) {
                quoted = true;
                continue;
            }
        }
        quoted = false;
        if ((int)answer.size() < NSTRING - 1) answer += (char)c;
    }

    type(keys);
    lastmesg[0] = '\0';
    int got = mlreply("Text: ", buf, NSTRING);
    eexitflag = FALSE;
    if (got != want) std::abort();
    if (want == ABORT) return;
    if (answer != buf) {
        fprintf(stderr, "model [%s] got [%s]\n", echo_of(answer).c_str(), echo_of(buf).c_str());
        std::abort();
    }
    if (want == TRUE && !answer.empty()) {
        std::string shown = (prompt + echo_of(answer)).substr(0, NSTRING - 1);
        if (shown != lastmesg) std::abort();
    }
}

// The model of completion: extend while every name that starts with the
// answer agrees on the next byte. 0 no match, 1 extended but open, 2 whole.
int model_complete(const std::vector<std::string> &names, std::string &answer, size_t limit) {
    if (answer.empty()) return 1;
    bool added = false;
    for (;;) {
        int next = -1;
        bool any = false, ambiguous = false;
        for (const std::string &n : names) {
            if (n.compare(0, answer.size(), answer) != 0 || n.size() < answer.size()) continue;
            int c = n.size() > answer.size() ? (unsigned char)n[answer.size()] : 0;
            if (!any) {
                next = c;
                any = true;
            } else if (c != next) {
                ambiguous = true;
            }
        }
        if (!any) return added ? 1 : 0;
        if (ambiguous) return 1;
        if (next == 0) return 2;
        if (answer.size() >= limit) return 1;
        answer += (char)next;
        added = true;
    }
}

void check_completion(const std::string &names_text, const std::string &keys) {
    size_t pos = 0;
    for (int k = 0; k < 8 && pos < names_text.size(); ++k) {
        size_t nl = names_text.find('\n', pos);
        std::string name = names_text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? names_text.size() : nl + 1;
        if (!name.empty() && name.size() < (size_t)NBUFN) bfind(name.c_str(), TRUE, 0);
    }
    // The list of candidates that "?" pops up is a buffer too: made now, it
    // is a name from the start.
    bfind("[Completion list]", TRUE, BUF_INVISIBLE);
    std::vector<std::string> names;
    for (BUFFER *bp = bheadp; bp != nullptr; bp = bp->b_bufp) names.push_back(bp->b_bname);

    const size_t limit = NBUFN - 1;
    std::string answer;
    const char *want = nullptr;
    bool decided = false;
    std::string all = keys + "\r";
    for (unsigned char c : all) {
        if (c == '\r' || c == '\n') {
            want = "";
            decided = true;
            break;
        }
        if (c == 0x07) {
            decided = true;
            break;
        }
        if (c == 0x7F || c == 0x08) {
            if (!answer.empty()) answer.pop_back();
            continue;
        }
        if (c == 0x15) {
            answer.clear();
            continue;
        }
        if (c == ' ' || c == '\t' || c == 0x1B) {
            if (model_complete(names, answer, limit) == 2) {
                want = "";
                decided = true;
                break;
            }
            continue;
        }
        if (c > 0x20 && c != '?' && answer.size() < limit) answer += (char)c;
    }
    if (!decided) want = nullptr;  // the keys ran out: aborted

    type(all);
    BUFFER *got = getcbuf("Buffer", nullptr, FALSE);
    eexitflag = FALSE;
    if (want == nullptr || answer.empty()) {
        if (got != nullptr) std::abort();
        return;
    }
    // An answer that names no buffer gives none; otherwise that buffer.
    BUFFER *named = bfind(answer.c_str(), FALSE, 0);
    if (got != named) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || size > 600) return 0;
    static bool started = [] {
        norvik_test::start_editor();
        return true;
    }();
    (void)started;
    std::string rest((const char *)data + 1, size - 1);
    if (data[0] & 1) {
        size_t nul = rest.find('\0');
        if (nul == std::string::npos) return 0;
        norvik_test::stop_editor();
        norvik_test::start_editor();
        std::string keys = rest.substr(nul + 1);
        if (keys.find('\0') != std::string::npos) return 0;
        check_completion(rest.substr(0, nul), keys);
    } else {
        if (rest.find('\0') != std::string::npos) return 0;
        check_reply(rest);
    }
    return 0;
}
