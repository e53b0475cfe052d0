#include "text/undo.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/message.h"
#include "text/line.h"

namespace norvik {

long undo_cap = 64L * 1024 * 1024;

namespace {

// A run of self-inserted characters ends a step after this many.
constexpr int TYPING_RUN = 32;

// What the allocator adds to each block it hands out, as the history
// counts its memory.
constexpr long ALLOC_OVERHEAD = 16;

// The records of a step. What text went away is kept as it goes (in the
// step's text, in record order); what came in is still in the buffer, and
// is copied (into the step's redo text) only when the step is undone.
// Whole lines are kept as a 4-byte length and the bytes of each.
enum class Op : unsigned char {
    Insert,     // `len` bytes went into line `line` at `off`
    Delete,     // `len` bytes left line `line` at `off`
    Replace,    // `len` bytes at `off` gave way to `len2` others
    Set,        // `len` bytes at `off` overwritten in place: old and new byte pairs
    Split,      // line `line` broke in two at `off`
    Join,       // line `line` (then `off` bytes long) took in the next line
    AddLines,   // `len` whole lines, `len2` bytes as kept, went in as lines `line`...
    DropLines,  // or went out from line `line`
};

struct Rec {
    int line;  // a buffer of more lines would take far more memory than there is
    int off;
    int len;
    int len2;
    Op op;
    // Delete, Replace: the bytes that went away were the last `len` bytes
    // of the step's text when the record was made (a replace-all taking
    // out the same word each time), so none are kept for it.
    bool same;
};

// Bytes of the step's text (what went away) that belong to r.
size_t old_size(const Rec &r) {
    switch (r.op) {
    case Op::Delete:
    case Op::Replace:
        return r.same ? 0 : (size_t)r.len;
    case Op::Set:
        return 2 * (size_t)r.len;
    case Op::DropLines:
        return (size_t)r.len2;
    default:
        return 0;
    }
}

// Bytes of the redo text (what came in) that belong to r.
size_t new_size(const Rec &r) {
    switch (r.op) {
    case Op::Insert:
        return (size_t)r.len;
    case Op::Replace:
    case Op::AddLines:
        return (size_t)r.len2;
    default:
        return 0;
    }
}

// A step's records but the last, packed: per record its op (and `same`)
// in a byte, the line as a zigzag varint difference from the record
// before it, off, len and (for the ops that use it) len2 as varints, and
// last the record's size in a byte, so the log reads backwards as well as
// forwards. The chunks grow from small (most steps hold a record or two)
// and never move, so the log grows without copying.
class RecLog {
public:
    void push(const Rec &r) {
        if (chunks_.empty() || chunks_.back().used + MAX_REC > chunks_.back().size) grow();
        Chunk &c = chunks_.back();
        unsigned char *start = c.data.get() + c.used;
        unsigned char *q = start;
        *q++ = (unsigned char)((unsigned)r.op | (r.same ? SAME_BIT : 0u));
        long delta = (long)r.line - last_line_;
        unsigned long zig = delta < 0 ? ((unsigned long)(-delta) << 1) - 1 : (unsigned long)delta << 1;
        unsigned long len2 = has_len2(r.op) ? (unsigned long)r.len2 : 0;
        if ((zig | (unsigned long)r.off | (unsigned long)r.len | len2) < 0x80) {
            // Every field in one byte, as nearly always.
            *q++ = (unsigned char)zig;
            *q++ = (unsigned char)r.off;
            *q++ = (unsigned char)r.len;
            if (has_len2(r.op)) *q++ = (unsigned char)len2;
        } else {
            q = put_varint(q, zig);
            q = put_varint(q, (unsigned long)r.off);
            q = put_varint(q, (unsigned long)r.len);
            if (has_len2(r.op)) q = put_varint(q, len2);
        }
        *q = (unsigned char)(q - start + 1);
        c.used += (size_t)(q - start + 1);
        last_line_ = r.line;
        ++count_;
    }

    size_t count() const { return count_; }
    // Memory held by the chunks and their list.
    long bytes() const {
        size_t list = chunks_.capacity() * sizeof(Chunk);
        return bytes_ + (list > 0 ? (long)list + ALLOC_OVERHEAD : 0);
    }

    // fn(rec) for each record, first to last or (backward) last to first,
    // while it returns true.
    template <typename Fn>
    bool each(bool backward, Fn fn) const {
        if (!backward) {
            long line = 0;
            for (const Chunk &c : chunks_)
                for (size_t at = 0; at < c.used;) {
                    Rec r;
                    at += get(c.data.get() + at, &line, &r);
                    if (!fn(r)) return false;
                }
            return true;
        }
        long line = last_line_;
        for (size_t i = chunks_.size(); i-- > 0;) {
            const Chunk &c = chunks_[i];
            for (size_t at = c.used; at > 0;) {
                at -= c.data[at - 1];
                long before = line;
                Rec r;
                get(c.data.get() + at, &line, &r);
                r.line = (int)before;
                line = 2 * before - line;  // the line of the record before it
                if (!fn(r)) return false;
            }
        }
        return true;
    }

private:
    static constexpr size_t MAX_REC = 1 + 4 * 10 + 1;
    static constexpr unsigned SAME_BIT = 0x80;

