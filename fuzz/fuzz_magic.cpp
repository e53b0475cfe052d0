// MAGIC patterns against a reference: a small backtracking matcher written
// here from the pattern rules, run on the same text. For every pattern and
// text the editor's search must find what the reference finds (or report
// the same compile error), put dot where the reference says, give the same
// match and group texts, and answer within a time bound.
//
// Input: a flags byte (bit 0 reverse, bit 1 EXACT, bit 2 UTF-8 mode), a
// byte choosing dot, the pattern up to a NUL byte, then the text ("\n"
// separates lines).
//
// In UTF-8 mode the reference reads characters: a literal one character
// (a valid UTF-8 sequence, or one byte of none), "." and the classes a
// character with the zero-width characters that join it; each is known by
// its code point, a byte of no character by 0xDC00 plus the byte.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <string>
#include <utility>
#include <vector>

#include "../tests/unit/fake_terminal.h"
#include "../tests/unit/search_util.h"
#include "display/message.h"
#include "prompt/prompt.h"
#include "search/magic.h"
#include "search/search.h"
#include "command/loop.h"
#include "text/buffer.h"
#include "text/chars.h"
#include "text/line.h"
#include "text/records.h"
#include "text/utf8.h"

namespace {

using namespace norvik;

// ---- the reference ----

enum Kind { LIT, ANY, CCL, BOL, EOL, GBEG, GEND };

struct Elem {
    Kind kind;
    int ch = 0;
    std::vector<std::pair<int, int>> set;  // a class's members, as ranges
    bool negated = false;
    int least = 1, most = 1;  // repeats
    int group = 0;
};

bool exact;
bool wide;  // UTF-8 mode

bool member(const Elem &e, int c) {
    for (const auto &r : e.set)
        if (c >= r.first && c <= r.second) return true;
    return false;
}

int enc_len(unsigned cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

// UTF-8 mode: the other case of a key, the same when there is none of the
// same encoded length; ASCII by the byte tables.
int case_of(int c, bool up) {
    if (c < 0x80) return (up ? is_lower(c) : is_upper(c)) ? chcase(c) : c;
    if (c >= 0xDC00 && c <= 0xDCFF) return c;  // a byte of no character
    if (utf8_width((unsigned)c) < 0) return c;
    unsigned o = (unsigned)(up ? std::towupper((wint_t)c) : std::towlower((wint_t)c));
    return enc_len(o) == enc_len((unsigned)c) ? (int)o : c;
}

int fold(int c) { return !exact && is_lower(c) ? chcase(c) : c; }

bool elem_accepts(const Elem &e, int c) {
    if (wide) {
        switch (e.kind) {
        case LIT:
            if (c == e.ch) return true;
            if (exact || (c < 0x80) != (e.ch < 0x80)) return false;
            return case_of(c, true) == case_of(e.ch, true) || case_of(c, false) == case_of(e.ch, false);
        case ANY: return c != '\r';
        case CCL: {
            bool in = member(e, c) || (!exact && (member(e, case_of(c, true)) || member(e, case_of(c, false))));
            return in != e.negated;
        }
        default: return false;
        }
    }
    switch (e.kind) {
    case LIT: return fold(c) == fold(e.ch);
    case ANY: return c != '\r';
    case CCL: {
        bool in = member(e, c) || (!exact && isletter(c) && member(e, chcase(c) & 0xFF));
        return in != e.negated;
    }
    default: return false;
    }
}

// The key and length of the character at s[0..n): UTF-8 mode as above,
// byte mode the byte.
int key_at(const unsigned char *s, size_t n, int *len) {
    *len = 1;
    if (!wide || s[0] < 0x80) return s[0];
    unsigned cp;
    int l = utf8_decode(s, (int)std::min(n, (size_t)4), &cp);
    if (l == 0) return 0xDC00 + s[0];
    *len = l;
    return (int)cp;
}

// The pattern rules: "^" first, "$" last, ".", classes with ranges and
// escapes, "*" "+" "?" after a character element, groups, escapes.
// Returns false for a pattern that does not compile.
bool parse(const std::string &p, std::vector<Elem> &out, int *ngroups) {
    out.clear();
    std::vector<int> open;
    int groups = 0;
    int repeatable = -1;
    for (size_t i = 0; i < p.size(); ++i) {
        int before = repeatable;
        repeatable = -1;
        unsigned char c = (unsigned char)p[i];
        Elem e;
        if (c == '[') {
            e.kind = CCL;
            size_t j = i + 1;
            if (j < p.size() && p[j] == '^') {
                e.negated = true;
                ++j;
            }
            if (j < p.size() && p[j] == ']') return false;
            int prev = -1;
            const unsigned char *u = (const unsigned char *)p.data();
            auto key = [&](size_t *at) {
                int len;
                int k = key_at(u + *at, p.size() - *at, &len);
                *at += (size_t)len;
                return k;
            };
            while (j < p.size() && p[j] != ']') {
                unsigned char m = (unsigned char)p[j];
                if (m == '\\') {
                    if (j + 1 >= p.size()) break;
                    ++j;
                    prev = key(&j);
                    e.set.push_back({prev, prev});
                    continue;
                }
                if (m == '-' && prev >= 0 && j + 1 < p.size() && p[j + 1] != ']') {
                    size_t q = j + 1;
                    if (p[q] == '\\' && q + 1 < p.size()) ++q;
                    int hi = key(&q);
                    if (hi >= prev) {
                        e.set.push_back({prev, hi});
                        prev = hi;
                        j = q;
                        continue;
                    }
                }
                prev = key(&j);
                e.set.push_back({prev, prev});
            }
            if (j >= p.size()) return false;  // not ended
            i = j;
            out.push_back(e);
            repeatable = (int)out.size() - 1;
            continue;
        }
        if (c == '.') {
            e.kind = ANY;
            out.push_back(e);
            repeatable = (int)out.size() - 1;
            continue;
        }
        if (c == '^' && out.empty()) {
            e.kind = BOL;
            out.push_back(e);
            continue;
        }
        if (c == '$' && i + 1 == p.size()) {
            e.kind = EOL;
            out.push_back(e);
            continue;
        }
        if ((c == '*' || c == '+' || c == '?') && before >= 0) {
            Elem &r = out[(size_t)before];
            if (c == '*') r.least = 0, r.most = -1;
            if (c == '+') r.most = -1;
            if (c == '?') r.least = 0;
            continue;
        }
        if (c == '\\') {
            if (i + 1 < p.size() && p[i + 1] == '(') {
                if (groups >= 9) return false;
                e.kind = GBEG;
                e.group = ++groups;
                open.push_back(groups);
                out.push_back(e);
                ++i;
                continue;
            }
            if (i + 1 < p.size() && p[i + 1] == ')' && !open.empty()) {
                e.kind = GEND;
                e.group = open.back();
                open.pop_back();
                out.push_back(e);
                ++i;
                continue;
            }
            if (i + 1 < p.size()) ++i;
        }
        e.kind = LIT;
        int len;
        e.ch = key_at((const unsigned char *)p.data() + i, p.size() - i, &len);
        i += (size_t)len - 1;
        out.push_back(e);
        repeatable = (int)out.size() - 1;
    }
    *ngroups = groups;
    return open.empty();
}

// The text as one stream: every line followed by its line end, the
// position after the last one being the header line.
struct Flat {
    std::vector<int> ch;
    std::vector<bool> end;  // ch[i] is a line end
    // UTF-8 mode, for every position and the one past the end: the start
    // of a character, of a unit; the line end at or after it.
    std::vector<bool> on_char, on_unit;
    std::vector<int> eol_at;
    std::vector<unsigned char> bytes;
    int size() const { return (int)ch.size(); }
    bool bol(int p) const { return p == 0 || end[(size_t)p - 1] || p == size(); }
    bool eol(int p) const { return p == size() || end[(size_t)p]; }

    int key(int p, int *len) const {
        return key_at(bytes.data() + p, (size_t)(eol_at[(size_t)p] - p), len);
    }
    static bool byte_key(int k) { return k >= 0xDC00 && k <= 0xDCFF; }
    // A character, and after a printable one the zero-width characters
    // that join it.
    int unit_len(int p) const {
        int len;
        int k = key(p, &len);
        bool joinable = k < 0x80 ? (k >= 0x20 && k < 0x7F) : !byte_key(k) && utf8_width((unsigned)k) >= 0;
        int q = p + len;
        while (joinable && q < eol_at[(size_t)p]) {
            int k2 = key(q, &len);
            if (k2 < 0x80 || byte_key(k2) || utf8_width((unsigned)k2) != 0) break;
            q += len;
        }
        return q - p;
    }
    void index() {
        size_t n = ch.size();
        bytes.assign(n + 1, '\r');
        for (size_t i = 0; i < n; ++i) bytes[i] = (unsigned char)ch[i];
        eol_at.assign(n + 1, (int)n);
        for (size_t i = n; i-- > 0;) eol_at[i] = end[i] ? (int)i : eol_at[i + 1];
        on_char.assign(n + 1, true);
        on_unit.assign(n + 1, true);
        if (!wide) return;
        for (int p = 0; p < (int)n;) {
            int q = p;
            if (!end[(size_t)p])
                while (q < eol_at[(size_t)p]) {
                    int len;
                    key(q, &len);
                    for (int k = 1; k < len; ++k) on_char[(size_t)(q + k)] = false;
                    q += len;
                }
            for (int u = p; u < q;) {
                int len = unit_len(u);
                for (int k = 1; k < len; ++k) on_unit[(size_t)(u + k)] = false;
                u += len;
            }
            p = q + 1;  // past the line end
        }
    }
};

struct Ref {
    const Flat *t;
    const std::vector<Elem> *pat;
    bool reverse;
    long steps;
    int gpos[10][2];  // the positions at the group markers, in pattern order

    // What element e takes in the direction, or -1 at the end of the
    // stream (or, backward, inside a unit, where no unit read forward ends).
    int read(const Elem &e, int *p) const {
        bool unit = wide && e.kind != LIT;
        int len;
        if (!reverse) {
            if (*p >= t->size()) return -1;
            if (!wide || t->end[(size_t)*p]) return t->ch[(size_t)(*p)++];
            int k = t->key(*p, &len);
            *p += unit ? t->unit_len(*p) : len;
            return k;
        }
        if (*p <= 0) return -1;
        if (!wide || t->end[(size_t)*p - 1]) return t->ch[(size_t)--*p];
        int q = *p - 1;
        while (!(unit ? t->on_unit : t->on_char)[(size_t)q]) --q;
        if (unit && q + t->unit_len(q) != *p) return -1;
        *p = q;
        return t->key(q, &len);
    }
    // The next character boundary in the direction.
    int step(int p) const {
        do p += reverse ? -1 : 1;
        while (p > 0 && p < t->size() && !t->on_char[(size_t)p]);
        return p;
    }
    // Elements from i on match at p; *end is where they end.
    bool match(size_t i, int p, int *end) {
        if (++steps > 300000) return false;
        const std::vector<Elem> &v = *pat;
        for (; i < v.size(); ++i) {
            const Elem &e = v[reverse ? v.size() - 1 - i : i];
            switch (e.kind) {
            case BOL:
                if (!t->bol(p)) return false;
                continue;
            case EOL:
                if (!t->eol(p)) return false;
                continue;
            case GBEG: gpos[e.group][0] = p; continue;
            case GEND: gpos[e.group][1] = p; continue;
            default: break;
            }
            if (e.least == 1 && e.most == 1) {
                int c = read(e, &p);
                if (c < 0 || !elem_accepts(e, c)) return false;
                continue;
            }
            std::vector<int> at = {p};
            while (e.most < 0 || (int)at.size() <= e.most) {
                int q = at.back();
                int c = read(e, &q);
                if (c < 0 || !elem_accepts(e, c)) break;
                at.push_back(q);
            }
            for (int j = (int)at.size() - 1; j >= e.least; --j)
                if (match(i + 1, at[(size_t)j], end)) return true;
            return false;
        }
        *end = p;
        return true;
    }
};

std::string slice(const Flat &t, int a, int b) {
    if (a > b) std::swap(a, b);
    std::string s;
    for (int i = a; i < b && i < t.size(); ++i) s += (char)(t.end[(size_t)i] ? '\r' : t.ch[(size_t)i]);
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 3) return 0;
    bool reverse = data[0] & 1;
    exact = (data[0] & 2) != 0;
    wide = (data[0] & 4) != 0;
    const uint8_t *end = (const uint8_t *)std::memchr(data + 2, 0, size - 2);
    if (end == nullptr) return 0;
    std::string pattern((const char *)data + 2, (size_t)(end - (data + 2)));
    std::string text((const char *)end + 1, size - (size_t)(end + 1 - data));
    if (pattern.empty() || pattern.size() > 40 || text.size() > 400) return 0;
    for (char &c : pattern)
        if (c == '\n') c = '\r';

    // One editor for the whole run; each input gets the buffer afresh.
    static bool started = [] {
        norvik_test::start_editor();
        return true;
    }();
    (void)started;
    if (wide != utf8_mode) {
        utf8_set(wide);
        initchars();
    }
    discmd = FALSE;
    curbp->b_flag &= ~BUF_CHANGED;  // emptied without a question
    bclear(curbp);
    curbp->b_mode = 0;
    lastflag = 0;
    for (char c : text) {
        if (c == '\n')
            lnewline();
        else
            linsert(1, (unsigned char)c);
    }
    // The reference reads the text as the buffer holds it.
    Flat flat;
    for (LINE *lp = lforw(curbp->b_linep); lp != curbp->b_linep; lp = lforw(lp)) {
        for (int i = 0; i < llength(lp); ++i) {
            flat.ch.push_back(lgetc(lp, i));
            flat.end.push_back(false);
        }
        flat.ch.push_back('\r');
        flat.end.push_back(true);
    }
    if (flat.size() == 0) return 0;
    flat.index();
    if (exact) curbp->b_mode |= MODE_EXACT;
    curbp->b_mode |= MODE_MAGIC;
    // Dot anywhere but on the header line.
    long start = data[1] % flat.size();
    search_test::set_dot(start);
    std::memcpy(pat, pattern.c_str(), pattern.size() + 1);
    setjtable();
    mcclear();

    auto t0 = std::chrono::steady_clock::now();
    int status = reverse ? backhunt(FALSE, 1) : forwhunt(FALSE, 1);
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (secs > 1.0) {
        std::fprintf(stderr, "search took %.2f s\n", secs);
        std::abort();
    }

    std::vector<Elem> elems;
    int ngroups = 0;
    bool compiles = parse(pattern, elems, &ngroups);
    if (!compiles) {
        if (status != FALSE || search_test::dot() != start) std::abort();
        return 0;
    }

    // The scan: forward from dot to the end of the last line (exclusive),
    // reverse from dot to the start of the buffer (exclusive).
    Ref ref{&flat, &elems, reverse, 0, {}};
    int found_at = -1, found_end = -1;
    int last = flat.size() - 1;
    // A scan from inside a character starts after it (forward) or at its start.
    int first = (int)start;
    while (!flat.on_char[(size_t)first]) first += reverse ? -1 : 1;
    for (int p = first; reverse ? p > 0 : p < last; p = ref.step(p)) {
        int e;
        if (ref.match(0, p, &e)) {
            found_at = p;
            found_end = e;
            break;
        }
        if (ref.steps > 300000) break;
    }
    if (ref.steps > 300000) return 0;  // too much for the reference: only the time counts
    // A pattern without magic characters goes to the plain scanner, whose
    // rules at the buffer's end are its own.
    if (!magical) return 0;

    if (found_at < 0) {
        if (status != FALSE || search_test::dot() != start) std::abort();
    } else {
        if (status != TRUE) std::abort();
        if (search_test::dot() != found_end) std::abort();
        std::string m = slice(flat, found_at, found_end);
        if (patmatch == nullptr || std::string(patmatch, (size_t)grpmatch_len[0]) != m) std::abort();
        for (int g = 1; g <= ngroups; ++g) {
            std::string want = slice(flat, ref.gpos[g][0], ref.gpos[g][1]);
            if (grpmatch[g] == nullptr || std::string(grpmatch[g], (size_t)grpmatch_len[g]) != want)
                std::abort();
        }
    }
    return 0;
}
