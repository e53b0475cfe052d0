#include "search/magic.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/interrupt.h"
#include "base/message.h"
#include "search/search.h"
#include "text/chars.h"
#include "text/utf8.h"

namespace norvik {

MC mcpat[NPAT];
MC tapcm[NPAT];
RMC rmcpat[NPAT];
short magical;
short rmagical;
int group_count;
REGION group_reg[MAXGROUPS];
int group_len[MAXGROUPS];
char *grpmatch[MAXGROUPS];
int grpmatch_len[MAXGROUPS];
int scan_magic;

namespace {

constexpr int LINE_END = '\r';

bool exact_mode() { return (curbp->b_mode & MODE_EXACT) != 0; }

void setbit(unsigned char *map, int c) { map[(c & 0xFF) >> 3] |= (unsigned char)(1 << (c & 7)); }

bool testbit(const unsigned char *map, int c) {
    return (map[(c & 0xFF) >> 3] & (1 << (c & 7))) != 0;
}

// The key of the character at t[0..n), n > 0, and its length: a valid
// character is one, any other byte one by itself.
int char_key(const unsigned char *t, int n, int *len) {
    unsigned cp;
    int l = t[0] >= 0x80 ? utf8_decode(t, n, &cp) : 0;
    if (l > 0) {
        *len = l;
        return (int)cp;
    }
    *len = 1;
    return t[0] < 0x80 ? t[0] : MC_BYTE_KEY + t[0];
}

// One character of the pattern at *pp, which moves past it: a byte in
// byte mode, a key in UTF-8 mode.
int pattern_char(const unsigned char **pp) {
    const unsigned char *p = *pp;
    if (!utf8_mode) {
        *pp = p + 1;
        return *p;
    }
    int len;
    int key = char_key(p, 4, &len);  // the decoder stops at the NUL
    *pp = p + len;
    return key;
}

void add_range(CharClass *cls, int lo, int hi) {
    if (hi >= 0x80) cls->high = true;
    for (int c = lo; c <= hi && c < 256; ++c) setbit(cls->map, c);
    if (hi < 256 || cls->nwide >= NPAT) return;
    cls->wide[cls->nwide][0] = std::max(lo, 256);
    cls->wide[cls->nwide][1] = hi;
    ++cls->nwide;
}

bool has_member(const CharClass *cls, int c) {
    if (c < 256) return testbit(cls->map, c);
    for (int i = 0; i < cls->nwide; ++i)
        if (c >= cls->wide[i][0] && c <= cls->wide[i][1]) return true;
    return false;
}

// Is c a member, or outside EXACT mode its other case?
inline bool in_class(const CharClass *cls, int c) {
    if (!utf8_mode) {
        if (testbit(cls->map, c)) return true;
        return !exact_mode() && isletter(c) && testbit(cls->map, chcase(c));
    }
    if (has_member(cls, c)) return true;
    if (exact_mode() || (c >= MC_BYTE_KEY && c < MC_BYTE_KEY + 256)) return false;
    if (c < 0x80) return isletter(c) && has_member(cls, chcase(c));
    // The other case of a character from 0x80 up is from 0x80 up too.
    if (!cls->high) return false;
    return has_member(cls, (int)wide_case((unsigned)c, 'L')) || has_member(cls, (int)wide_case((unsigned)c, 'U'));
}

// Compile the class that starts at the "[" under *pp; on success *pp is
// left on its "]". On failure the element is untouched and owns nothing.
int cclmake(const unsigned char **pp, MC *mcptr) {
    CharClass *cls = (CharClass *)std::calloc(1, sizeof(CharClass));
    if (cls == nullptr) {
        mlabort("%%Out of memory");
        return FALSE;
    }
    const unsigned char *p = *pp + 1;
    int type = MC_CCL;
    if (*p == '^') {
        type = MC_NCCL;
        ++p;
    }
    if (*p == ']') {
        mlwrite("%%No characters in character class");
        std::free(cls);
        return FALSE;
    }

    int prev = -1;  // the last member, where a range starts
    while (*p != '\0' && *p != ']') {
        if (*p == '\\') {
            if (p[1] == '\0') break;
            ++p;
            prev = pattern_char(&p);
            add_range(cls, prev, prev);
            continue;
        }
        if (*p == '-' && prev >= 0 && p[1] != ']' && p[1] != '\0') {
            const unsigned char *q = p + 1;
            if (*q == '\\' && q[1] != '\0') ++q;
            int hi = pattern_char(&q);
            // A descending range leaves the "-" a member of its own.
            if (hi >= prev) {
                add_range(cls, prev, hi);
                prev = hi;
                p = q;
                continue;
            }
        }
        prev = pattern_char(&p);
        add_range(cls, prev, prev);
    }
    if (*p != ']') {
        mlwrite("%%Character class not ended");
        std::free(cls);
        return FALSE;
    }
    mcptr->mc_type = (short)type;
    mcptr->u.ccl = cls;
    *pp = p;
    return TRUE;
}

// One character of the stream in the direction, or FALSE at either end
// of the buffer: past the last line's line end, before the first line.
bool readch(LINE **pline, int *poff, int direct, int *pc) {
    LINE *head = curbp->b_linep;
    if (direct == SEARCH_FORWARD) {
        if (*pline == head) return false;
    } else if (*poff == 0 && lback(*pline) == head) {
        return false;
    }
    *pc = nextch(pline, poff, direct);
    return true;
}

// In UTF-8 mode "." and the classes take a unit (a character with the
// marks that join it, as motion steps over it) and a literal one
// character; a position is never inside a valid character.
bool takes_unit(const MC *mt) { return utf8_mode && (mt->mc_type & MC_KIND) != MC_LITCHAR; }

// The length of the character that ends at offset off > 0 of t.
int char_before(const unsigned char *t, int off) {
    unsigned cp;
    for (int k = 2; k <= 4 && k <= off; ++k)
        if (utf8_decode(t + off - k, k, &cp) == k) return k;
    return 1;
}

// UTF-8 mode: the bytes of the character at offset off of lp (forward)
// or of the one that ends there (backward), within the line.
int char_span(const LINE *lp, int off, int direct) {
    if (direct == SEARCH_REVERSE) return char_before(lp->l_text, off);
    int len;
    char_key(lp->l_text + off, llength(lp) - off, &len);
    return len;
}

// UTF-8 mode: the bytes element mt takes at offset off of lp, within the
// line: forward what starts there, backward what ends there. Backward 0
// when off lies inside a unit: no unit read forward ends there.
int span(const MC *mt, const LINE *lp, int off, int direct) {
    if (!takes_unit(mt)) return char_span(lp, off, direct);
    const unsigned char *t = lp->l_text;
    int n = llength(lp);
    if (direct == SEARCH_FORWARD) return unit_at(t, n, off).len;
    int start = unit_prev(t, n, off);
    return start + unit_at(t, n, start).len == off ? off - start : 0;
}

// Read in the direction what element mt takes and test it: FALSE at
// either end of the buffer or when the element refuses it. *len is the
// bytes read, a line end counting one.
inline bool take(const MC *mt, LINE **pline, int *poff, int direct, int *len) {
    *len = 1;
    int c;
    LINE *lp = *pline;
    int off = *poff;
    if (!utf8_mode || off == (direct == SEARCH_FORWARD ? llength(lp) : 0))
        return readch(pline, poff, direct, &c) && mceq(c, mt);
    int n = span(mt, lp, off, direct);
    if (n == 0) return false;
    int start = direct == SEARCH_FORWARD ? off : off - n;
    int klen;
    c = char_key(lp->l_text + start, llength(lp) - start, &klen);
    *poff = direct == SEARCH_FORWARD ? off + n : start;
    *len = n;
    return mceq(c, mt);
}

// Undo one read of a repeated element that began at from: move back
// against the direction; the bytes moved over.
int give_back(const MC *mt, LINE **pline, int *poff, int direct, const LINE *from_line, int from_off) {
    LINE *lp = *pline;
    int off = *poff;
    int back = direct ^ 1;
    if (!utf8_mode || off == (back == SEARCH_FORWARD ? llength(lp) : 0)) {
        nextch(pline, poff, back);
        return 1;
    }
    if (back == SEARCH_FORWARD) {
        int n = span(mt, lp, off, SEARCH_FORWARD);
        *poff = off + n;
        return n;
    }
    int to = takes_unit(mt) ? unit_prev(lp->l_text, llength(lp), off) : off - char_before(lp->l_text, off);
    // The first read may have begun inside a unit, on a joining mark.
    if (lp == from_line && to < from_off) to = from_off;
    *poff = to;
    return off - to;
}

// Move a scan position to the next character in the direction.
void step_char(LINE **pline, int *poff, int direct) {
    LINE *lp = *pline;
    int off = *poff;
    if (!utf8_mode || off == (direct == SEARCH_FORWARD ? llength(lp) : 0)) {
        nextch(pline, poff, direct);
        return;
    }
    int len = char_span(lp, off, direct);
    *poff = direct == SEARCH_FORWARD ? off + len : off - len;
}

// UTF-8 mode: a scan that starts inside a valid character starts at its
// end (forward) or its start.
void to_character(const LINE *lp, int *poff, int direct) {
    int off = *poff;
    int n = llength(lp);
    unsigned cp;
    for (int k = 1; k <= 3 && k <= off; ++k) {
        int len = utf8_decode(lp->l_text + off - k, n - (off - k), &cp);
        if (len > k) {
            *poff = direct == SEARCH_FORWARD ? off - k + len : off - k;
            return;
        }
    }
}

char *copy_bytes(const char *s, int len) {
    char *d = (char *)std::malloc((size_t)len + 1);
    if (d == nullptr) return nullptr;
    std::memcpy(d, s, (size_t)len);
    d[len] = '\0';
    return d;
}

}  // namespace

int mcstr() {
    if (magical) mcclear();
    magical = FALSE;
    group_count = 0;

    MC *mcptr = mcpat;
    MC *repeatable = nullptr;  // the element a "*", "+" or "?" would repeat
    int stack[MAXGROUPS];
    int depth = 0;
    int status = TRUE;
    const unsigned char *p = (const unsigned char *)pat;

    for (; *p != '\0' && status == TRUE; ++p) {
        MC *before = repeatable;
        repeatable = nullptr;
        switch (*p) {
        case '[':
            status = cclmake(&p, mcptr);
            if (status != TRUE) break;
            magical = TRUE;
            repeatable = mcptr++;
            continue;
        case '.':
            mcptr->mc_type = MC_ANY;
            magical = TRUE;
            repeatable = mcptr++;
            continue;
        case '^':
            if (mcptr != mcpat) break;
            mcptr->mc_type = MC_BOL;
            magical = TRUE;
            ++mcptr;
            continue;
        case '$':
            if (p[1] != '\0') break;
            mcptr->mc_type = MC_EOL;
            magical = TRUE;
            ++mcptr;
            continue;
        case '*':
        case '+':
        case '?':
            if (before == nullptr) break;
            before->mc_type = (short)(before->mc_type |
                                      (*p == '*' ? MC_CLOSURE : *p == '+' ? MC_CLOSURE_1 : MC_ZEROONE));
            magical = TRUE;
            continue;
        case '\\':
            magical = TRUE;
            if (p[1] == '(') {
                if (group_count >= MAXGROUPS - 1) {
                    mlwrite("Too many groups");
                    status = FALSE;
                    break;
                }
                stack[depth++] = ++group_count;
                mcptr->mc_type = MC_GRPBEG;
                mcptr->u.group_no = group_count;
                ++mcptr;
                ++p;
                continue;
            }
            if (p[1] == ')' && depth > 0) {
                mcptr->mc_type = MC_GRPEND;
                mcptr->u.group_no = stack[--depth];
                ++mcptr;
                ++p;
                continue;
            }
            if (p[1] != '\0') ++p;  // the escaped character, literally
            break;
        default:
            break;
        }
        if (status != TRUE) break;
        mcptr->mc_type = MC_LITCHAR;
        const unsigned char *next = p;
        mcptr->u.lchar = pattern_char(&next);
        p = next - 1;
        repeatable = mcptr++;
    }

    mcptr->mc_type = MC_END;
    if (status == TRUE && depth > 0) {
        mlwrite("Group not ended");
        status = FALSE;
    }
    if (status != TRUE) {
        mcclear();
        return FALSE;
    }

    int n = (int)(mcptr - mcpat);
    for (int i = 0; i < n; ++i) tapcm[i] = mcpat[n - 1 - i];
    tapcm[n].mc_type = MC_END;
    return TRUE;
}

void mcforget() {
    for (MC *mcptr = mcpat; mcptr < mcpat + NPAT && mcptr->mc_type != MC_END; ++mcptr) {
        int kind = mcptr->mc_type & MC_KIND;
        if (kind == MC_CCL || kind == MC_NCCL) {
            std::free(mcptr->u.ccl);
            mcptr->u.ccl = nullptr;
        }
    }
    mcpat[0].mc_type = MC_END;
    tapcm[0].mc_type = MC_END;
    group_count = 0;
    magical = FALSE;
}

void mcclear() {
    mcforget();
    for (int i = 0; i < MAXGROUPS; ++i) {
        std::free(grpmatch[i]);
        grpmatch[i] = nullptr;
        grpmatch_len[i] = 0;
    }
    patmatch = nullptr;
}

int rmcstr() {
    rmcclear();
    rmagical = FALSE;

    RMC *rmcptr = rmcpat;
    char run[NPAT];
    int runlen = 0;
    bool ok = true;
    // The pending literal characters become one literal-text element.
    auto close_run = [&]() {
        if (runlen == 0 || !ok) return;
        char *s = copy_bytes(run, runlen);
        if (s == nullptr) {
            ok = false;
            return;
        }
        rmcptr->mc_type = MC_LITTEXT;
        rmcptr->u.rstr = s;
        ++rmcptr;
        rmcptr->mc_type = MC_END;
        runlen = 0;
    };

    for (const char *p = rpat; *p != '\0' && ok; ++p) {
        if (*p == '&') {
            rmagical = TRUE;
            close_run();
            rmcptr->mc_type = MC_DITTO;
            ++rmcptr;
            rmcptr->mc_type = MC_END;
        } else if (*p == '\\') {
            rmagical = TRUE;
            if (p[1] >= '1' && p[1] <= '9') {
                close_run();
                rmcptr->mc_type = MC_GROUP;
                rmcptr->u.group_no = p[1] - '0';
                ++rmcptr;
                rmcptr->mc_type = MC_END;
                ++p;
            } else if (p[1] == '\0') {
                run[runlen++] = '\\';
            } else {
                run[runlen++] = *++p;
                close_run();
            }
        } else {
            run[runlen++] = *p;
        }
    }
    if (ok && rmagical) close_run();
    if (!ok) {
        mlabort("%%Out of memory");
        rmcclear();
        return FALSE;
    }
    if (!rmagical) rmcclear();
    return TRUE;
}

void rmcclear() {
    for (RMC *rmcptr = rmcpat; rmcptr < rmcpat + NPAT && rmcptr->mc_type != MC_END; ++rmcptr) {
        if (rmcptr->mc_type == MC_LITTEXT) {
            std::free(rmcptr->u.rstr);
            rmcptr->u.rstr = nullptr;
        }
    }
    rmcpat[0].mc_type = MC_END;
    rmagical = FALSE;
}

int mceq(int c, const MC *mt) {
    if (!utf8_mode) c &= 0xFF;
    switch (mt->mc_type & MC_KIND) {
    case MC_LITCHAR:
        if (!utf8_mode) return eq(c, mt->u.lchar);
        if (exact_mode()) return c == mt->u.lchar ? TRUE : FALSE;
        return same_folded((unsigned)c, (unsigned)mt->u.lchar) ? TRUE : FALSE;
    case MC_ANY:
        return c != LINE_END ? TRUE : FALSE;
    case MC_CCL:
        return in_class(mt->u.ccl, c) ? TRUE : FALSE;
    case MC_NCCL:
        return in_class(mt->u.ccl, c) ? FALSE : TRUE;
    default:
        mlwrite("%%mceq: what is %d?", (int)mt->mc_type);
        return FALSE;
    }
}

namespace {

// The work of one scan. A closure tries every split of the text between
// itself and the rest of the pattern, so patterns such as "a*a*a*c" would
// take exponential time; but whether the rest matches at a position
// depends on the position alone (the buffer stands still during a scan),
// so every failure is remembered and never tried again. A scan that
// still takes too many steps, or that the abort key interrupts, stops.
struct MatchWork {
    struct Failure {
        LINE *lp;
        int off;
        int elem;  // index into the pattern; -1 marks an empty slot
    };
    // A stretch of one line, from offset lo to offset end (in the
    // direction of the scan), where a closure's run ends at end and the
    // rest of the pattern fails at every position.
    struct Run {
        LINE *lp = nullptr;
        int lo = 0;
        int end = 0;
    };
    Run run[NPAT];
    Failure *table = nullptr;
    size_t size = 0;  // slots, a power of two
    size_t used = 0;
    const MC *base = nullptr;  // the pattern of this scan
    long long steps = 0;
    int stopped = FALSE;  // ABORT once the scan has to give up