    struct Chunk {
        std::unique_ptr<unsigned char[]> data;
        size_t size;
        size_t used;
    };

    [[gnu::noinline]] void grow() {
        size_t size = chunks_.empty() ? 64 : chunks_.back().size * 2;
        if (size > 65536) size = 65536;
        chunks_.push_back(Chunk{std::make_unique<unsigned char[]>(size), size, 0});
        bytes_ += (long)size + ALLOC_OVERHEAD;
    }

    static bool has_len2(Op op) { return op == Op::Replace || op == Op::AddLines || op == Op::DropLines; }

    static unsigned char *put_varint(unsigned char *q, unsigned long v) {
        while (v >= 0x80) {
            *q++ = (unsigned char)(v | 0x80);
            v >>= 7;
        }
        *q++ = (unsigned char)v;
        return q;
    }

    static unsigned long get_varint(const unsigned char **p) {
        unsigned long v = 0;
        for (int shift = 0;; shift += 7) {
            unsigned char b = *(*p)++;
            v |= (unsigned long)(b & 0x7F) << shift;
            if (b < 0x80) return v;
        }
    }

    // Decode the record at p, *line being the line of the record before
    // it (and then its own); its size.
    static size_t get(const unsigned char *p, long *line, Rec *r) {
        const unsigned char *q = p;
        unsigned char head = *q++;
        r->op = (Op)(head & ~SAME_BIT);
        r->same = (head & SAME_BIT) != 0;
        unsigned long z = get_varint(&q);
        *line += (z & 1) ? -(long)((z + 1) >> 1) : (long)(z >> 1);
        r->line = (int)*line;
        r->off = (int)get_varint(&q);
        r->len = (int)get_varint(&q);
        r->len2 = has_len2(r->op) ? (int)get_varint(&q) : 0;
        return (size_t)(q - p + 1);
    }

    std::vector<Chunk> chunks_;
    long bytes_ = 0;
    long last_line_ = 0;  // the line of the last record in the log
    size_t count_ = 0;
};

struct Step {
    // The records: all but the last packed in the log; the last is kept as
    // it is, since the changes that follow it often only make it grow.
    RecLog log;
    Rec last{};
    bool has_last = false;
    std::string text;
    std::string redo;   // what came in, while the step is undone (last record first)
    long dot_line = 0;  // dot before the step
    int dot_off = 0;
    long end_line = 0;  // dot after it
    int end_off = 0;
    bool typing = false;  // a run of self-inserted characters
    bool lines = false;   // it broke or joined lines (a run of typing ends)
    long bytes = 0;       // memory held, as last counted by account()

    size_t count() const { return log.count() + (has_last ? 1 : 0); }

