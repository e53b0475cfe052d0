#include "search/replace.h"

#include <cstdlib>
#include <cstring>

#include "base/interrupt.h"
#include "base/message.h"
#include "base/settings.h"
#include "command/keys.h"
#include "display/modeline.h"
#include "display/redisplay.h"
#include "edit/motion.h"
#include "prompt/prompt.h"
#include "search/magic.h"
#include "search/search.h"
#include "terminal/term.h"
#include "text/line.h"

namespace norvik {

int replen;

namespace {

// The text the last asked-for substitution replaced, for "U".
char *oldpatmatch;
int oldpatlen;

// Move dot back over n bytes of text, a line end counting one: the
// lengths of a match and of a replacement are bytes, which in UTF-8 mode
// are not characters.
void back_bytes(int n) {
    while (n-- > 0) {
        if (curwp->w_doto == 0) {
            LINE *lp = lback(curwp->w_dotp);
            if (lp == curbp->b_linep) return;
            curwp->w_dotp = lp;
            curwp->w_doto = llength(lp);
            curwp->w_flag |= WIN_MOVE;
        } else {
            --curwp->w_doto;
        }
    }
}

const char query_help[] =
    "(Y)es, (N)o, (!)Do rest, (U)ndo last, (^G)Abort, (.)Abort back, (?)Help: ";

bool magic_mode() { return (curbp->b_mode & MODE_MAGIC) != 0; }

// Insert len bytes at dot, a 13 making a line break; the text may hold
// NUL bytes, which a C string would cut.
int insert_text(const char *s, int len) {
    int status = linsbytes(s, len);
    if (status != TRUE) mlwrite("%%Can not insert string");
    return status;
}

// Calls fn(text, len) for each piece of the compiled replacement as it
// would be inserted for the current match; stops when fn returns false.
template <typename Fn>
void each_piece(Fn fn) {
    for (const RMC *r = rmcpat; r->mc_type != MC_END; ++r) {
        const char *s = nullptr;
        int len = 0;
        if (r->mc_type == MC_LITTEXT) {
            s = r->u.rstr;
            len = (int)std::strlen(s);
        } else if (r->mc_type == MC_DITTO) {
            s = grpmatch[0];
            len = grpmatch_len[0];
        } else if (r->mc_type == MC_GROUP && r->u.group_no > 0 && r->u.group_no < MAXGROUPS) {
            s = grpmatch[r->u.group_no];
            len = grpmatch_len[r->u.group_no];
        }
        if (s == nullptr) continue;
        if (!fn(s, len)) return;
    }
}

int delins_text(int dlength, const char *instr, int inlen, int use_rmc) {
    replen = 0;
    int status = ldelete((long)dlength, FALSE);
    if (status != TRUE) {
        mlwrite("%%ERROR while deleting");
        return status;
    }
    if (use_rmc && magic_mode()) {
        each_piece([&](const char *s, int len) {
            status = insert_text(s, len);
            if (status == TRUE) replen += len;
            return status == TRUE;
        });
        return status;
    }
    status = insert_text(instr, inlen);
    replen = inlen;
    return status;
}

// Echo len bytes from column col on, ending with a "$" when the text
// does not fit before column upto. Sets *cut when it did not fit.
int echo_text(const char *s, int len, int col, int upto, bool *cut) {
    for (int i = 0; i < len; ++i) {
        if (col >= upto) {
            movecursor(term.t_nrow, col);
            mlout('$');
            ++ttcol;
            *cut = true;
            return col + 1;
        }
        col = echochar((unsigned char)s[i], col);
    }
    return col;
}

// Where dot goes back to for ".": kept as the line before it, which no
// substitution touches (all happen at or after the starting position).
struct StartPos {
    LINE *line;
    int off;
};

void follow_start(StartPos &start, LINE *before) {
    start.line = lforw(before);
    if (start.off > llength(start.line)) start.off = llength(start.line);
}

}  // namespace

void replace_reset() {
    std::free(oldpatmatch);
    oldpatmatch = nullptr;
    oldpatlen = 0;
    replen = 0;
}

int sreplace(int f, int n) { return replaces(FALSE, f, n); }

int qreplace(int f, int n) { return replaces(TRUE, f, n); }

int delins(int dlength, const char *instr, int use_rmc) {
    return delins_text(dlength, instr, instr == nullptr ? 0 : (int)std::strlen(instr), use_rmc);
}

void mlrquery() {
    const int patlimit = 64;
    const int replimit = 120;
    mlwrite("Replace '");
    bool cut = false;
    int col = echo_text(patmatch, patmatch == nullptr ? 0 : grpmatch_len[0], 9, patlimit, &cut);
    mlputs("' with '");
    col += 8;
    cut = false;
    if (magic_mode() && rmagical) {
        each_piece([&](const char *s, int len) {
            col = echo_text(s, len, col, replimit, &cut);
            return !cut;
        });
    } else {
        echo_text(rpat, (int)std::strlen(rpat), col, replimit, &cut);
    }
    mlputs("'? ");
    term.t_flush();
}

int replaces(int kind, int f, int n) {
    if (f && n < 0) return FALSE;

    int status = readpattern(kind ? "Query replace " : "Replace ", pat, TRUE);
    if (status != TRUE) return status;
    if (pat[0] == '\0') return FALSE;  // an answer emptied on purpose
    status = readpattern("with ", rpat, FALSE);
    if (status == ABORT) return ABORT;
    // FALSE with a replacement in hand: it did not compile.
    if (status == FALSE && rpat[0] != '\0') return FALSE;
    if (status == FALSE) rmcclear();

    bool nlflag = pat[std::strlen(pat) - 1] == '\r';
    bool nlrepl = false;
    StartPos start = {curwp->w_dotp, curwp->w_doto};
    int numsub = 0;
    int nummatch = 0;
    bool have_undo = false;
    LINE *undoline = nullptr;
    int undooff = 0;

    Progress progress("Replacing");
    while ((!f || nummatch < n) && !(nlflag && nlrepl)) {
        // Every replacement made so far stays: the text is whole. A query
        // reads its own keys, the abort key among them.
        if (!kind && interrupted()) return interrupt_abort();
        if (!kind && progress.due()) progress.show(numsub, 0, "replaced");
        int found = (magic_mode() && magical) ? mcscanner(SEARCH_FORWARD, POINT_BEGIN, 1)
                                              : scanner(SEARCH_FORWARD, POINT_BEGIN, 1);
        if (found == ABORT) return ABORT;
        if (found != TRUE) break;
        ++nummatch;
        nlrepl = lforw(curwp->w_dotp) == curbp->b_linep;

        if (kind) {
            mlrquery();
            bool settled = false;
            bool next = false;
            while (!settled) {
                if (posflag) upmode();
                update(TRUE);
                int c = tgetc() & 0xFF;
                mlerase();
                switch (c) {
                case 'Y':
                case 'y':
                case ' ':
                    settled = true;
                    break;
                case 'N':
                case 'n':
                    forwchar(FALSE, 1);
                    settled = next = true;
                    break;
                case '!':
                    kind = FALSE;
                    settled = true;
                    break;
                case 'U':
                case 'u': {
                    if (!have_undo) {
                        term.t_beep();
                        mlrquery();
                        break;
                    }
                    curwp->w_dotp = undoline;
                    curwp->w_doto = undooff;
                    have_undo = false;
                    back_bytes(replen);
                    LINE *before = curwp->w_dotp == start.line ? lback(start.line) : nullptr;
                    status = delins_text(replen, oldpatmatch, oldpatlen, FALSE);
                    if (before != nullptr) follow_start(start, before);
                    if (status != TRUE) return status;
                    --numsub;
                    // Both the restored occurrence and the one being asked
                    // about are found and counted again.
                    nummatch = nummatch >= 2 ? nummatch - 2 : 0;
                    back_bytes(oldpatlen);
                    matchlen = oldpatlen;
                    matchline = curwp->w_dotp;
                    matchoff = curwp->w_doto;
                    settled = next = true;
                    break;
                }
                case '.':
                    curwp->w_dotp = start.line;
                    curwp->w_doto = start.off;
                    curwp->w_flag |= WIN_MOVE;
                    [[fallthrough]];
                case 0x07:
                    mlwrite("Aborted!");
                    return FALSE;
                case '?':
                    mlwrite(query_help);
                    break;
                default:
                    term.t_beep();
                    mlwrite(query_help);
                    break;
                }
            }
            if (next) continue;
        }

        LINE *before = curwp->w_dotp == start.line ? lback(start.line) : nullptr;
        int replaced = matchlen;
        status = delins(replaced, rpat, rmagical);
        if (before != nullptr) follow_start(start, before);
        if (status != TRUE) return status;
        ++numsub;

        if (kind) {
            undoline = curwp->w_dotp;
            undooff = curwp->w_doto;
            std::free(oldpatmatch);
            oldpatlen = patmatch == nullptr ? 0 : grpmatch_len[0];
            oldpatmatch = (char *)std::malloc((size_t)oldpatlen + 1);
            if (oldpatmatch == nullptr) {
                oldpatlen = 0;
                mlabort("%%Out of memory");
                return ABORT;
            }
            if (oldpatlen > 0) std::memcpy(oldpatmatch, patmatch, (size_t)oldpatlen);
            oldpatmatch[oldpatlen] = '\0';
            have_undo = true;
        } else if (replaced == 0) {
            progress.finish();
            mlwrite("Empty string replaced, stopping.");
            return FALSE;
        }
    }

    progress.finish();
    mlwrite("%d substitutions", numsub);
    return TRUE;
}

}  // namespace norvik