    static size_t hash(const LINE *lp, int off, int elem) {
        size_t h = (size_t)(uintptr_t)lp * 0x9E3779B97F4A7C15ULL;
        h ^= (size_t)(unsigned)off * 0xC2B2AE3D27D4EB4FULL + (size_t)(unsigned)elem;
        return h ^ (h >> 29);
    }
    bool failed(const LINE *lp, int off, int elem) const {
        if (table == nullptr) return false;
        for (size_t i = hash(lp, off, elem) & (size_t)(size - 1);; i = (i + 1) & (size - 1)) {
            const Failure &f = table[i];
            if (f.elem < 0) return false;
            if (f.lp == lp && f.off == off && f.elem == elem) return true;
        }
    }
    void remember(LINE *lp, int off, int elem) {
        if (used * 2 >= size && !grow()) return;  // without memory: only slower
        for (size_t i = hash(lp, off, elem) & (size_t)(size - 1);; i = (i + 1) & (size - 1)) {
            Failure &f = table[i];
            if (f.elem < 0) {
                f = {lp, off, elem};
                ++used;
                return;
            }
            if (f.lp == lp && f.off == off && f.elem == elem) return;
        }
    }
    bool grow() {
        size_t nsize = size == 0 ? 1024 : size * 2;
        if (nsize > MAX_SLOTS) return false;
        Failure *nt = (Failure *)std::malloc(nsize * sizeof(Failure));
        if (nt == nullptr) return false;
        for (size_t i = 0; i < nsize; ++i) nt[i].elem = -1;
        Failure *old = table;
        size_t osize = size;
        table = nt;
        size = nsize;
        used = 0;
        for (size_t i = 0; i < osize; ++i)
            if (old[i].elem >= 0) remember(old[i].lp, old[i].off, old[i].elem);
        std::free(old);
        return true;
    }
    bool in_run(int elem, const LINE *lp, int off) const {
        const Run &r = run[elem];
        return r.lp == lp && off >= std::min(r.lo, r.end) && off <= std::max(r.lo, r.end);
    }
    void note_run(int elem, LINE *lp, int lo, int end) {
        Run &r = run[elem];
        // Keep the longer of two stretches that end at the same place.
        if (r.lp == lp && r.end == end && std::abs(r.end - r.lo) >= std::abs(end - lo)) return;
        r = {lp, lo, end};
    }
    void reset(const MC *pattern) {
        for (Run &r : run) r = Run{};
        std::free(table);
        table = nullptr;
        size = used = 0;
        base = pattern;
        steps = 0;
        stopped = FALSE;
    }
    // Count one step of matching; false when the scan must stop.
    bool step() {
        if (stopped) return false;
        if (++steps > MAX_STEPS) {
            mlwrite("%%Pattern too complex: search stopped");
            stopped = ABORT;
            return false;
        }
        return poll();
    }
    // False when the scan must stop: the abort key was typed.
    bool poll() {
        if (stopped) return false;
        if (interrupted()) {
            interrupt_abort();
            stopped = ABORT;
            return false;
        }
        return true;
    }