    // fn(rec) for each record, first to last or (backward) last to first,
    // while it returns true; false when fn stopped it.
    template <typename Fn>
    bool each(bool backward, Fn fn) const {
        if (backward) return (!has_last || fn(last)) && log.each(true, fn);
        return log.each(false, fn) && (!has_last || fn(last));
    }
};

// The heap memory a string holds (none while it is short enough to live
// inside it), with what the allocator adds to a block.
long heap_bytes(const std::string &s) {
    static const size_t inside = std::string().capacity();
    return s.capacity() > inside ? (long)s.capacity() + 1 + ALLOC_OVERHEAD : 0;
}

// Memory a step holds: itself, its log and its texts.
long step_cost(const Step &s) {
    return (long)sizeof(Step) + s.log.bytes() + heap_bytes(s.text) + heap_bytes(s.redo);
}

}  // namespace

struct UndoHistory {
    BUFFER *bp;
    std::deque<Step> steps;
    size_t cur = 0;     // steps applied; those after it can be redone
    bool open = false;  // steps[cur - 1] takes the changes being made
    bool lost = false;  // the open step outgrew the cap: nothing kept of it
    long bytes = 0;
    // The text last read or saved: after `clean_step` steps, of which the
    // last had `clean_recs` records applied.
    bool clean_known = false;
    size_t clean_step = 0;
    size_t clean_recs = 0;
    // A change was recorded while the changed flag was still clear (its
    // caller sets the flag afterwards): the state noted then stands.
    bool noted_by_record = false;
    // A line whose number is known, for counting lines quickly: it is
    // always a line in front of the last change, which no change after
    // it can have moved.
    LINE *cline = nullptr;
    long cno = 0;
    // The line of the last change and its number, while no line has come
    // or gone since: a change there needs no counting.
    LINE *memo_lp = nullptr;
    long memo_no = 0;
    Rec *tail = nullptr;  // the open step's last record, while it may grow
    long top = -1;  // lines hidden above a narrowing, -1 until counted
    unsigned long typing_serial = 0;
    int typing_count = 0;
};

namespace {

bool replaying;           // the history is being applied: nothing is recorded
int record_reads;         // UndoRecordRead depth
int group_depth;          // undo_group_begin depth
unsigned long serial = 1; // counts the boundaries
std::vector<UndoHistory *> open_list;
// Dot when the current command began, the start of its step.
BUFFER *start_bp;
LINE *start_lp;
int start_off;

template <typename Fn>
void each_window(Fn fn) {
    for (SCREEN *sp = first_screen; sp != nullptr; sp = sp->s_next_screen)
        for (WINDOW *wp = sp->s_first_window; wp != nullptr; wp = wp->w_wndp) fn(wp);
}

UndoHistory *history(BUFFER *bp) {
    if (bp->b_undo == nullptr) {
        bp->b_undo = new UndoHistory;
        bp->b_undo->bp = bp;
    }
    return bp->b_undo;
}

long hidden_above(UndoHistory *h) {
    if (h->bp->b_topline == nullptr) return 0;
    if (h->top < 0) {
        long n = 0;
        for (LINE *lp = h->bp->b_topline; lp != nullptr; lp = lp->l_fp) ++n;
        h->top = n;
    }
    return h->top;
}

// The number of lp (the header: the number after the last line). With
// backward_only the walk does not look past lp, whose followers may have
// moved since the number of the known line was taken.
long index_of(UndoHistory *h, LINE *lp, bool backward_only = false) {
    LINE *hdr = h->bp->b_linep;
    if (lp == h->cline) return h->cno;
    LINE *b = lp;
    LINE *f = (lp == hdr || backward_only) ? nullptr : lp;
    for (long k = 1;; ++k) {
        b = b->l_bp;
        if (b == h->cline) return h->cno + k;
        if (b == hdr) return hidden_above(h) + k - 1;
        if (f != nullptr) {
            f = f->l_fp;
            if (f == hdr)
                f = nullptr;
            else if (f == h->cline)
                return h->cno - k;
        }
    }
}

// Before a change at line number `no` (lp): the line before it keeps its
// number whatever the change does.
void keep_before(UndoHistory *h, LINE *lp, long no) {
    LINE *prev = lp->l_bp;
    if (prev == h->bp->b_linep) {
        h->cline = nullptr;
    } else {
        h->cline = prev;
        h->cno = no - 1;
    }
}

// The line numbered no, the header for the number after the last line,
// NULL when no is not in the ring.
LINE *locate(UndoHistory *h, long no) {
    LINE *hdr = h->bp->b_linep;
    long top = hidden_above(h);
    if (no < top) return nullptr;
    LINE *lp = lforw(hdr);
    long at = top;
    if (h->cline != nullptr && (h->cno > no ? h->cno - no : no - h->cno) < no - top) {
        lp = h->cline;
        at = h->cno;
    }
    while (at < no) {
        if (lp == hdr) return nullptr;
        lp = lforw(lp);
        ++at;
    }
    while (at > no) {
        lp = lback(lp);
        --at;
        if (lp == hdr) return nullptr;
    }
    return lp;
}

void buffer_dot(BUFFER *bp, LINE **lp, int *off) {
    if (curwp != nullptr && curwp->w_bufp == bp) {
        *lp = curwp->w_dotp;
        *off = curwp->w_doto;
        return;
    }
    WINDOW *shown = nullptr;
    each_window([&](WINDOW *wp) {
        if (shown == nullptr && wp->w_bufp == bp) shown = wp;
    });
    *lp = shown != nullptr ? shown->w_dotp : bp->b_dotp;
    *off = shown != nullptr ? shown->w_doto : bp->b_doto;
}

void drop_from_open_list(UndoHistory *h) {
    for (size_t i = 0; i < open_list.size(); ++i)
        if (open_list[i] == h) {
            open_list.erase(open_list.begin() + (long)i);
            return;
        }
}

void listed_open(UndoHistory *h) {
    for (UndoHistory *o : open_list)
        if (o == h) return;
    open_list.push_back(h);
}

void close_step(UndoHistory *h) {
    if (h->open && h->cur > 0) {
        Step &s = h->steps[h->cur - 1];
        LINE *lp;
        int off;
        buffer_dot(h->bp, &lp, &off);
        s.end_line = index_of(h, lp);
        s.end_off = off;
    }
    h->open = false;
    h->lost = false;
    h->noted_by_record = false;
    h->tail = nullptr;
}

// The line numbers known so far may no longer hold.
void forget_lines(UndoHistory *h) {
    h->cline = nullptr;
    h->memo_lp = nullptr;
}

void close_steps() {
    for (UndoHistory *h : open_list) close_step(h);
    open_list.clear();
}

void clear_steps(UndoHistory *h) {
    h->tail = nullptr;
    h->steps.clear();
    h->cur = 0;
    h->open = false;
    h->bytes = 0;
    h->clean_known = false;
}

// The state as (steps applied, records of the last of them).
void state_now(const UndoHistory *h, size_t *step, size_t *recs) {
    *step = h->cur;
    *recs = h->cur > 0 ? h->steps[h->cur - 1].count() : 0;
}

void note_unchanged(UndoHistory *h) {
    if (h->bp->b_flag & BUF_CHANGED) return;
    state_now(h, &h->clean_step, &h->clean_recs);
    h->clean_known = true;
}

// The step's memory counted afresh, and the history's with it.
void account(UndoHistory *h, Step *s) {
    long now = step_cost(*s);
    h->bytes += now - s->bytes;
    s->bytes = now;
}

// The step taking curbp's changes, opened if need be; NULL when nothing
// is recorded now.
Step *step_for(BUFFER *bp) {
    if (replaying) return nullptr;
    UndoHistory *h = history(bp);
    if (h->lost) return nullptr;
    if (!h->open && !(bp->b_flag & BUF_CHANGED)) {
        note_unchanged(h);
        h->noted_by_record = true;
    }
    if (h->open) return &h->steps.back();

    // A new change: what was undone can no longer be redone.
    while (h->steps.size() > h->cur) {
        h->bytes -= h->steps.back().bytes;
        h->steps.pop_back();
    }
    if (h->clean_known && h->clean_step > h->cur) h->clean_known = false;

    LINE *lp = nullptr;
    int off = 0;
    if (bp == start_bp && start_lp != nullptr) {
        lp = start_lp;
        off = start_off;
    } else {
        buffer_dot(bp, &lp, &off);
    }
    h->steps.emplace_back();
    Step &s = h->steps.back();
    s.dot_line = index_of(h, lp);
    s.dot_off = off;
    account(h, &s);
    ++h->cur;
    h->open = true;
    listed_open(h);
    return &s;
}

// The open step cannot be kept: the history goes, and nothing is recorded
// until the next command. The changes made meanwhile move lines unseen.
void lose_step(UndoHistory *h) {
    clear_steps(h);
    forget_lines(h);
    h->lost = true;
}

// Run a recording for bp: out of memory, the history goes rather than the
// edit (the text is changed all the same).
template <typename Fn>
void guarded(BUFFER *bp, Fn fn) {
    try {
        fn();
    } catch (const std::bad_alloc &) {
        if (bp->b_undo != nullptr) lose_step(bp->b_undo);
    }
}

// After a record went in: keep the history under the cap, the oldest
// steps going first. A step bigger than the cap on its own is not kept.
void enforce_cap(UndoHistory *h) {
    while (h->bytes > undo_cap && h->steps.size() > 1) {
        const Step &old = h->steps.front();
        h->bytes -= old.bytes;
        if (h->clean_known) {
            if (h->clean_step == 0 || (h->clean_step == 1 && h->clean_recs != old.count()))
                h->clean_known = false;
            else
                --h->clean_step;
        }
        h->steps.pop_front();
        --h->cur;
    }
    if (h->bytes > undo_cap) lose_step(h);
}

Rec *last_rec(Step *s) { return s->has_last ? &s->last : nullptr; }

// A record with no text yet, the step's last now: the caller appends its
// text (and counts it).
void add_rec(Step *s, Op op, long line, int off, int len) {
    if (s->has_last) s->log.push(s->last);
    s->last = Rec{(int)line, off, len, 0, op, false};
    s->has_last = true;
}

// Text that went away, for the last record.
void add_text(Step *st, const unsigned char *s, int n) {
    st->text.append((const char *)s, (size_t)n);
}

// The last record's n bytes going away at s: kept, unless they are the
// ones the step's text ends with.
void add_removed(Step *st, const unsigned char *s, int n) {
    size_t size = st->text.size();
    if ((size_t)n <= size && std::memcmp(st->text.data() + size - (size_t)n, s, (size_t)n) == 0)
        st->last.same = true;
    else
        add_text(st, s, n);
}

void append_lines(std::string *to, LINE *lp, long count) {
    for (; count > 0; --count, lp = lforw(lp)) {
        uint32_t len = (uint32_t)llength(lp);
        to->append((const char *)&len, sizeof len);
        to->append((const char *)lp->l_text, len);
    }
}

void record_lines(BUFFER *bp, Op op, LINE *first, long count, bool backward_only) {
    guarded(bp, [&] {
        if (count <= 0) return;
        Step *s = step_for(bp);
        if (s == nullptr) return;
        UndoHistory *h = bp->b_undo;
        long size = 0;
        LINE *lp = first;
        for (long i = 0; i < count; ++i, lp = lforw(lp)) size += (long)sizeof(uint32_t) + llength(lp);
        if (size > undo_cap) {  // never kept: no copy is made
            lose_step(h);
            return;
        }
        long no = index_of(h, first, backward_only);
        if (no > INT_MAX - count) {
            lose_step(h);
            return;
        }
        keep_before(h, first, no);
        h->memo_lp = nullptr;
        Rec *r = last_rec(s);
        // Lines going one after another at the same place (a fill taking the
        // old paragraph out) make one record.
        if (r == nullptr || r->op != op || op != Op::DropLines || r->line != no) {
            add_rec(s, op, no, 0, 0);
            r = &s->last;
        }
        r->len += (int)count;
        r->len2 += (int)size;
        if (op == Op::DropLines) append_lines(&s->text, first, count);
        h->tail = nullptr;
        account(h, s);
        enforce_cap(h);
    });
}

// Replay, on curbp in curwp, nothing being recorded.

bool put_dot(UndoHistory *h, long no, int off) {
    LINE *lp = locate(h, no);
    if (lp == nullptr) return false;
    keep_before(h, lp, no);
    curwp->w_dotp = lp;
    curwp->w_doto = off > llength(lp) ? llength(lp) : off;
    return true;
}

// Put the lines of a lines record (kept at text) in as lines no, no + 1, ...
bool insert_lines(UndoHistory *h, const unsigned char *text, const Rec &r) {
    if (!put_dot(h, r.line, 0)) return false;
    size_t pos = 0;
    for (int i = 0; i < r.len; ++i) {
        uint32_t len;
        std::memcpy(&len, text + pos, sizeof len);
        pos += sizeof len;
        LINE *next = curwp->w_dotp;
        if (lnewline() != TRUE) return false;
        curwp->w_dotp = lback(next);
        curwp->w_doto = 0;
        if (linsert_bytes(text + pos, (int)len) != TRUE) return false;
        pos += len;
        curwp->w_dotp = lforw(curwp->w_dotp);
        curwp->w_doto = 0;
    }
    return true;
}

bool delete_lines(UndoHistory *h, const Rec &r) {
    if (!put_dot(h, r.line, 0)) return false;
    // The text and one line end per line.
    long total = (long)r.len2 - (long)sizeof(uint32_t) * r.len + r.len;
    return ldelete(total, FALSE) == TRUE;
}

bool write_bytes(UndoHistory *h, const unsigned char *pairs, const Rec &r, bool redo) {
    LINE *lp = locate(h, r.line);
    if (lp == nullptr || lp == h->bp->b_linep || r.off + r.len > llength(lp)) return false;
    for (int i = 0; i < r.len; ++i) lputc(lp, r.off + i, pairs[2 * i + (redo ? 1 : 0)]);
    lchange(WIN_HARD);
    curwp->w_dotp = lp;
    curwp->w_doto = r.off;
    return true;
}

// Before undoing r: what it brought in goes to the step's redo text.
void keep_new(UndoHistory *h, Step &s, const Rec &r) {
    if (r.op == Op::AddLines) {
        append_lines(&s.redo, locate(h, r.line), r.len);
    } else if (r.op == Op::Insert || r.op == Op::Replace) {
        LINE *lp = locate(h, r.line);
        s.redo.append((const char *)lp->l_text + r.off, new_size(r));
    }
    account(h, &s);
}

// Apply r backwards (old: its share of the step's text) or forwards (young:
// its share of the redo text).
bool apply(UndoHistory *h, const Rec &r, const unsigned char *old, const unsigned char *young, bool redo) {
    switch (r.op) {
    case Op::Insert:
    case Op::Delete:
        if (!put_dot(h, r.line, r.off)) return false;
        if ((r.op == Op::Insert) == redo) return linsert_bytes(redo ? young : old, r.len) == TRUE;
        return ldelete(r.len, FALSE) == TRUE;
    case Op::Replace:
        if (!put_dot(h, r.line, r.off)) return false;
        if (ldelete(redo ? r.len : r.len2, FALSE) != TRUE) return false;
        return (redo ? linsert_bytes(young, r.len2) : linsert_bytes(old, r.len)) == TRUE;
    case Op::Set:
        return write_bytes(h, old, r, redo);
    case Op::Split:
    case Op::Join: {
        bool split = (r.op == Op::Split) == redo;
        if (!put_dot(h, r.line, split ? r.off : 0)) return false;
        lchange(WIN_HARD);
        return (split ? lnewline() : ldelnewline()) == TRUE;
    }
    case Op::AddLines:
    case Op::DropLines:
        if ((r.op == Op::AddLines) == redo) return insert_lines(h, redo ? young : old, r);
        return delete_lines(h, r);
    }
    return false;
}

// Whether the record, applied in the given direction, stays within the
// visible lines top .. top + *vis - 1 (*vis following the change).
bool fits(const Rec &r, bool redo, long top, long *vis) {
    long end = top + *vis;  // the header's number
    long no = r.line;
    if (no < top) return false;
    switch (r.op) {
    case Op::Insert:
    case Op::Delete:
    case Op::Replace:
    case Op::Set:
        return no < end;
    case Op::Split:
    case Op::Join:
        if ((r.op == Op::Split) == redo) {
            if (no >= end) return false;
            ++*vis;
        } else {
            if (no + 1 >= end) return false;
            --*vis;
        }
        return true;
    case Op::AddLines:
    case Op::DropLines:
        if ((r.op == Op::AddLines) == redo) {
            if (no > end) return false;
            *vis += r.len;
        } else {
            if (no + r.len > end) return false;
            *vis -= r.len;
        }
        return true;
    }
    return false;
}

bool step_fits(UndoHistory *h, const Step &s, bool redo) {
    BUFFER *bp = h->bp;
    if (!(bp->b_flag & BUF_NARROWED)) return true;
    long top = hidden_above(h);
    long vis = 0;
    for (LINE *lp = lforw(bp->b_linep); lp != bp->b_linep; lp = lforw(lp)) ++vis;
    return s.each(!redo, [&](const Rec &r) { return fits(r, redo, top, &vis); });
}

void show_flag(UndoHistory *h) {
    BUFFER *bp = h->bp;
    size_t step, recs;
    state_now(h, &step, &recs);
    bool clean = h->clean_known && h->clean_step == step && h->clean_recs == recs;
    int was = bp->b_flag;
    if (clean)
        bp->b_flag &= ~BUF_CHANGED;
    else
        bp->b_flag |= BUF_CHANGED;
    if (was != bp->b_flag)
        each_window([&](WINDOW *wp) {
            if (wp->w_bufp == bp) wp->w_flag |= WIN_MODE;
        });
}

// Dot to line no, offset off, when that is in the ring.
bool dot_to(UndoHistory *h, long no, int off) {
    LINE *lp = locate(h, no);
    if (lp == nullptr) return false;
    curwp->w_dotp = lp;
    curwp->w_doto = off > llength(lp) ? llength(lp) : off;
    return true;
}

int one_step(UndoHistory *h, bool redo) {
    Step &s = h->steps[redo ? h->cur : h->cur - 1];
    if (!step_fits(h, s, redo)) {
        mlwrite("[Change lies outside the narrowed text]");
        return FALSE;
    }
    replaying = true;
    h->memo_lp = nullptr;  // lines come and go unrecorded
    h->tail = nullptr;
    bool ok = true;
    // Undoing walks the records from the last, keeping what each brought
    // in; redoing walks them from the first, that text read back from its
    // end. pos is where the record's share of the step's text ends
    // (undoing) or begins (redoing).
    size_t pos = redo ? 0 : s.text.size();
    size_t young = redo ? s.redo.size() : 0;
    Rec final_rec{};
    try {
        ok = s.each(!redo, [&](const Rec &r) {
            final_rec = r;
            if (redo) {
                young -= new_size(r);
            } else {
                pos -= old_size(r);
                keep_new(h, s, r);
            }
            // A record whose bytes are the ones before it in the text.
            size_t at = r.same ? pos - (size_t)r.len : pos;
            const unsigned char *old = (const unsigned char *)s.text.data() + at;
            bool done = apply(h, r, old, (const unsigned char *)s.redo.data() + young, redo);
            if (redo) pos += old_size(r);
            return done;
        });
    } catch (const std::bad_alloc &) {
        ok = false;
    }
    if (ok && redo) {
        s.redo.clear();
        s.redo.shrink_to_fit();
        account(h, &s);
    }
    replaying = false;
    if (!ok) {
        // The text and the history no longer agree: the history goes.
        clear_steps(h);
        forget_lines(h);
        mlwrite("[Undo history lost]");
        return FALSE;
    }
    h->cur += redo ? 1 : -1;
    // The step's own record of dot, else where its first (last) change was.
    long no = redo ? s.end_line : s.dot_line;
    int off = redo ? s.end_off : s.dot_off;
    // (Undoing walked from the last record to the first, redoing the
    // other way: the record met last is the one wanted.)
    if (!dot_to(h, no, off)) dot_to(h, final_rec.line, final_rec.off);
    curwp->w_flag |= WIN_MOVE;
    show_flag(h);
    return TRUE;
}

}  // namespace

namespace {

// Where a change of curbp's line lp is recorded: its step (opened if need
// be) and the line's number. False when nothing is recorded now.
struct At {
    UndoHistory *h;
    Step *st;
    long no;
};

bool record_at(LINE *lp, At *at) {
    UndoHistory *h = curbp->b_undo;
    at->st = h != nullptr && h->open && !replaying ? &h->steps.back() : step_for(curbp);
    if (at->st == nullptr) return false;
    h = curbp->b_undo;
    at->h = h;
    if (lp == h->memo_lp) {
        at->no = h->memo_no;
    } else {
        at->no = index_of(h, lp);
        if (at->no >= INT_MAX) {
            lose_step(h);
            return false;
        }
        keep_before(h, lp, at->no);
        // Not the header: inserting there makes a line in front of it.
        h->memo_lp = lp != curbp->b_linep ? lp : nullptr;
        h->memo_no = at->no;
    }
    return true;
}

// The record is in: the history's size follows, and is kept under the cap.
// lines: it brought or took lines, so the line numbers known may be off.
void recorded(const At &at, bool lines = false) {
    if (lines) at.h->memo_lp = nullptr;
    at.h->tail = &at.st->last;
    account(at.h, at.st);
    if (at.h->bytes > undo_cap) enforce_cap(at.h);
}

}  // namespace

namespace {

[[gnu::noinline]] void insert_recorded(LINE *lp, int off, int n) {
    guarded(curbp, [&] {
        At at;
        if (n <= 0 || !record_at(lp, &at)) return;
        Rec *r = last_rec(at.st);
        // A string going in byte by byte at a new place, a replacement after
        // what it replaces: one record.
        if (r != nullptr && r->line == at.no && r->op == Op::Insert && r->off + r->len == off) {
            r->len += n;
        } else if (r != nullptr && r->line == at.no && r->op == Op::Delete && r->off == off) {
            r->op = Op::Replace;
            r->len2 = n;
        } else if (r != nullptr && r->line == at.no && r->op == Op::Replace && r->off + r->len2 == off) {
            r->len2 += n;
        } else {
            add_rec(at.st, Op::Insert, at.no, off, n);
        }
        recorded(at);
    });
}

}  // namespace

void undo_insert(LINE *lp, int off, int n) {
    // Typing, or a replacement going in where its match went out: on the
    // line of the last record, only that record changes.
    UndoHistory *h = curbp->b_undo;
    Rec *r = h != nullptr ? h->tail : nullptr;
    if (r != nullptr && lp == h->memo_lp && r->line == h->memo_no && n > 0) {
        if (r->op == Op::Insert && r->off + r->len == off) {
            r->len += n;
            return;
        }
        if (r->op == Op::Replace && r->off + r->len2 == off) {
            r->len2 += n;
            return;
        }
        if (r->op == Op::Delete && r->off == off) {
            r->op = Op::Replace;
            r->len2 = n;
            return;
        }
    }
    insert_recorded(lp, off, n);
}

void undo_delete(LINE *lp, int off, int n) {
    guarded(curbp, [&] {
        At at;
        if (n <= 0 || !record_at(lp, &at)) return;
        Rec *r = last_rec(at.st);
        if (r != nullptr && r->op == Op::Delete && r->line == at.no && r->off == off) {
            // Deleting forward: the record's bytes are kept whole now.
            if (r->same) {
                std::string &text = at.st->text;
                text.append(text, text.size() - (size_t)r->len, (size_t)r->len);
                r->same = false;
            }
            r->len += n;
            add_text(at.st, lp->l_text + off, n);
        } else {
            add_rec(at.st, Op::Delete, at.no, off, n);
            add_removed(at.st, lp->l_text + off, n);
        }
        recorded(at);
    });
}

void undo_set(LINE *lp, int off, int c) {
    guarded(curbp, [&] {
        At at;
        if (lgetc(lp, off) == (unsigned char)c || !record_at(lp, &at)) return;
        Rec *r = last_rec(at.st);
        if (r != nullptr && r->op == Op::Set && r->line == at.no && r->off + r->len == off)
            ++r->len;
        else
            add_rec(at.st, Op::Set, at.no, off, 1);
        unsigned char pair[2] = {lgetc(lp, off), (unsigned char)c};
        add_text(at.st, pair, 2);
        recorded(at);
    });
}

void undo_split(LINE *lp, int off) {
    guarded(curbp, [&] {
        At at;
        if (!record_at(lp, &at)) return;
        at.st->lines = true;
        add_rec(at.st, Op::Split, at.no, off, 0);
        recorded(at, true);
    });
}

void undo_join(LINE *lp) {
    guarded(curbp, [&] {
        At at;
        if (!record_at(lp, &at)) return;
        at.st->lines = true;
        add_rec(at.st, Op::Join, at.no, llength(lp), 0);
        recorded(at, true);
    });
}

void undo_add_line(LINE *before, bool line_end) {
    guarded(curbp, [&] {
        At at;
        if (!record_at(before, &at)) return;
        if (line_end) at.st->lines = true;
        add_rec(at.st, Op::AddLines, at.no, 0, 1);
        at.st->last.len2 = (int)sizeof(uint32_t);  // the empty line, as it will be kept
        recorded(at, true);
    });
}

void undo_drop_lines(BUFFER *bp, LINE *first, long count) {
    record_lines(bp, Op::DropLines, first, count, false);
}

void undo_lines_added(BUFFER *bp, LINE *prev, long count) {
    record_lines(bp, Op::AddLines, lforw(prev), count, true);
}

void undo_forget(BUFFER *bp) {
    UndoHistory *h = bp->b_undo;
    if (h == nullptr) return;
    drop_from_open_list(h);
    clear_steps(h);
    forget_lines(h);
    h->lost = false;
}

void undo_cleared(BUFFER *bp) {
    if (record_reads == 0) {
        undo_forget(bp);
        return;
    }
    long count = 0;
    for (LINE *lp = lforw(bp->b_linep); lp != bp->b_linep; lp = lforw(lp)) ++count;
    undo_drop_lines(bp, lforw(bp->b_linep), count);
}

void undo_read(BUFFER *bp, LINE *prev, long count) {
    if (record_reads == 0)
        undo_forget(bp);  // what the read hook did is history too
    else
        undo_lines_added(bp, prev, count);
}

UndoRecordRead::UndoRecordRead() { ++record_reads; }
UndoRecordRead::~UndoRecordRead() { --record_reads; }

void undo_note_unchanged(BUFFER *bp) {
    guarded(bp, [&] {
        if (replaying) return;
        UndoHistory *h = history(bp);
        if (h->noted_by_record)
            h->noted_by_record = false;
        else
            note_unchanged(h);
    });
}

void undo_line_freed(const LINE *lp) {
    if (lp == start_lp) start_lp = nullptr;
    for (BUFFER *bp = bheadp; bp != nullptr; bp = bp->b_bufp)
        if (bp->b_undo != nullptr) {
            if (bp->b_undo->cline == lp) bp->b_undo->cline = nullptr;
            if (bp->b_undo->memo_lp == lp) bp->b_undo->memo_lp = nullptr;
        }
}

void undo_narrowed(BUFFER *bp) {
    if (bp == start_bp) start_lp = nullptr;  // it may be hidden now
    if (bp->b_undo == nullptr) return;
    forget_lines(bp->b_undo);
    bp->b_undo->top = -1;
}

void undo_free(BUFFER *bp) {
    if (bp == start_bp) start_bp = nullptr;
    if (bp->b_undo == nullptr) return;
    drop_from_open_list(bp->b_undo);
    delete bp->b_undo;
    bp->b_undo = nullptr;
}

void undo_reset() {
    open_list.clear();
    record_reads = 0;
    group_depth = 0;
    start_bp = nullptr;
    start_lp = nullptr;
}

void undo_boundary() {
    if (group_depth > 0) return;
    close_steps();
    ++serial;
    start_bp = curbp;
    start_lp = curwp != nullptr ? curwp->w_dotp : nullptr;
    start_off = curwp != nullptr ? curwp->w_doto : 0;
}

void undo_group_begin() { ++group_depth; }

void undo_group_end() {
    if (group_depth > 0) --group_depth;
}

void undo_typing_begin() {
    UndoHistory *h = curbp->b_undo;
    if (h == nullptr || h->open || h->lost || group_depth > 0 || h->cur == 0 ||
        h->cur != h->steps.size())
        return;
    Step &s = h->steps.back();
    if (s.typing && !s.lines && h->typing_serial + 1 == serial && h->typing_count < TYPING_RUN) {
        h->open = true;
        h->tail = last_rec(&s);
        listed_open(h);
    }
}

void undo_typing_end(int n) {
    UndoHistory *h = curbp->b_undo;
    if (h == nullptr || !h->open || group_depth > 0) return;
    Step &s = h->steps[h->cur - 1];
    if (!s.typing) {
        s.typing = true;
        h->typing_count = 0;
    }
    h->typing_count += n;
    h->typing_serial = serial;
}

int undo_steps(int n, bool redo) {
    if (curbp->b_mode & MODE_VIEW) return rdonly();
    if (n < 0) {
        redo = !redo;
        n = n == INT_MIN ? INT_MAX : -n;
    }
    close_steps();
    UndoHistory *h = curbp->b_undo;  // none: never changed
    if (h != nullptr) note_unchanged(h);
    for (int done = 0; done < n; ++done) {
        bool none = h == nullptr || (redo ? h->cur == h->steps.size() : h->cur == 0);
        if (none) {
            if (done > 0) return TRUE;
            mlwrite(redo ? "[Nothing to redo]" : "[Nothing to undo]");
            return FALSE;
        }
        int status = one_step(h, redo);
        if (status != TRUE) return status;
    }
    return TRUE;
}

long undo_history_bytes(const BUFFER *bp) { return bp->b_undo != nullptr ? bp->b_undo->bytes : 0; }

}  // namespace norvik
