/*
 * Runs macros held in buffers and stores new ones. dobuf copies the buffer's lines into a Script,
 * scan_loops checks the loops and lists where each begins and ends, and run_lines walks the copy
 * by index, handling directives itself and passing other lines to docmd. A command may start
 * another macro, so dobuf can be entered again: it counts its depth, resets execlevel and puts
 * execstr back. While mstore is set, lines go to bstore instead of being run, until !endm. While
 * macbug is set, debug is asked before a line is acted on.
 */
#include "macro/macro_buffer.h"

#include "base/interrupt.h"
#include "base/strings.h"
#include "command/bind.h"
#include "command/buffer_commands.h"
#include "command/keys.h"
#include "command/loop.h"
#include "display/message.h"
#include "display/redisplay.h"
#include "files/file.h"
#include "macro/convert.h"
#include "macro/eval.h"
#include "macro/exec.h"
#include "prompt/prompt.h"
#include "terminal/term.h"
#include "text/buffer.h"
#include "text/line.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace norvik {

int mstore;
// Meaningful only while mstore is set; start_storing sets the two together and !endm clears both.
// They outlast one dobuf, so storing goes on in the next macro run until !endm is met.
BUFFER *bstore;
int macbug;
char golabel[NSTRING];
char outline[NSTRING];

