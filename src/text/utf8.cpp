#include "text/utf8.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <initializer_list>
#include <langinfo.h>

#include "base/limits.h"
#include "text/chars.h"

namespace norvik {

bool utf8_mode = false;

namespace {

bool locale_is_utf8() {
    const char *cs = nl_langinfo(CODESET);
    return cs != nullptr && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
}

// The wide-character functions need a UTF-8 LC_CTYPE; when none can be
// had, widths come from the small table below.
bool have_wide_locale = false;

// A UTF-8 LC_CTYPE for the wide-character functions when the mode is
// forced on in another locale.
bool use_utf8_locale() {
    for (const char *name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
        if (std::setlocale(LC_CTYPE, name) != nullptr && locale_is_utf8()) return true;
    std::setlocale(LC_CTYPE, "C");
    return false;
}

// Widths without a UTF-8 locale: combining marks 0, the wide East Asian
// blocks 2, the rest 1.
int table_width(unsigned cp) {
    if ((cp >= 0x300 && cp <= 0x36F) || (cp >= 0x1AB0 && cp <= 0x1AFF) || (cp >= 0x1DC0 && cp <= 0x1DFF) ||
        (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0xFE20 && cp <= 0xFE2F) || cp == 0x200B || cp == 0x200D)
        return 0;
    if ((cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF && cp != 0x303F) ||
        (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) ||
        (cp >= 0xFF00 && cp <= 0xFF60) || (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x1F300 && cp <= 0x1F64F) ||
        (cp >= 0x1F900 && cp <= 0x1F9FF) || (cp >= 0x20000 && cp <= 0x3FFFD))
        return 2;
    return 1;
}

// The widths of the Basic Multilingual Plane, as found: the width plus 2,
// 0 when not yet looked up. Searches and the display ask for the same few
// characters very often.
signed char bmp_width[0x10000];

void forget_widths() { std::memset(bmp_width, 0, sizeof bmp_width); }

int library_width(unsigned cp) {
    if (!have_wide_locale) return table_width(cp);
    int w = ::wcwidth((wchar_t)cp);
    return w > 2 ? 2 : w;
}

bool is_cont(unsigned char c) { return (c & 0xC0) == 0x80; }

// A character that joins the unit before it.
bool joins(const unsigned char *text, int n, int i, int *len) {
    unsigned cp;
    int l = utf8_decode(text + i, n - i, &cp);
    if (l == 0 || utf8_width(cp) != 0) return false;
    *len = l;
    return true;
}

// A unit start at or before offset i, found near i: a byte that is neither
// a continuation byte nor a joining character starts a unit; after a long
// run of such bytes the line's start is taken.
int sync_point(const unsigned char *text, int n, int i) {
    int start = i;
    int more;
    while (start > 0 && i - start < 64 && (is_cont(text[start]) || joins(text, n, start, &more))) --start;
    if (start > 0 && (is_cont(text[start]) || joins(text, n, start, &more))) start = 0;
    return start;
}

}  // namespace

void utf8_set(bool on) {
    forget_widths();
    utf8_mode = on;
    if (on)
        have_wide_locale = locale_is_utf8() || use_utf8_locale();
    else
        std::setlocale(LC_CTYPE, "C");
}

void utf8_select(int argc, char **argv) {
    int forced = -1;  // -1 the locale decides
    const char *env = std::getenv("NORVIK_UTF8");
    if (env != nullptr) {
        if (std::strcmp(env, "1") == 0 || std::strcmp(env, "on") == 0) forced = 1;
        if (std::strcmp(env, "0") == 0 || std::strcmp(env, "off") == 0) forced = 0;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--utf8") == 0) forced = 1;
        if (std::strcmp(argv[i], "--no-utf8") == 0) forced = 0;
    }
    if (forced == 0) {
        utf8_mode = false;
        return;  // the program's "C" locale stays
    }
    bool env_utf8 = std::setlocale(LC_CTYPE, "") != nullptr && locale_is_utf8();
    if (forced == -1 && !env_utf8) {
        // Not UTF-8: back to "C", so every library answer is today's.
        std::setlocale(LC_CTYPE, "C");
        utf8_mode = false;
        return;
    }
    utf8_mode = true;
    have_wide_locale = env_utf8 || use_utf8_locale();
    forget_widths();
}

int utf8_decode(const unsigned char *s, int n, unsigned *cp) {
    if (n < 2 || s[0] < 0xC2 || s[0] > 0xF4) return 0;
    unsigned c = s[0];
    int len;
    unsigned min;
    if (c < 0xE0) {
        len = 2;
        c &= 0x1F;
        min = 0x80;
    } else if (c < 0xF0) {
        len = 3;
        c &= 0x0F;
        min = 0x800;
    } else {
        len = 4;
        c &= 0x07;
        min = 0x10000;
    }
    if (n < len) return 0;
    for (int k = 1; k < len; ++k) {
        if (!is_cont(s[k])) return 0;
        c = (c << 6) | (s[k] & 0x3Fu);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    *cp = c;
    return len;
}

int utf8_encode(unsigned cp, unsigned char *out) {
    if (cp < 0x80) {
        out[0] = (unsigned char)cp;
        return 1;
    }
    if (cp < 0x800) {
        out[0] = (unsigned char)(0xC0 | (cp >> 6));
        out[1] = (unsigned char)(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = (unsigned char)(0xE0 | (cp >> 12));
        out[1] = (unsigned char)(0x80 | ((cp >> 6) & 0x3F));
        out[2] = (unsigned char)(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = (unsigned char)(0xF0 | (cp >> 18));
    out[1] = (unsigned char)(0x80 | ((cp >> 12) & 0x3F));
    out[2] = (unsigned char)(0x80 | ((cp >> 6) & 0x3F));
    out[3] = (unsigned char)(0x80 | (cp & 0x3F));
    return 4;
}

int utf8_width(unsigned cp) {
    if (cp < 0xA0) return (cp >= 0x20 && cp < 0x7F) ? 1 : -1;  // C0 and C1 controls show as bytes
    if (cp >= 0x10000) return library_width(cp);
    if (bmp_width[cp] == 0) bmp_width[cp] = (signed char)(library_width(cp) + 2);
    return bmp_width[cp] - 2;
}

Unit unit_at(const unsigned char *text, int n, int i) {
    Unit u{1, 1, false, text[i]};
    if (!utf8_mode) return u;
    unsigned cp = text[i];
    int len = 1;
    int width;
    if (cp < 0x80) {
        if (cp < 0x20 || cp == 0x7F) return u;
        width = 1;
    } else {
        len = utf8_decode(text + i, n - i, &cp);
        if (len == 0) return u;
        width = utf8_width(cp);
        if (width < 0) return Unit{len, 0, false, text[i]};  // a character shown as its bytes
        if (width == 0) width = 1;  // a mark with nothing to join is drawn on a blank
    }
    int more;
    while (i + len < n && joins(text, n, i + len, &more)) len += more;
    return Unit{len, width, true, cp};
}

bool unit_boundary(const unsigned char *text, int n, int i) {
    if (!utf8_mode || i <= 0 || i >= n) return true;
    int p = sync_point(text, n, i);
    while (p < i) p += unit_at(text, n, p).len;
    return p == i;
}

int unit_next(const unsigned char *text, int n, int i) {
    if (!utf8_mode) return i + 1;
    int p = sync_point(text, n, i);
    for (;;) {
        int next = p + unit_at(text, n, p).len;
        if (next > i) return next;
        p = next;
    }
}

int unit_prev(const unsigned char *text, int n, int i) {
    if (!utf8_mode) return i - 1;
    int target = i - 1;
    int p = sync_point(text, n, target);
    for (;;) {
        int next = p + unit_at(text, n, p).len;
        if (next > target) return p;
        p = next;
    }
}

namespace {
unsigned char col_bytes[4];
int col_have, col_want;
}  // namespace

void utf8_columns_reset() { col_have = 0; }

int utf8_columns(unsigned char c) {
    if (!utf8_mode) return 1;
    int broken = 0;
    if (col_have > 0) {
        if ((c & 0xC0) == 0x80) {
            col_bytes[col_have++] = c;
            if (col_have < col_want) return 0;
            unsigned cp;
            int len = col_have;
            col_have = 0;
            if (utf8_decode(col_bytes, len, &cp) != len) return 1;
            int w = utf8_width(cp);
            return w < 0 ? 1 : w;
        }
        col_have = 0;
        broken = 1;
    }
    if (c >= 0xC2 && c <= 0xF4) {
        col_bytes[0] = c;
        col_have = 1;
        col_want = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        return broken;
    }
    return broken + 1;
}

int last_unit(const char *s, int n, int *columns) {
    const unsigned char *t = (const unsigned char *)s;
    int start = unit_prev(t, n, n);
    Unit u = unit_at(t, n, start);
    if (u.len == 1 || !u.printable)
        *columns = -1;  // a single byte: the caller's own count
    else
        *columns = utf8_width(u.cp) == 0 ? 0 : u.width;  // a lone mark echoed on nothing
    return start;
}

int unit_case(unsigned char *text, int n, int i, int to) {
    Unit u = unit_at(text, n, i);
    if (!utf8_mode || text[i] < 0x80) {
        if (to == 'U')
            uppercase(text + i);
        else
            lowercase(text + i);
        return u.len;
    }
    if (!u.printable) return u.len;
    unsigned other = wide_case(u.cp, to);
    if (other != u.cp) utf8_encode(other, text + i);  // of the same length
    return u.len;
}

unsigned wide_case(unsigned cp, int to) {
    if (cp < 0x80 || !have_wide_locale || utf8_width(cp) < 0) return cp;
    wint_t other = to == 'U' ? std::towupper((wint_t)cp) : std::towlower((wint_t)cp);
    if ((unsigned)other > 0x10FFFF || ((unsigned)other >= 0xD800 && (unsigned)other <= 0xDFFF)) return cp;
    unsigned char a[4], b[4];
    return utf8_encode((unsigned)other, a) == utf8_encode(cp, b) ? (unsigned)other : cp;
}

bool same_folded(unsigned a, unsigned b) {
    if (a == b) return true;
    if (a < 0x80 || b < 0x80) return a < 0x80 && b < 0x80 && upperc((int)a) == upperc((int)b);
    return wide_case(a, 'L') == wide_case(b, 'L') || wide_case(a, 'U') == wide_case(b, 'U');
}

void string_case(char *s, int to) {
    unsigned char *t = (unsigned char *)s;
    int n = (int)std::strlen(s);
    for (int i = 0; i < n;) i += unit_case(t, n, i, to);
}

bool unit_isletter(const unsigned char *text, int n, int i) {
    if (!utf8_mode || text[i] < 0x80) return isletter(text[i]) == TRUE;
    Unit u = unit_at(text, n, i);
    if (!u.printable) return false;
    if (!have_wide_locale) return true;  // any printable non-ASCII character
    return std::iswalpha((wint_t)u.cp) != 0;
}

}  // namespace norvik
