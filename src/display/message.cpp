#include "display/message.h"

#include <cstdarg>

#include "display/redisplay.h"
#include "terminal/term.h"
#include "text/utf8.h"

namespace norvik {

int mpresf = FALSE;
char lastmesg[NSTRING];

namespace {

char *lastptr = lastmesg;  // where the next recorded character goes

const char digits[] = "0123456789ABCDEF";

// Every byte of a message passes here. A control byte never reaches the
// terminal as it is: messages carry outside text (file names, lock files,
// variables, command output), and ESC, CR or BEL from there must not move
// the cursor, change the title or ring, so it shows as a caret and a
// letter, like the echo of a reply.
void put_counted(int c) {
    if (c < 0x20 || c == 0x7F) {
        mlout('^');
        mlout(c ^ 0x40);
        ttcol += 2;
        return;
    }
    mlout(c);
    ttcol += c >= 0x80 ? utf8_columns((unsigned char)c) : 1;
}

// Digits of a magnitude, most significant first.
void put_magnitude(unsigned long long v, int radix) {
    char buf[72];
    int n = 0;
    do {
        buf[n++] = digits[v % (unsigned)radix];
        v /= (unsigned)radix;
    } while (v != 0);
    while (n > 0) put_counted(buf[--n]);
}

void put_signed(long long v, int radix) {
    if (radix < 2 || radix > 16) radix = 10;
    if (v < 0) {
        put_counted('-');
        put_magnitude(0ULL - (unsigned long long)v, radix);
    } else {
        put_magnitude((unsigned long long)v, radix);
    }
}

}  // namespace

void message_reset() {
    mpresf = FALSE;
    lastmesg[0] = '\0';
    lastptr = lastmesg;
}

void mlout(int c) {
    if (ttcol + 1 < term.t_ncol) term.t_putchar(c);
    if (lastptr < lastmesg || lastptr > lastmesg + NSTRING - 1) lastptr = lastmesg;
    if (c == '\b') {
        if (lastptr > lastmesg) --lastptr;
    } else if (lastptr < lastmesg + NSTRING - 1) {
        *lastptr++ = (char)c;
    }
    *lastptr = '\0';
}

void mlputs(const char *s) {
    if (s == nullptr) return;
    while (*s != '\0') put_counted((unsigned char)*s++);
}

void mlputi(int i, int radix) { put_signed(i, radix); }

void mlputli(long l, int radix) { put_signed(l, radix); }

void mlputf(int s) {
    long long v = s < 0 ? -(long long)s : s;
    if (s < 0) put_counted('-');
    put_signed(v / 100, 10);
    put_counted('.');
    put_counted((int)('0' + (v % 100) / 10));
    put_counted((int)('0' + v % 10));
}

namespace {

// The message writer. Without arguments (ap NULL) a directive that would
// take one writes nothing, so a forced text can never read garbage.
// Without directives the text is shown as it is; scroll lets a line feed
// at its very start through as one.
void write_message(const char *fmt, va_list *ap, bool directives = true, bool scroll = true) {
    if (!discmd) return;
    term.t_setfor(gfcolor);
    term.t_setback(gbcolor);
    if (!eolexist) {
        mlerase();
        term.t_flush();
    }
    movecursor(term.t_nrow, 0);
    utf8_columns_reset();
    lastptr = lastmesg;
    lastmesg[0] = '\0';

    for (const char *p = fmt; p != nullptr && *p != '\0'; ++p) {
        unsigned char c = (unsigned char)*p;
        if (p == fmt && c == '\n' && scroll) {
            // The line feed that pushes the screen up a row, keeping an
            // error report above what comes next.
            mlout(c);
            ++ttcol;
            continue;
        }
        if (c != '%' || !directives) {
            put_counted(c);
            continue;
        }
        c = (unsigned char)*++p;
        if (c == '\0') break;
        switch (c) {
        case 'd':
            if (ap) mlputi(va_arg(*ap, int), 10);
            break;
        case 'o':
            if (ap) mlputi(va_arg(*ap, int), 8);
            break;
        case 'x':
            if (ap) mlputi(va_arg(*ap, int), 16);
            break;
        case 'D':
            if (ap) mlputli(va_arg(*ap, long), 10);
            break;
        case 's':
            if (ap) mlputs(va_arg(*ap, const char *));
            break;
        case 'f':
            if (ap) mlputf(va_arg(*ap, int));
            break;
        default: put_counted(c); break;
        }
    }

    if (eolexist) term.t_eeol();
    term.t_flush();
    mpresf = TRUE;
    *lastptr = '\0';
}

}  // namespace

void mlwrite(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    write_message(fmt, &ap);
    va_end(ap);
}

void mlforce(const char *s) {
    int old = discmd;
    discmd = TRUE;
    write_message(s, nullptr);
    discmd = old;
}

void mlabort(const char *s) { mlforce(s); }

void mltext(const char *s) {
    int old = discmd;
    discmd = TRUE;
    write_message(s, nullptr, false, false);
    discmd = old;
}

void mlerase() {
    movecursor(term.t_nrow, 0);
    if (!discmd) return;
    term.t_setfor(gfcolor);
    term.t_setback(gbcolor);
    if (eolexist) {
        term.t_eeol();
    } else {
        for (int i = 0; i < term.t_ncol - 1; ++i) term.t_putchar(' ');
        ttcol += term.t_ncol - 1;
        movecursor(term.t_nrow, 0);
    }
    term.t_flush();
    mpresf = FALSE;
}

void mlferase() {
    int old = discmd;
    discmd = TRUE;
    mlerase();
    discmd = old;
}

int rdonly() {
    term.t_beep();
    mlwrite("[Key illegal in VIEW mode]");
    return FALSE;
}

int resterr() {
    term.t_beep();
    mlwrite("[That command is RESTRICTED]");
    return FALSE;
}

}  // namespace norvik
