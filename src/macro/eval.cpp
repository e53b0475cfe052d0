/*
 * Computes the &functions of the macro language. gtfun cuts a name to three letters, finds it in
 * the sorted table by binary search, reads as many arguments as the table says through macarg,
 * which advances the executing command line, and switches on the table index. Most string results
 * are built in one static area, so a caller must use or copy a result before the next function is
 * evaluated. Failures come back as the text ERROR, not as a status.
 */
#include "macro/eval.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/message.h"
#include "base/strings.h"
#include "command/bind.h"
#include "command/keys.h"
#include "command/loop.h"
#include "display/window.h"
#include "files/fileio.h"
#include "macro/convert.h"
#include "macro/exec.h"
#include "macro/vars.h"
#include "prompt/prompt.h"
#include "search/magic.h"
#include "search/search.h"
#include "text/buffer.h"
#include "text/chars.h"
#include "text/kill_ring.h"
#include "text/line.h"

namespace norvik {

// The count decides how many arguments gtfun takes off the command line. A new function needs a
// row here, NFUNCS raised, an enum value at the same position and a case in gtfun.
constexpr UFUNC funcs[NFUNCS] = {
    {"abs", 1}, {"add", 2}, {"and", 2}, {"asc", 1}, {"ban", 2}, {"bin", 1}, {"bno", 1},
    {"bor", 2}, {"bxo", 2}, {"cat", 2}, {"chr", 1}, {"div", 2}, {"env", 1}, {"equ", 2},
    {"exi", 1}, {"fin", 1}, {"gre", 2}, {"gro", 1}, {"gtc", 0}, {"gtk", 0}, {"ind", 1},
    {"isn", 1}, {"lef", 2}, {"len", 1}, {"les", 2}, {"low", 1}, {"mid", 3}, {"mod", 2},
    {"neg", 1}, {"not", 1}, {"or", 2},  {"rev", 1}, {"rig", 2}, {"rnd", 1}, {"seq", 2},
    {"sgr", 2}, {"sin", 2}, {"sle", 2}, {"slo", 2}, {"sub", 2}, {"sup", 2}, {"tim", 2},
    {"tri", 1}, {"tru", 1}, {"upp", 1}, {"xla", 3},
};

namespace {

// Positions in funcs, which gtfun switches on.
enum FunctionIndex {
    UF_ABS, UF_ADD, UF_AND, UF_ASC, UF_BAN, UF_BIN, UF_BNO, UF_BOR,
    UF_BXO, UF_CAT, UF_CHR, UF_DIV, UF_ENV, UF_EQU, UF_EXI, UF_FIN,
    UF_GRE, UF_GRO, UF_GTC, UF_GTK, UF_IND, UF_ISN, UF_LEF, UF_LEN,
    UF_LES, UF_LOW, UF_MID, UF_MOD, UF_NEG, UF_NOT, UF_OR, UF_REV,
    UF_RIG, UF_RND, UF_SEQ, UF_SGR, UF_SIN, UF_SLE, UF_SLO, UF_SUB,
    UF_SUP, UF_TIM, UF_TRI, UF_TRU, UF_UPP, UF_XLA,
};

// The table must stay sorted for binary, and in step with the enum.
constexpr bool table_in_order() {
    for (int i = 0; i + 1 < NFUNCS; ++i)
        if (std::string_view(funcs[i].f_name) >= std::string_view(funcs[i + 1].f_name)) return false;
    // One name past the middle and the last one are compared with their enum values: an enum value
    // left out before either would shift it by one and stop the build.
    return std::string_view(funcs[UF_XLA].f_name) == "xla" && std::string_view(funcs[UF_MID].f_name) == "mid";
}
static_assert(table_in_order(), "funcs sorted by name, one entry per enum value");

const char errorm[] = "ERROR";

constexpr int NRESULT = 256;
// Overwritten by the next function that returns a string here. An argument holds at most 127
// characters, so the longest join in UF_CAT is 254 plus the NUL and fits.
char result[NRESULT];       // string results
char xlat_result[NSTRING];  // xlat's own area
char kill_text[NSTRING];    // getkill's

// Arithmetic wraps as 32-bit two's complement: computed unsigned, where
// overflow is defined, and converted back (modular in C++20).
int wrap(unsigned int v) { return (int)v; }

const char *number(int v) { return int_asc(v); }

// The text as the result of the function, cut to the result area.
const char *text(const char *s) {
    bytecopy(result, s, NRESULT - 1);
    return result;
}

// The n characters of s from offset start (both already in range).
const char *span(const char *s, int start, int n) {
    if (n > NRESULT - 1) n = NRESULT - 1;
    std::memcpy(result, s + start, (size_t)n);
    result[n] = '\0';
    return result;
}

// With a = "abcdef", pos 3 and count 2, four characters are available from offset 2 and the result
// is "cd"; pos 9 becomes 6 and gives "f".
const char *mid(const char *a, int pos, int count) {
    int len = (int)std::strlen(a);
    if (len == 0 || count <= 0) return "";
    // A position past the end, or negative, starts at the last character;
    // 0 is taken as the first.
    if (pos > len || pos < 0) pos = len;
    if (pos == 0) pos = 1;
    int avail = len - (pos - 1);
    return span(a, pos - 1, count < avail ? count : avail);
}

const char *left(const char *a, int n) {
    int len = (int)std::strlen(a);
    if (n <= 0) return "";
    return span(a, 0, n < len ? n : len);
}

// A negative n means the whole string, unlike left, where it gives an empty one. For "abcdef" and
// n = 2 the copy starts at offset 4 and gives "ef".
const char *right(const char *a, int n) {
    int len = (int)std::strlen(a);
    if (n == 0) return "";
    if (n < 0 || n > len) n = len;
    return span(a, len - n, n);
}

const char *divide(int a, int b, bool remainder) {
    if (b == 0) {
        mlwrite("%%Division by Zero is illegal");
        return errorm;
    }
    // The one quotient that does not fit: it wraps, leaving no remainder.
    if (b == -1) return number(remainder ? 0 : wrap(0u - (unsigned)a));
    return number(remainder ? a % b : a / b);
}

const char *random_upto(int limit) {
    unsigned range = limit < 0 ? 0u - (unsigned)limit : (unsigned)limit;
    if (range == 0) return number(0);  // no range to draw from
    // The draw is taken as unsigned so that the remainder cannot be negative. The result runs from
    // 1 to range: a draw of 13 with limit 6 or -6 gives 13 % 6 + 1 = 2.
    return number(wrap((unsigned)ernd() % range + 1u));
}

const char *group_text(int g) {
    if (g < 0 || g >= MAXGROUPS) return errorm;
    return text(grpmatch[g] != nullptr ? grpmatch[g] : "");
}

const char *map_case(const char *a, const char *b, bool lower) {
    // Character 0 ends every string: it cannot be given a case.
    if (a[0] != '\0') {
        if (lower)
            setlower(a, b);
        else
            setupper(a, b);
    }
    return "";
}

}  // namespace

const char *funval(int index) { return funcs[index].f_name; }

const char *gtfun(const char *fname) {
    char fn[4];
    // Only three letters count, so "&LENGTH" and "&len" both look up "len".
    bytecopy(fn, fname, 3);
    mklower(fn);
    int fnum = binary(fn, funval, NFUNCS);
    if (fnum < 0) {
        mlwrite("%%No such function as '%s'", fn);
        return errorm;
    }

    // Local areas, because reading an argument can evaluate another function, which enters gtfun
    // again and overwrites result. Arguments the function does not take stay empty.
    char arg1[NSTRING] = "", arg2[NSTRING] = "", arg3[NSTRING] = "";
    char *args[3] = {arg1, arg2, arg3};
    for (int i = 0; i < funcs[fnum].f_type; ++i)
        if (macarg(args[i]) != TRUE) return errorm;

    // The environment and the file system are out of bounds to a
    // restricted editor.
    if (restflag && (fnum == UF_ENV || fnum == UF_EXI || fnum == UF_FIN)) {
        resterr();
        return errorm;
    }
    int i1 = asc_int(arg1), i2 = asc_int(arg2), i3 = asc_int(arg3);
    // Unsigned copies for the operations that may overflow: 2147483647 plus 1 wraps to
    // -2147483648.
    unsigned u1 = (unsigned)i1, u2 = (unsigned)i2;
    switch (fnum) {
    case UF_ABS: return number(absv(i1));
    case UF_ADD: return number(wrap(u1 + u2));
    case UF_AND: return ltos(stol(arg1) && stol(arg2));
    case UF_ASC: return number((unsigned char)arg1[0]);
    case UF_BAN: return number(i1 & i2);
    case UF_BIN: return text(transbind(arg1));
    case UF_BNO: return number(~i1);
    case UF_BOR: return number(i1 | i2);
    case UF_BXO: return number(i1 ^ i2);
    case UF_CAT:
        std::snprintf(result, sizeof result, "%s%s", arg1, arg2);
        return result;
    case UF_CHR:
        // Only the low byte counts: 321 & 0xFF is 65, the letter A. A low byte of 0 gives an empty
        // string.
        result[0] = (char)(i1 & 0xFF);
        result[1] = '\0';
        return result;
    case UF_DIV: return divide(i1, i2, false);
    case UF_ENV: {
        const char *v = std::getenv(arg1);
        return text(v != nullptr ? v : "");
    }
    case UF_EQU: return ltos(i1 == i2);
    case UF_EXI: return ltos(fexist(arg1));
    case UF_FIN: {
        const char *path = flook(arg1, TRUE);
        return text(path != nullptr ? path : "");
    }
    case UF_GRE: return ltos(i1 > i2);
    case UF_GRO: return group_text(i1);
    case UF_GTC: {
        char key[NKEYSTR];
        return text(cmdstr(getcmd(), key));
    }
    case UF_GTK:
        result[0] = (char)(tgetc() & 0xFF);
        result[1] = '\0';
        return result;
    case UF_IND: {
        // The argument's value is itself evaluated as a token: when %a holds "%b", the argument
        // arrives as "%b" and the result is the value of %b.
        char tok[NSTRING];
        bytecopy(tok, arg1, NSTRING - 1);
        return text(fixnull(getval(tok)));
    }
    case UF_ISN: return ltos(is_num(arg1));
    case UF_LEF: return left(arg1, i2);
    case UF_LEN: return number((int)std::strlen(arg1));
    case UF_LES: return ltos(i1 < i2);
    case UF_LOW: return text(mklower(arg1));
    case UF_MID: return mid(arg1, i2, i3);
    case UF_MOD: return divide(i1, i2, true);
    case UF_NEG: return number(wrap(0u - u1));
    case UF_NOT: return ltos(!stol(arg1));
    case UF_OR: return ltos(stol(arg1) || stol(arg2));
    case UF_REV: return text(strrev(arg1));
    case UF_RIG: return right(arg1, i2);
    case UF_RND: return random_upto(i1);
    case UF_SEQ: return ltos(std::strcmp(arg1, arg2) == 0);
    case UF_SGR: return ltos(std::strcmp(arg1, arg2) > 0);
    case UF_SIN: return number(sindex(arg1, arg2));
    case UF_SLE: return ltos(std::strcmp(arg1, arg2) < 0);
    case UF_SLO: return map_case(arg1, arg2, true);
    case UF_SUB: return number(wrap(u1 - u2));
    case UF_SUP: return map_case(arg1, arg2, false);
    case UF_TIM: return number(wrap(u1 * u2));
    case UF_TRI: return text(trimstr(arg1));
    case UF_TRU: return ltos(i1 == 42);
    case UF_UPP: return text(mkupper(arg1));
    case UF_XLA: return xlat(arg1, arg2, arg3);
    }
    return errorm;
}

int sindex(const char *source, const char *pattern) {
    // Each start is tried in turn; running out of pattern, not of source, is the match. "l" in
    // "hello" matches at offset 2 and returns 3. An empty pattern gives 1, or 0 when source is
    // empty too.
    for (int pos = 0; source[pos] != '\0'; ++pos) {
        const char *s = source + pos;
        const char *p = pattern;
        while (*p != '\0' && *s != '\0' && eq((unsigned char)*s, (unsigned char)*p)) {
            ++s;
            ++p;
        }
        if (*p == '\0') return pos + 1;
    }
    return 0;
}

char *xlat(const char *source, const char *lookup, const char *trans) {
    int tlen = (int)std::strlen(trans);
    int out = 0;
    for (const char *s = source; *s != '\0' && out < NSTRING - 1; ++s) {
        // The first occurrence in lookup counts when a character is there twice. "banana" with
        // lookup "an" and trans "o" gives "booo": each a becomes o, and n, at position 1, has no
        // partner and is dropped.
        const char *hit = std::strchr(lookup, *s);
        if (hit == nullptr) {
            xlat_result[out++] = *s;
            continue;
        }
        int at = (int)(hit - lookup);
        if (at < tlen) xlat_result[out++] = trans[at];
    }
    xlat_result[out] = '\0';
    return xlat_result;
}

const char *getkill() {
    int out = 0;
    kill_ring.each_byte(kill_ring.current(), [&](unsigned char c) {
        // The last byte is kept for the NUL. A NUL inside the kill entry ends the text early for
        // callers that read it as a C string.
        if (out >= NSTRING - 1) return false;
        kill_text[out++] = (char)c;
        return true;
    });
    kill_text[out] = '\0';
    return kill_text;
}

int desfunc(int, int) {
    BUFFER *bp = bfind("Function list", TRUE, BUF_INVISIBLE);
    if (bp == nullptr || bclear(bp) != TRUE) {
        mlwrite("Can not display function list");
        return FALSE;
    }
    mlwrite("[Building function list]");
    for (const UFUNC &f : funcs) {
        char line[8];
        std::snprintf(line, sizeof line, "&%s", f.f_name);
        if (addline(bp, line) != TRUE) return FALSE;
    }
    if (addline(bp, "") != TRUE) return FALSE;
    wpopup(bp);
    mlerase();
    return TRUE;
}

}  // namespace norvik
