#include "search/search.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/command_flags.h"
#include "base/interrupt.h"
#include "base/message.h"
#include "base/strings.h"
#include "command/bind.h"
#include "macro/exec.h"
#include "prompt/prompt.h"
#include "search/magic.h"
#include "text/chars.h"
#include "text/utf8.h"

namespace norvik {

SearchState search_state;

namespace {

constexpr int LINE_END = '\r';

bool exact_mode() { return (curbp->b_mode & MODE_EXACT) != 0; }

bool magic_mode() { return (curbp->b_mode & MODE_MAGIC) != 0; }

// The count of a command that runs in the opposite direction for a
// negative argument; -INT_MIN does not exist.
int opposite(int n) { return n == INT_MIN ? INT_MAX : -n; }

// UTF-8 mode with a pattern holding multibyte characters: outside EXACT
// mode those match their other case too (see unit_case: only cases of
// the same encoded length), so a byte of such a character stands for
// several; the skips for high bytes are kept as short as any of them.
bool fold_wide;

bool pattern_has_multibyte() {
    for (const unsigned char *p = (const unsigned char *)pat; *p != '\0'; ++p)
        if (*p >= 0x80) return true;
    return false;
}

void shorten_high_skips(int *table) {
    int least = INT_MAX;
    for (int b = 0x80; b < 256; ++b)
        if (table[b] < least) least = table[b];
    for (int b = 0x80; b < 256; ++b) table[b] = least;
}

// Do two characters of the same length match, case aside?
bool same_character(const unsigned char *a, const unsigned char *b, int len) {
    if (std::memcmp(a, b, (size_t)len) == 0) return true;
    unsigned ca, cb;
    if (utf8_decode(a, len, &ca) != len || utf8_decode(b, len, &cb) != len) return false;
    return same_folded(ca, cb);
}

}  // namespace

bool text_matches(LINE **lp, int *off, const unsigned char *s, int n) {
    for (int i = 0; i < n;) {
        unsigned cp;
        int len = (utf8_mode && s[i] >= 0x80) ? utf8_decode(s + i, n - i, &cp) : 0;
        if (len == 0) {
            if (!eq(nextch(lp, off, SEARCH_FORWARD), s[i])) return false;
            ++i;
            continue;
        }
        unsigned char text[4];
        for (int k = 0; k < len; ++k) {
            int c = nextch(lp, off, SEARCH_FORWARD);
            if (c == LINE_END) return false;
            text[k] = (unsigned char)c;
        }
        bool same = exact_mode() ? std::memcmp(s + i, text, (size_t)len) == 0 : same_character(s + i, text, len);
        if (!same) return false;
        i += len;
    }
    return true;
}

namespace {

void set_skip(int *table, unsigned char c, int value) {
    table[c] = value;
    if (isletter(c)) table[(unsigned char)chcase(c)] = value;
}

// Move a scan position by skips until the character at it can end a
// forward occurrence (begin a backward one), then to where that
// occurrence would start (just after its end, backward). TRUE when the
// end of the stream was reached first, ABORT when the abort key came;
// on the way it shows its progress.
int fbound(int jump, LINE **pline, int *poff, int direct, Progress &progress) {
    LINE *lp = *pline;
    int off = *poff;
    LINE *head = curbp->b_linep;

    if (direct == SEARCH_FORWARD) {
        // A one-character pattern takes no skip before its first look,
        // and there is nothing to look at on the header line.
        if (lp == head) return TRUE;
        while (jump != 0) {
            off += jump;
            while (off > llength(lp)) {
                off -= llength(lp) + 1;
                lp = lforw(lp);
                if (lp == head) return TRUE;
                if (interrupted()) return ABORT;
                if (progress.due()) show_scan_progress(progress, lp, direct);
            }
            jump = off == llength(lp) ? deltaf[LINE_END] : deltaf[lgetc(lp, off)];
        }
        off -= patlenadd;
        while (off < 0) {
            lp = lback(lp);
            off += llength(lp) + 1;
        }
    } else {
        ++jump;
        while (jump != 0) {
            off -= jump;
            while (off < 0) {
                lp = lback(lp);
                if (lp == head) return TRUE;
                off += llength(lp) + 1;
                if (interrupted()) return ABORT;
                if (progress.due()) show_scan_progress(progress, lp, direct);
            }
            jump = off == llength(lp) ? deltab[LINE_END] : deltab[lgetc(lp, off)];
        }
        off += patlenadd + 1;
        while (off > llength(lp)) {
            off -= llength(lp) + 1;
            lp = lforw(lp);
        }
    }
    *pline = lp;
    *poff = off;
    return FALSE;
}

// Copy len characters of the stream from (lp, off) into dst, line ends as
// 13; stops early at the end of the buffer. Returns the count copied.
int copy_stream(LINE *lp, int off, int len, char *dst) {
    LINE *head = curbp->b_linep;
    int done = 0;
    while (done < len && lp != head) {
        int avail = llength(lp) - off;
        int want = len - done;
        if (want <= avail) {
            std::memcpy(dst + done, lp->l_text + off, (size_t)want);
            done += want;
            break;
        }
        std::memcpy(dst + done, lp->l_text + off, (size_t)avail);
        done += avail;
        dst[done++] = LINE_END;
        lp = lforw(lp);
        off = 0;
    }
    return done;
}

// A fresh NUL-terminated copy of a stretch of text, or NULL.
char *stream_text(LINE *lp, int off, int len, int *copied) {
    if (len < 0) len = 0;
    char *s = (char *)std::malloc((size_t)len + 1);
    if (s == nullptr) return nullptr;
    *copied = copy_stream(lp, off, len, s);
    s[*copied] = '\0';
    return s;
}

void free_group_texts() {
    for (int i = 1; i < MAXGROUPS; ++i) {
        std::free(grpmatch[i]);
        grpmatch[i] = nullptr;
        grpmatch_len[i] = 0;
    }
}

}  // namespace

void search_reset() {
    search_free();
    pat[0] = tap[0] = rpat[0] = '\0';
    matchline = nullptr;
    matchoff = 0;
    searchtype = 0;
    setjtable();
}

void search_free() {
    mcclear();
    rmcclear();
    // Plain matches exist without a compiled pattern.
    std::free(patmatch);
    patmatch = grpmatch[0] = nullptr;
    grpmatch_len[0] = 0;
    free_group_texts();
}

int search_startup(const char *pattern) {
    bytecopy(pat, pattern, NPAT - 1);
    setjtable();
    mcclear();
    return forwhunt(FALSE, 1);
}

int readpattern(const char *prompt, char *apat, int srch) {
    char tpat[NPAT];
    // A command line supplies the answer; nothing is asked.
    if (!clexec) mlprompt(prompt, apat, sterm);
    int status = nextarg(nullptr, tpat, NPAT, sterm);
    if (status == TRUE) {
        lastflag &= ~CMD_SEARCH;
        bytecopy(apat, tpat, NPAT - 1);
        if (srch) setjtable();
    } else if (status == FALSE && apat[0] != '\0') {
        status = TRUE;
    }
    if (status != TRUE) return status;
    if (magic_mode()) return srch ? mcstr() : rmcstr();
    mcclear();
    rmcclear();
    return TRUE;
}

void setjtable() {
    int m = (int)std::strlen(pat);
    bytecopy(tap, pat, NPAT - 1);
    strrev(tap);
    matchlen = m;
    patlenadd = m - 1;
    for (int i = 0; i < 256; ++i) deltaf[i] = deltab[i] = m;
    for (int i = 0; i < m - 1; ++i) {
        set_skip(deltaf, (unsigned char)pat[i], m - 1 - i);
        set_skip(deltab, (unsigned char)tap[i], m - 1 - i);
    }
    if (m == 0) {
        lastchfjump = lastchbjump = 0;
        return;
    }
    unsigned char last = (unsigned char)pat[m - 1];
    unsigned char first = (unsigned char)pat[0];
    lastchfjump = patlenadd + deltaf[last];
    lastchbjump = patlenadd + deltab[first];
    set_skip(deltaf, last, 0);
    set_skip(deltab, first, 0);
    fold_wide = utf8_mode && pattern_has_multibyte();
    if (fold_wide) {
        shorten_high_skips(deltaf);
        shorten_high_skips(deltab);
        // After a failed look the scan moves on by one: always safe.
        lastchfjump = lastchbjump = patlenadd + 1;
    }
}

int eq(int a, int b) {
    a &= 0xFF;
    b &= 0xFF;
    if (!exact_mode()) {
        if (is_lower(a)) a = chcase(a);
        if (is_lower(b)) b = chcase(b);
    }
    return a == b ? TRUE : FALSE;
}

int nextch(LINE **pline, int *poff, int direct) {
    LINE *lp = *pline;
    int off = *poff;
    int c;
    if (direct == SEARCH_FORWARD) {
        if (off == llength(lp)) {
            *pline = lforw(lp);
            off = 0;
            c = LINE_END;
        } else {
            c = lgetc(lp, off++);
        }
    } else {
        if (off == 0) {
            lp = lback(lp);
            *pline = lp;
            off = llength(lp);
            c = LINE_END;
        } else {
            c = lgetc(lp, --off);
        }
    }
    *poff = off;
    return c;
}

int boundry(LINE *lp, int off, int direct) {
    LINE *head = curbp->b_linep;
    if (direct == SEARCH_FORWARD)
        return (lp == head || (off == llength(lp) && lforw(lp) == head)) ? TRUE : FALSE;
    return (off == 0 && lback(lp) == head) ? TRUE : FALSE;
}

namespace {

int scan(int direct, int point, int repeats, Progress &progress);

}  // namespace

int scanner(int direct, int point, int repeats) {
    Progress progress("Searching");
    int status = scan(direct, point, repeats, progress);
    progress.finish();
    return status;
}

void show_scan_progress(Progress &progress, const LINE *at, int direct) {
    // Lines from dot to where the scan is, of the lines from dot to the
    // end it goes to: a walk a few times a second.
    LINE *head = curbp->b_linep;
    long long done = 0, total = 0;
    bool passed = false;
    for (LINE *lp = curwp->w_dotp; lp != head; lp = direct == SEARCH_FORWARD ? lforw(lp) : lback(lp)) {
        if (lp == at) passed = true;
        if (!passed) ++done;
        ++total;
    }
    progress.show(done, total);
}

namespace {

int scan(int direct, int point, int repeats, Progress &progress) {
    // An empty pattern has no last character to key the skips on.
    if (pat[0] == '\0') return FALSE;
    const unsigned char *text = (const unsigned char *)(direct == SEARCH_FORWARD ? pat : tap);
    int failjump = direct == SEARCH_FORWARD ? lastchfjump : lastchbjump;
    LINE *curline = curwp->w_dotp;
    int curoff = curwp->w_doto;
    int jump = patlenadd;

    for (;;) {
        int bound = fbound(jump, &curline, &curoff, direct, progress);
        if (bound == ABORT || interrupted()) return interrupt_abort();
        if (bound) return FALSE;
        matchline = curline;
        matchoff = curoff;
        LINE *scanline = curline;
        int scanoff = curoff;
        bool matched;
        if (fold_wide && !exact_mode()) {
            // Backward, the occurrence ends here: compare it from its start.
            if (direct == SEARCH_REVERSE)
                for (int k = 0; k <= patlenadd; ++k) nextch(&scanline, &scanoff, SEARCH_REVERSE);
            LINE *lp = scanline;
            int off = scanoff;
            matched = text_matches(&lp, &off, (const unsigned char *)pat, (int)std::strlen(pat));
            if (direct == SEARCH_FORWARD) {
                scanline = lp;
                scanoff = off;
            }
        } else {
            const unsigned char *p = text;
            while (*p != '\0' && eq(nextch(&scanline, &scanoff, direct), *p)) ++p;
            matched = *p == '\0';
        }
        if (!matched) {
            jump = failjump;
            continue;
        }

        curwp->w_flag |= WIN_MOVE;
        if ((direct ^ point) == 1) {
            curwp->w_dotp = scanline;
            curwp->w_doto = scanoff;
        } else {
            curwp->w_dotp = matchline;
            curwp->w_doto = matchoff;
        }
        if (direct == SEARCH_REVERSE) {
            matchline = scanline;
            matchoff = scanoff;
        }
        // A magic match may have left another length behind.
        matchlen = patlenadd + 1;
        if (savematch() == ABORT) return ABORT;
        if (--repeats <= 0) return TRUE;
        // The next occurrence may begin right after this one: start over
        // from its far end as a fresh scan would.
        curline = scanline;
        curoff = scanoff;
        jump = patlenadd;
    }
}

}  // namespace

int savematch() {
    std::free(patmatch);
    patmatch = grpmatch[0] = nullptr;
    grpmatch_len[0] = 0;
    free_group_texts();

    int status = TRUE;
    int copied = 0;
    patmatch = stream_text(matchline, matchoff, matchlen, &copied);
    if (patmatch == nullptr) {
        status = ABORT;
    } else {
        grpmatch[0] = patmatch;
        grpmatch_len[0] = copied;
    }
    // Group positions are only recorded by the magic matcher; after a
    // plain scan they describe some earlier match.
    if (scan_magic) {
        for (int i = 1; i <= group_count && i < MAXGROUPS; ++i) {
            long size = group_reg[i].r_size + group_len[i];
            if (size < 0) size = 0;
            if (size > matchlen) size = matchlen;
            char *s = stream_text(group_reg[i].r_linep, group_reg[i].r_offset, (int)size, &copied);
            if (s == nullptr) {
                status = ABORT;
                continue;
            }
            grpmatch[i] = s;
            grpmatch_len[i] = copied;
        }
    }
    if (status == ABORT) mlabort("%%Out of memory");
    return status;
}

int forwhunt(int f, int n) {
    if (n < 0) return backhunt(f, opposite(n));
    if (pat[0] == '\0') {
        mlwrite("No pattern set");
        return FALSE;
    }
    if (magic_mode() && mcpat[0].mc_type == MC_END && mcstr() != TRUE) return FALSE;

    int point = POINT_END;
    if (searchtype == 1) {
        point = POINT_BEGIN;
        // Dot stands on the start of the occurrence found last.
        if (lastflag & CMD_SEARCH) n = n < 2 ? 2 : (n < INT_MAX ? n + 1 : n);
    }
    int status = (magic_mode() && magical) ? mcscanner(SEARCH_FORWARD, point, n)
                                           : scanner(SEARCH_FORWARD, point, n);
    if (status == FALSE) mlwrite("Not found ");
    thisflag |= CMD_SEARCH;
    return status;
}

int backhunt(int f, int n) {
    if (n < 0) return forwhunt(f, opposite(n));
    if (tap[0] == '\0') {
        mlwrite("No pattern set");
        return FALSE;
    }
    if (magic_mode() && tapcm[0].mc_type == MC_END && mcstr() != TRUE) return FALSE;

    int point = POINT_BEGIN;
    if (searchtype == 2) {
        point = POINT_END;
        if (lastflag & CMD_SEARCH) n = n < 2 ? 2 : (n < INT_MAX ? n + 1 : n);
    }
    int status = (magic_mode() && magical) ? mcscanner(SEARCH_REVERSE, point, n)
                                           : scanner(SEARCH_REVERSE, point, n);
    if (status == FALSE) mlwrite("Not found ");
    thisflag |= CMD_SEARCH;
    return status;
}

int forwsearch(int f, int n) {
    if (n < 0) return backsearch(f, opposite(n));
    int status = readpattern("Search ", pat, TRUE);
    if (status == TRUE) status = forwhunt(f, n);
    return status;
}

int backsearch(int f, int n) {
    if (n < 0) return forwsearch(f, opposite(n));
    int status = readpattern("Reverse search ", pat, TRUE);
    if (status == TRUE) status = backhunt(f, n);
    return status;
}

}  // namespace norvik