namespace {

// The directives, in the order of their numbers, and how many characters
// of each name are compared (so "!endwhilex" is "!endwhile").
enum { DIF, DELSE, DENDIF, DGOTO, DRETURN, DENDM, DWHILE, DENDWHILE, DBREAK, DFORCE, NUMDIRS };
const char *const dname[NUMDIRS] = {"if", "else", "endif", "goto", "return",
                                    "endm", "while", "endwhile", "break", "force"};
const int dname_len[NUMDIRS] = {2, 4, 5, 4, 6, 4, 5, 7, 5, 5};

char track[NSTRING];  // the debugger's track command line, empty when none
int macro_depth;      // executions of dobuf in progress

// Both the tracked and the one-time expression are evaluated by running a set command, and the
// value is read back with gtusr, so each use overwrites the user's %track.
constexpr const char TRACK_SET[] = "set %track ";

// The text of a buffer as it was when its execution began: a macro that
// edits, clears or refills the buffer it runs from changes the buffer,
// not the lines being run.
struct Script {
    char *text = nullptr;     // every line, each ended by a NUL
    int *start = nullptr;     // offset of line i in text
    int nlines = 0;
};

void free_script(Script &s) {
    std::free(s.text);
    std::free(s.start);
    s.text = nullptr;
    s.start = nullptr;
    s.nlines = 0;
}

bool load_script(BUFFER *bp, Script &s) {
    long total = 0;
    int count = 0;
    for (LINE *lp = lforw(bp->b_linep); lp != bp->b_linep; lp = lforw(lp)) {
        total += llength(lp) + 1;
        ++count;
    }
    // The extra byte, and the extra entry below, keep either request from being for zero bytes,
    // for which malloc may return null and an empty buffer would be taken for lack of memory.
    s.text = (char *)std::malloc((size_t)total + 1);
    s.start = (int *)std::malloc(sizeof(int) * (size_t)(count + 1));
    if (s.text == nullptr || s.start == nullptr) {
        free_script(s);
        return false;
    }
    long pos = 0;
    int i = 0;
    for (LINE *lp = lforw(bp->b_linep); lp != bp->b_linep; lp = lforw(lp)) {
        // Lines "ab" and "c" fill text with five bytes, NULs included, and start at offsets 0 and
        // 3.
        s.start[i++] = (int)pos;
        std::memcpy(s.text + pos, lp->l_text, (size_t)llength(lp));
        pos += llength(lp);
        s.text[pos++] = '\0';
    }
    s.nlines = count;
    return true;
}

const char *skip_blanks(const char *p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

// Line i of bp as the buffer now is, or its header when it is shorter.
LINE *buffer_line_at(BUFFER *bp, int i) {
    LINE *lp = lforw(bp->b_linep);
    while (i-- > 0 && lp != bp->b_linep) lp = lforw(lp);
    return lp;
}

void show_error(const char *msg, BUFFER *bp, int line) {
    loop_state.exec_error = TRUE;
    // Room for each of the NBUFN - 1 characters doubled plus the NUL, so makelit never has to cut
    // the name.
    char name[NBUFN * 2];
    bytecopy(name, bp->b_bname, NBUFN - 1);
    makelit(name, (int)sizeof name);
    char text[NSTRING * 2];
    // msg is inserted as an argument, so its "%%" reaches mlforce unchanged and comes out there as
    // one "%"; the name was doubled above for the same reason.
    std::snprintf(text, sizeof text, "\n%s in < %s> at line %d", msg, name, line);
    mlforce(text);
}

// errormesg for line i of an execution's text (i == nlines: one past the
// last), whatever has become of the buffer since.
void report(const char *msg, BUFFER *bp, int i) { show_error(msg, bp, i + 1); }

int directive(const char *p) {
    for (int d = 0; d < NUMDIRS; ++d)
        if (std::strncmp(p, dname[d], (size_t)dname_len[d]) == 0) return d;
    return -1;
}

// Pre-scan of the loops: every "!break" belongs to the innermost open
// "!while". Returns the loop list, or reports and sets *ok false.
WHBLOCK *scan_loops(BUFFER *bp, const Script &s, bool *ok) {
    // scanner is the stack of blocks still open, innermost first; whlist collects the closed ones.
    // The scan reads lines in false blocks and lines meant for storing too, so loops must balance
    // there as well.
    WHBLOCK *scanner = nullptr;
    WHBLOCK *whlist = nullptr;
    *ok = true;
    for (int i = 0; i < s.nlines; ++i) {
        const char *p = skip_blanks(s.text + s.start[i]);
        if (p[0] != '!' || p[1] == '\0') continue;
        int type = 0;
        if (std::strncmp(p + 1, "wh", 2) == 0) {
            type = WH_WHILE;
        } else if (std::strncmp(p + 1, "br", 2) == 0) {
            if (scanner == nullptr) {
                report("%%!BREAK outside of any !WHILE loop", bp, i);
                *ok = false;
                break;
            }
            type = WH_BREAK;
        } else if (std::strncmp(p + 1, "endw", 4) == 0) {
            if (scanner == nullptr) {
                report("%%!ENDWHILE with no preceding !WHILE", bp, i);
                *ok = false;
                break;
            }
            // Close the innermost loop and the breaks inside it.
            for (;;) {
                // For !while at index 2, !break at 4 and !endwhile at 7, the break is popped first
                // and then the while, both with w_end 7. Stopping at the while leaves an enclosing
                // loop open.
                WHBLOCK *wp = scanner;
                scanner = wp->w_next;
                wp->w_end = i;
                wp->w_next = whlist;
                whlist = wp;
                if (wp->w_type == WH_WHILE) break;
            }
            continue;
        } else {
            continue;
        }
        WHBLOCK *wp = (WHBLOCK *)std::malloc(sizeof(WHBLOCK));
        if (wp == nullptr) {
            report("%%Out of memory during while scan", bp, i);
            *ok = false;
            break;
        }
        wp->w_begin = i;
        wp->w_end = -1;
        wp->w_type = type;
        wp->w_next = scanner;
        scanner = wp;
    }
    // A break is pushed only on top of an open while, so anything left here includes a while that
    // was not closed.
    if (*ok && scanner != nullptr) {
        report("%%!WHILE with no matching !ENDWHILE", bp, s.nlines);
        *ok = false;
    }
    freewhile(scanner);
    if (!*ok) {
        freewhile(whlist);
        return nullptr;
    }
    return whlist;
}

WHBLOCK *find_loop(WHBLOCK *list, int type, int begin, int end) {
    // A negative begin or end matches any line. Each !endwhile closes one while, so a search for a
    // while by either line has one answer.
    for (WHBLOCK *wp = list; wp != nullptr; wp = wp->w_next)
        if (wp->w_type == type && (begin < 0 || wp->w_begin == begin) && (end < 0 || wp->w_end == end))
            return wp;
    return nullptr;
}

bool listed(const BUFFER *target) {
    // Only the pointer is compared: target may have been freed and must not be read.
    for (BUFFER *bp = bheadp; bp != nullptr; bp = bp->b_bufp)
        if (bp == target) return true;
    return false;
}

// Append text to the buffer that receives a macro's lines.
bool store_line(const char *text) {
    int len = (int)std::strlen(text);
    LINE *lp = lalloc(len);
    if (lp == nullptr) return false;
    std::memcpy(lp->l_text, text, (size_t)len);
    LINE *hp = bstore->b_linep;
    // hp is the header of a circular list, so linking in just before it puts the line at the end,
    // even when the buffer is empty.
    lp->l_fp = hp;
    lp->l_bp = hp->l_bp;
    hp->l_bp->l_fp = lp;
    hp->l_bp = lp;
    return true;
}

// Leave the cursor of every window showing bp, and bp's own, on line i.
void mark_failure(BUFFER *bp, int i) {
    // i counts lines of the copy; if the macro has shortened its buffer, the cursor may land on
    // the header line.
    LINE *lp = buffer_line_at(bp, i);
    for (WINDOW *wp = wheadp; wp != nullptr; wp = wp->w_wndp) {
        if (wp->w_bufp != bp) continue;
        wp->w_dotp = lp;
        wp->w_doto = 0;
        wp->w_flag |= WIN_HARD;
    }
    bp->b_dotp = lp;
    bp->b_doto = 0;
}

// Run the lines of s. The result of the buffer: TRUE unless a line failed.
// *skipflag is set while the debugger lets one line run undebugged.
int run_lines(BUFFER *bp, const Script &s, WHBLOCK *whlist, int *skipflag) {
    int i = 0;
    while (i < s.nlines && !loop_state.eexitflag) {
        if (interrupted()) return interrupt_abort();
        // Leading blanks are dropped here, so stored lines lose their indentation, and blank and
        // comment lines are never stored.
        const char *eline = skip_blanks(s.text + s.start[i]);
        if (*eline == '\0' || *eline == ';') {
            ++i;
            continue;
        }

        if (macbug && !mstore && execlevel == 0) {
            if (debug(bp, eline, skipflag) == FALSE) {
                report("[Macro aborted]", bp, i);
                return FALSE;
            }
        }

        int dirnum = -1;
        if (*eline == '!') {
            dirnum = directive(eline + 1);
            if (dirnum < 0) {
                report("%%Unknown Directive", bp, i);
                return FALSE;
            }
            // Acted on ahead of the storing below, which would otherwise swallow it, and whatever
            // execlevel is. The first !endm therefore ends the storing, so a stored macro cannot
            // contain one.
            if (dirnum == DENDM) {
                mstore = FALSE;
                bstore = nullptr;
                ++i;
                continue;
            }
        }

        if (mstore) {
            // Storing began at the keyboard and its buffer may have been
            // deleted since.
            if (!listed(bstore)) {
                mstore = FALSE;
                bstore = nullptr;
                report("Can not create macro", bp, i);
                return FALSE;
            }
            if (!store_line(eline)) {
                report("Out of memory while storing macro", bp, i);
                return FALSE;
            }
            ++i;
            continue;
        }

        int status = TRUE;
        int next = i + 1;
        if (dirnum < 0) {
            if (*eline == '*') {
                ++i;
                continue;
            }
            status = docmd(eline);
        } else {
            const char *args = eline;
            while (*args != '\0' && *args != ' ' && *args != '\t') ++args;
            execstr = args;
            char tkn[NSTRING];
            WHBLOCK *wp;
            switch (dirnum) {
            case DIF:
                // execlevel counts open blocks that are being skipped. A false !if makes it 1, an
                // !if inside makes it 2 without evaluating its condition, that one's !endif brings
                // it back to 1, and the outer !else then sets 0 and lines run again.
                if (execlevel == 0) {
                    if (macarg(tkn) != TRUE) return TRUE;
                    if (!stol(tkn)) execlevel = 1;
                } else {
                    ++execlevel;
                }
                break;
            case DELSE:
                // At 2 or more the !else belongs to a block inside a skipped one and changes
                // nothing.
                if (execlevel == 1)
                    execlevel = 0;
                else if (execlevel == 0)
                    execlevel = 1;
                break;
            case DENDIF:
                // The !endif of a true block finds 0 already, and must not take it below.
                if (execlevel > 0) --execlevel;
                break;
            case DGOTO: {
                if (execlevel != 0) break;
                execstr = token(execstr, golabel, NSTRING);
                int len = (int)std::strlen(golabel);
                int target = -1;
                // The search starts at the top and compares only the length of golabel, so "!goto
                // lo" stops at the first of "*loop" and "*lot". The "*" must be in the first
                // column, as blanks are not skipped here.
                for (int j = 0; j < s.nlines && target < 0; ++j) {
                    const char *t = s.text + s.start[j];
                    if (t[0] == '*' && std::strncmp(t + 1, golabel, (size_t)len) == 0) target = j;
                }
                if (target < 0) {
                    report("%%No such label", bp, i);
                    return FALSE;
                }
                next = target + 1;
                break;
            }
            case DRETURN:
                if (execlevel == 0) return TRUE;
                break;
            case DWHILE:
                if (execlevel == 0) {
                    if (macarg(tkn) != TRUE) return TRUE;
                    if (stol(tkn)) break;
                }
                // Reached with a false condition or inside a false block: either way the whole
                // loop is jumped, so its !endwhile is not met and execlevel is left alone.
                wp = find_loop(whlist, WH_WHILE, i, -1);
                if (wp == nullptr) {
                    report("%%Internal While loop error", bp, i);
                    return FALSE;
                }
                next = wp->w_end + 1;
                break;
            case DENDWHILE:
                if (execlevel != 0) {
                    --execlevel;
                    break;
                }
                wp = find_loop(whlist, WH_WHILE, -1, i);
                if (wp == nullptr) {
                    report("%%Internal While loop error", bp, i);
                    return FALSE;
                }
                // Back to the !while line itself, so that its condition is evaluated again.
                next = wp->w_begin;
                break;
            case DBREAK:
                if (execlevel != 0) break;
                wp = find_loop(whlist, WH_BREAK, i, -1);
                if (wp == nullptr) {
                    report("%%Internal While loop error", bp, i);
                    return FALSE;
                }
                next = wp->w_end + 1;
                break;
            case DFORCE:
                // The status is dropped so that a failing command does not stop the macro; a
                // command that ran still leaves it in cmdstatus, where the macro can test it.
                docmd(execstr);
                break;
            default: break;
            }
        }

        if (status != TRUE) {
            // The abort key stops every level; the innermost one said so.
            if (interrupted()) return status;
            mark_failure(bp, i);
            report("%%Macro Failed", bp, i);
            return status;
        }
        i = next;
        if (*skipflag) {
            macbug = TRUE;
            *skipflag = FALSE;
        }
    }
    return TRUE;
}

// Run bp n times, stopping at the first status other than TRUE.
int run_times(BUFFER *bp, int n) {
    while (n-- > 0) {
        if (interrupted()) return interrupt_abort();
        int status = dobuf(bp);
        if (status != TRUE) return status;
    }
    return TRUE;
}

// Start storing into bp, which is emptied first.
int start_storing(BUFFER *bp) {
    if (bp == nullptr) {
        mlwrite("Can not create macro");
        return FALSE;
    }
    bclear(bp);
    mstore = TRUE;
    bstore = bp;
    return TRUE;
}

BUFFER *numbered_macro(int n, int cflag) {
    char bufn[NBUFN];
    // Number 7 gives "[Macro 07]", the form procedure_buffer builds too, so a procedure named
    // "Macro 07" is the same buffer.
    std::snprintf(bufn, sizeof bufn, "[Macro %02d]", n);
    return bfind(bufn, cflag, BUF_INVISIBLE);
}

// Append src to the text in buf (of size bytes), cutting what does not fit.
void append(char *buf, int size, const char *src) {
    int len = (int)std::strlen(buf);
    if (len < size - 1) bytecopy(buf + len, src, size - 1 - len);
}

void build_display(BUFFER *bp, const char *eline) {
    char raw[NSTRING];
    bytecopy(raw, "<<<", NSTRING - 1);
    if (track[0] != '\0') {
        // Evaluating the tracked expression must not disturb the $status the macro will read next.
        int oldstatus = cmdstatus;
        docmd(track);
        cmdstatus = oldstatus;
        append(raw, NSTRING, "[=");
        append(raw, NSTRING, gtusr("track"));
        append(raw, NSTRING, "]");
    }
    append(raw, NSTRING, bp->b_bname);
    append(raw, NSTRING, ":");
    append(raw, NSTRING, eline);
    append(raw, NSTRING, ">>>");
    // One character less than the screen is wide, counted as shown.
    int width = term.t_ncol - 1;
    // Cut before makelit doubles each "%", because a doubled one takes a single column on the
    // screen.
    if (width >= 0 && width < (int)std::strlen(raw)) raw[width] = '\0';
    bytecopy(outline, raw, NSTRING - 1);
    makelit(outline, NSTRING);
}

void show_cut(const char *text) {
    char buf[NSTRING];
    bytecopy(buf, text, NSTRING - 1);
    int width = term.t_ncol - 1;
    if (width >= 0 && width < (int)std::strlen(buf)) buf[width] = '\0';
    mlforce(buf);
}

// Read an expression for the debugger on the message line.
int read_expression(const char *prompt, char *expr, int size) {
    int olddisinp = disinp;
    disinp = TRUE;
    mlforce(prompt);
    int status = getstring(expr, size, ctoec('\r'));
    disinp = olddisinp;
    return status;
}

// Run a command with the message line and the typed echo forced on.
void run_shown(CommandFn fn, bool keep_status) {
    int olddiscmd = discmd;
    int olddisinp = disinp;
    int oldstatus = cmdstatus;
    discmd = TRUE;
    disinp = TRUE;
    fn(FALSE, 1);
    discmd = olddiscmd;
    disinp = olddisinp;
    // debug keeps the old status for x but not for c, so a command line typed at c can change the
    // $status the macro sees.
    if (keep_status) cmdstatus = oldstatus;
}

}  // namespace

BUFFER *procedure_buffer(const char *name, int cflag) {
    int len = (int)std::strlen(name);
    // Two brackets and the NUL need three bytes. A name too long gives null, which callers treat
    // like a buffer that could not be found or made.
    if (len > NBUFN - 3) return nullptr;
    char bufn[NBUFN];
    bufn[0] = '[';
    std::memcpy(bufn + 1, name, (size_t)len);
    bufn[len + 1] = ']';
    bufn[len + 2] = '\0';
    return bfind(bufn, cflag, BUF_INVISIBLE);
}

void macro_buffer_reset() {
    mstore = FALSE;
    bstore = nullptr;
    macbug = FALSE;
    golabel[0] = '\0';
    outline[0] = '\0';
    track[0] = '\0';
    macro_depth = 0;
}

void freewhile(WHBLOCK *wp) {
    while (wp != nullptr) {
        WHBLOCK *next = wp->w_next;
        std::free(wp);
        wp = next;
    }
}

void errormesg(const char *msg, BUFFER *bp, LINE *lp) {
    int line = 1;
    for (LINE *p = lforw(bp->b_linep); p != lp && p != bp->b_linep; p = lforw(p)) ++line;
    show_error(msg, bp, line);
}

int dobuf(BUFFER *bp) {
    // docmd can call dobuf for a procedure that calls itself; the limit ends that before the C++
    // stack does.
    if (macro_depth >= MAX_MACRO_DEPTH) {
        show_error("%%Macros nested too deeply", bp, 1);
        return FALSE;
    }
    // Directive lines point execstr into this execution's text; the caller
    // (a command reading its arguments, say, while a hook runs) gets its
    // own position back.
    const char *oldestr = execstr;
    execlevel = 0;
    // A count and not a flag, since a macro may run itself and the inner end must not mark the
    // outer run as over.
    ++bp->b_exec;
    ++macro_depth;

    int status = FALSE;
    Script s;
    if (!load_script(bp, s)) {
        show_error("%%Out of Memory during macro execution", bp, 1);
    } else {
        bool ok;
        WHBLOCK *whlist = scan_loops(bp, s, &ok);
        if (ok) {
            // When docmd started this macro, it moved the flags of the command before into
            // lastflag and cleared thisflag. Copying them back lets the macro's first line move
            // them again and see that command as its predecessor.
            thisflag = lastflag;
            int skipflag = FALSE;
            status = run_lines(bp, s, whlist, &skipflag);
            // A line let run undebugged was the last one: debugging goes
            // on in the caller.
            if (skipflag) macbug = TRUE;
        }
        freewhile(whlist);
        free_script(s);
    }

    execlevel = 0;
    --macro_depth;
    --bp->b_exec;
    execstr = oldestr;
    return status;
}

int debug(BUFFER *bp, const char *eline, int *skipflag) {
    // The debugger talks to the keyboard even inside a command line.
    int oldcle = clexec;
    clexec = FALSE;
    int result = TRUE;
    build_display(bp, eline);
    // show is turned off for one round after a mouse event or the help line, so that the message
    // line is not redrawn over.
    for (bool show = true;;) {
        if (show) {
            mlforce(outline);
            update(TRUE);
        }
        show = true;
        int c = getkey();
        if (c & KEY_MOUSE) {
            show = false;
            continue;
        }
        KEYTAB *ktp = getbind(c);
        // Tested before the letters, so a key bound to this command stops the debugger whatever it
        // is. The result stays TRUE and the macro runs on undebugged.
        if (ktp != nullptr && ktp->k_type == BIND_FUNC && ktp->k_ptr.fp == metafn) {
            macbug = FALSE;
            break;
        }
        if (c == abortc) {
            result = FALSE;
            break;
        }
        if (c == ' ') break;
        // run_lines sets macbug again once this line is done, so macros the line calls run
        // undebugged as well.
        if (c == 's') {
            *skipflag = TRUE;
            macbug = FALSE;
            break;
        }
        if (c == '?') {
            show_cut("(e)val exp, (c/x)ommand, (t)rack exp, (^G)abort, <SP>exec, <META> stop debug");
            show = false;
            continue;
        }
        if (c == 'c' || c == 'x') {
            run_shown(c == 'c' ? execcmd : namedcmd, c == 'x');
            build_display(bp, eline);
            continue;
        }
        if (c == 'e') {
            char cmd[NSTRING];
            bytecopy(cmd, TRACK_SET, NSTRING - 1);
            int prefix_len = (int)std::strlen(cmd);
            // The prefix takes 11 characters and the expression gets the rest of the area, NUL
            // included, so the command cannot overflow it.
            if (read_expression("Exp:", cmd + prefix_len, NSTRING - prefix_len) == TRUE) {
                int oldstatus = cmdstatus;
                docmd(cmd);
                cmdstatus = oldstatus;
                char shown[NSTRING];
                bytecopy(shown, " = [", NSTRING - 1);
                append(shown, NSTRING, gtusr("track"));
                append(shown, NSTRING, "]");
                makelit(shown, NSTRING);
                mlforce(shown);
                update(TRUE);
                getkey();
            }
            continue;
        }
        if (c == 't') {
            char expr[NSTRING];
            int prefix_len = (int)std::strlen(TRACK_SET);
            if (read_expression("Exp: ", expr, NSTRING - prefix_len) == TRUE) {
                bytecopy(track, TRACK_SET, NSTRING - 1);
                append(track, NSTRING, expr);
            }
            build_display(bp, eline);
            continue;
        }
        term.t_beep();
        build_display(bp, eline);
    }
    clexec = oldcle;
    return result;
}

int dofile(const char *fname) {
    char bname[NBUFN];
    makename(bname, fname);
    unqname(bname);
    BUFFER *bp = bfind(bname, TRUE, 0);
    if (bp == nullptr) return FALSE;
    bp->b_mode = MODE_VIEW;

    // readin is given the new buffer through curbp, and the user's is put back before dobuf, so
    // the macro acts on the buffer that was current.
    BUFFER *cb = curbp;
    curbp = bp;
    int status = readin(fname, FALSE);
    curbp = cb;
    if (status != TRUE) return status;

    status = dobuf(bp);
    if (status != TRUE) return status;
    // Removed only when no window displays it; after a failure it is kept, so the line marked by
    // mark_failure can still be looked at.
    if (bp->b_nwnd == 0) zotbuf(bp);
    return TRUE;
}

int storemac(int f, int n) {
    if (f == FALSE) {
        mlwrite("No macro specified");
        return FALSE;
    }
    if (n < 1 || n > 40) {
        mlwrite("Macro number out of range");
        return FALSE;
    }
    return start_storing(numbered_macro(n, TRUE));
}

int storeproc(int f, int n) {
    if (f == TRUE) return storemac(f, n);
    // The longest name that fits here is the longest procedure_buffer accepts.
    char name[NBUFN - 2];
    int status = mlreply("Procedure name: ", name, (int)sizeof name);
    if (status != TRUE) return status;
    return start_storing(procedure_buffer(name, TRUE));
}

int execproc(int, int n) {
    char name[NBUFN];
    int status = mlreply("Execute procedure: ", name, NBUFN);
    if (status != TRUE) return status;
    BUFFER *bp = procedure_buffer(name, FALSE);
    if (bp == nullptr) {
        mlwrite("No such procedure");
        return FALSE;
    }
    return run_times(bp, n);
}

int execbuf(int, int n) {
    BUFFER *bp = getcbuf("Execute buffer: ", curbp->b_bname, FALSE);
    if (bp == nullptr) return ABORT;
    return run_times(bp, n);
}

int cbuf(int, int n, int bufnum) {
    BUFFER *bp = numbered_macro(bufnum, FALSE);
    if (bp == nullptr) {
        mlwrite("Macro not defined");
        return FALSE;
    }
    return run_times(bp, n);
}

// Commands are called with f and n alone, so each number gets a function of its own:
// NORVIK_CBUF(7) defines cbuf7, which calls cbuf with 7.
#define NORVIK_CBUF(k) \
    int cbuf##k(int f, int n) { return cbuf(f, n, k); }
NORVIK_CBUF(1) NORVIK_CBUF(2) NORVIK_CBUF(3) NORVIK_CBUF(4) NORVIK_CBUF(5)
NORVIK_CBUF(6) NORVIK_CBUF(7) NORVIK_CBUF(8) NORVIK_CBUF(9) NORVIK_CBUF(10)
NORVIK_CBUF(11) NORVIK_CBUF(12) NORVIK_CBUF(13) NORVIK_CBUF(14) NORVIK_CBUF(15)
NORVIK_CBUF(16) NORVIK_CBUF(17) NORVIK_CBUF(18) NORVIK_CBUF(19) NORVIK_CBUF(20)
NORVIK_CBUF(21) NORVIK_CBUF(22) NORVIK_CBUF(23) NORVIK_CBUF(24) NORVIK_CBUF(25)
NORVIK_CBUF(26) NORVIK_CBUF(27) NORVIK_CBUF(28) NORVIK_CBUF(29) NORVIK_CBUF(30)
NORVIK_CBUF(31) NORVIK_CBUF(32) NORVIK_CBUF(33) NORVIK_CBUF(34) NORVIK_CBUF(35)
NORVIK_CBUF(36) NORVIK_CBUF(37) NORVIK_CBUF(38) NORVIK_CBUF(39) NORVIK_CBUF(40)
#undef NORVIK_CBUF

int execfile(int, int n) {
    // The four extra bytes leave room to append ".cmd" below.
    char fname[NSTRING + 4];
    int status = mlreply("File to execute: ", fname, NSTRING - 1);
    if (status != TRUE) return status;
    // flook may answer with the name it was given: the path is copied
    // before the name changes again.
    char path[NFILEN];
    const char *found = flook(fname, TRUE);
    // The suffix is tried only when the name has no dot anywhere, directory part included.
    if (found == nullptr && std::strchr(fname, '.') == nullptr) {
        int len = (int)std::strlen(fname);
        std::memcpy(fname + len, ".cmd", 5);
        found = flook(fname, TRUE);
        if (found != nullptr) bytecopy(path, found, NFILEN - 1);
        // Back to the name as typed, for the message below.
        fname[len] = '\0';
    } else if (found != nullptr) {
        bytecopy(path, found, NFILEN - 1);
    }
    if (found == nullptr) {
        if (!clexec) mlwrite("%%No such file as %s", fname);
        return FALSE;
    }
    while (n-- > 0) {
        if (interrupted()) return interrupt_abort();
        status = dofile(path);
        if (status != TRUE) return status;
    }
    return TRUE;
}

}  // namespace norvik