    static constexpr size_t MAX_SLOTS = (size_t)1 << 20;  // 16 MB of failures
    static constexpr long long MAX_STEPS = 400000000;      // a few seconds
};

MatchWork work;

int scan(MC *mcptr, int direct, int point, int repeats, Progress &progress);

}  // namespace

int amatch(MC *mcptr, int direct, LINE **pline, int *poff) {
    LINE *curline = *pline;
    int curoff = *poff;

    for (; mcptr->mc_type != MC_END; ++mcptr) {
        if (!work.step()) return FALSE;
        int type = mcptr->mc_type;
        if (type & MC_REPEATS) {
            int most = (type & MC_ZEROONE) ? 1 : INT_MAX;
            int least = (type & MC_CLOSURE_1) ? 1 : 0;
            bool memo = work.base != nullptr;
            int elem = memo ? (int)(mcptr - work.base) : 0;
            bool runs = memo && most == INT_MAX;  // the closure takes all it can
            // Known runs hold positions between units only: a closure of
            // units that starts on a joining mark reads a shorter unit
            // first, and its start is no such position.
            bool on_unit = !takes_unit(mcptr) || unit_boundary(curline->l_text, llength(curline), curoff);
            LINE *from_line = curline;
            int from_off = curoff;
            int taken = 0;  // repeats
            int bytes = 0;  // what they took, a line end counting one
            for (;;) {
                if (taken >= most) break;
                if (runs && (taken > 0 || on_unit) && work.in_run(elem, curline, curoff)) {
                    // A known run: it goes on to the same end from here.
                    int end = work.run[elem].end;
                    taken += std::abs(end - curoff);
                    bytes += std::abs(end - curoff);
                    curoff = end;
                    break;
                }
                LINE *lp = curline;
                int off = curoff;
                int len;
                if (!take(mcptr, &lp, &off, direct, &len)) break;
                curline = lp;
                curoff = off;
                ++taken;
                bytes += len;
                if ((taken & 0xFF) == 0 && !work.step()) return FALSE;
            }
            LINE *end_line = curline;
            int end_off = curoff;
            int before = matchlen;
            // The longest try first, then give repeats back one by one.
            // Every repeat takes at least one byte, so `bytes` tells as
            // well as a count whether `least` of them are left.
            while (bytes >= least) {
                if (runs && (bytes > 0 || on_unit) && work.in_run(elem, curline, curoff)) {
                    // The rest failed at every position from here back to
                    // the nearer end of the known run, that one included.
                    int lo = work.run[elem].lo;
                    int d = std::abs(curoff - lo);
                    if (d > bytes - least) {
                        // So are all the positions left, but a start
                        // that is no unit boundary: that is tried.
                        if (on_unit || least > 0) break;
                        bytes = 0;
                        curoff = from_off;
                        continue;
                    }
                    bytes -= d;
                    curoff = lo;
                    if (!work.step()) return FALSE;
                } else if (!memo || !work.failed(curline, curoff, elem + 1)) {
                    matchlen = before + bytes;
                    LINE *lp = curline;
                    int off = curoff;
                    if (amatch(mcptr + 1, direct, &lp, &off)) {
                        *pline = lp;
                        *poff = off;
                        return TRUE;
                    }
                    if (work.stopped) return FALSE;
                    if (memo) work.remember(curline, curoff, elem + 1);
                } else if (!work.step()) {
                    return FALSE;
                }
                if (bytes == 0) break;
                bytes -= give_back(mcptr, &curline, &curoff, direct, from_line, from_off);
            }
            matchlen = before;
            // The rest fails at every position of this run but the first
            // `least` (and a start that is no unit boundary): a later try
            // that lands inside it need not look again.
            int skip = (least > 0 || !on_unit) ? 1 : 0;  // repeats before the run
            if (runs && from_line == end_line && taken >= least && taken >= skip) {
                int n = skip == 0 ? 0 : utf8_mode ? span(mcptr, from_line, from_off, direct) : 1;
                int lo = direct == SEARCH_FORWARD ? from_off + n : from_off - n;
                work.note_run(elem, end_line, lo, end_off);
            }
            return FALSE;
        }

        switch (type & MC_KIND) {
        case MC_GRPBEG: {
            REGION &r = group_reg[mcptr->u.group_no];
            r.r_linep = curline;
            r.r_offset = curoff;
            r.r_size = direct == SEARCH_FORWARD ? -matchlen : matchlen;
            break;
        }
        case MC_GRPEND:
            group_len[mcptr->u.group_no] = direct == SEARCH_FORWARD ? matchlen : -matchlen;
            break;
        case MC_BOL:
            if (curoff != 0) return FALSE;
            break;
        case MC_EOL:
            if (curoff != llength(curline)) return FALSE;
            break;
        default: {
            int len;
            if (!take(mcptr, &curline, &curoff, direct, &len)) return FALSE;
            matchlen += len;
            break;
        }
        }
    }
    *pline = curline;
    *poff = curoff;
    return TRUE;
}

namespace {

// What the first element that reads a character accepts, as a table, so
// the scan can pass over positions where no match can start without
// trying one. Group markers before it read nothing; a repeated element
// may match the empty text, so it gives no table.
struct StartFilter {
    bool use = false;
    bool line_start = false;  // forward, the pattern begins with "^"
    unsigned char ok[256];
};

void make_filter(const MC *mcptr, int direct, StartFilter *f) {
    while ((mcptr->mc_type & MC_KIND) == MC_GRPBEG || (mcptr->mc_type & MC_KIND) == MC_GRPEND) ++mcptr;
    if (direct == SEARCH_FORWARD && mcptr->mc_type == MC_BOL) {
        f->line_start = true;
        return;
    }
    int kind = mcptr->mc_type & MC_KIND;
    if ((mcptr->mc_type & MC_REPEATS) != 0) return;
    if (kind != MC_LITCHAR && kind != MC_ANY && kind != MC_CCL && kind != MC_NCCL) return;
    // In UTF-8 mode every high byte may begin a character the element
    // takes; stopping only there and at ASCII characters, the scan stays
    // on character boundaries.
    for (int c = 0; c < 256; ++c) f->ok[c] = ((utf8_mode && c >= 0x80) || mceq(c, mcptr)) ? 1 : 0;
    f->use = true;
}

// Move the scan position to the next one (itself included) where a match
// may start; FALSE at the boundary.
bool next_candidate(const StartFilter &f, LINE **pline, int *poff, int direct, Progress &progress) {
    LINE *head = curbp->b_linep;
    LINE *lp = *pline;
    int off = *poff;
    for (;;) {
        if (boundry(lp, off, direct)) return false;
        if (!work.poll()) return false;
        if (progress.due()) show_scan_progress(progress, lp, direct);
        if (f.line_start) {
            if (off == 0) break;
            lp = lforw(lp);
            off = 0;
            if (lp == head) return false;
            continue;
        }
        if (!f.use) break;
        const unsigned char *t = lp->l_text;
        int len = llength(lp);
        if (direct == SEARCH_FORWARD) {
            while (off < len && !f.ok[t[off]]) ++off;
            if (off < len) break;
            if (lforw(lp) == head) return false;  // the end of the last line
            if (f.ok[LINE_END]) break;
            lp = lforw(lp);
            off = 0;
        } else {
            while (off > 0 && !f.ok[t[off - 1]]) --off;
            if (off > 0) break;
            if (lback(lp) == head) return false;  // the start of the first line
            if (f.ok[LINE_END]) break;
            lp = lback(lp);
            off = llength(lp);
        }
    }
    *pline = lp;
    *poff = off;
    return true;
}

}  // namespace

long long last_scan_steps;

int mcscanner(int direct, int point, int repeats) {
    MC *mcptr = direct == SEARCH_FORWARD ? mcpat : tapcm;
    Progress progress("Searching");
    int status = scan(mcptr, direct, point, repeats, progress);
    progress.finish();
    int stopped = work.stopped;
    last_scan_steps = work.steps;
    work.reset(nullptr);
    return stopped ? stopped : status;
}

namespace {

int scan(MC *mcptr, int direct, int point, int repeats, Progress &progress) {
    work.reset(mcptr);
    LINE *curline = curwp->w_dotp;
    int curoff = curwp->w_doto;
    if (utf8_mode) to_character(curline, &curoff, direct);
    StartFilter filter;
    make_filter(mcptr, direct, &filter);

    while (next_candidate(filter, &curline, &curoff, direct, progress)) {
        matchline = curline;
        matchoff = curoff;
        matchlen = 0;
        LINE *lp = curline;
        int off = curoff;
        if (amatch(mcptr, direct, &lp, &off)) {
            curwp->w_flag |= WIN_MOVE;
            if ((direct ^ point) == 1) {
                curwp->w_dotp = lp;
                curwp->w_doto = off;
            } else {
                curwp->w_dotp = curline;
                curwp->w_doto = curoff;
            }
            if (direct == SEARCH_REVERSE) {
                matchline = lp;
                matchoff = off;
            }
            scan_magic = TRUE;
            int status = savematch();
            scan_magic = FALSE;
            if (status == ABORT) return ABORT;
            if (--repeats <= 0) return TRUE;
            curline = lp;
            curoff = off;
            // The next occurrence may begin where this one ended; only an
            // empty one must be stepped over, or it is found again.
            if (matchlen > 0) continue;
            if (boundry(curline, curoff, direct)) break;
        }
        if (work.stopped) return FALSE;
        step_char(&curline, &curoff, direct);
    }
    return FALSE;
}

}  // namespace

}  // namespace norvik
