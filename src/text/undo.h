// The undo history. The line primitives report every change they are
// about to make to a buffer's text; the changes are kept per buffer,
// grouped into steps (one per command as the user saw it), and a step is
// taken back or done again through the same primitives, so dot, marks and
// the windows' top lines follow the usual rules.
//
// Positions are kept as line numbers counted from the buffer's true first
// line (lines a narrowing hides included) and byte offsets, never as line
// addresses, so they stay good across later reallocation of lines and
// across narrowing and widening.
#pragma once

#include "text/records.h"

namespace norvik {

// Recording, from the line primitives, on curbp, before the change.
void undo_insert(LINE *lp, int off, int n);  // n bytes go in at off
void undo_delete(LINE *lp, int off, int n);  // n bytes within the line
void undo_set(LINE *lp, int off, int c);     // one byte overwritten in place
void undo_split(LINE *lp, int off);          // lp breaks in two at off
void undo_join(LINE *lp);                    // lp and the line after it become one
// An empty line goes in before `before`: a line end typed at the end of
// the buffer, or (line_end false) the line text typed there will fill.
void undo_add_line(LINE *before, bool line_end);
void undo_drop_lines(BUFFER *bp, LINE *first, long count);  // whole lines about to go

// Whole lines just linked in after prev (insert-file, a recorded read).
void undo_lines_added(BUFFER *bp, LINE *prev, long count);
// Around a read into bp: bclear calls undo_cleared before it frees the
// text and readin calls undo_read after linking what it read. A read
// starts the history afresh, unless it runs inside an UndoRecordRead (a
// filter replacing the text is a change like any other).
void undo_cleared(BUFFER *bp);
void undo_forget(BUFFER *bp);  // the history starts afresh (the text is as if read)
void undo_read(BUFFER *bp, LINE *prev, long count);
struct UndoRecordRead {
    UndoRecordRead();
    ~UndoRecordRead();
    UndoRecordRead(const UndoRecordRead &) = delete;
    UndoRecordRead &operator=(const UndoRecordRead &) = delete;
};

// The buffer's changed flag is about to be set: if it is clear, the text
// as it is now is the one read or saved, which undo may come back to.
void undo_note_unchanged(BUFFER *bp);
void undo_line_freed(const LINE *lp);  // lfree: forget any reference to lp
void undo_narrowed(BUFFER *bp);        // narrowing or widening changed the ring
void undo_free(BUFFER *bp);            // the buffer goes away
void undo_reset();                     // the grouping state to its start (no buffers left)

// Grouping. undo_boundary ends the open steps: the command loop calls it
// before each command. Between undo_group_begin and undo_group_end (they
// nest) no boundary cuts the step, so what happens between them is undone
// as one (a bracketed paste, for one; the loop's own boundaries before and
// after still set it apart from the commands around it). Self-inserted characters in a row share a step: the
// loop calls undo_typing_begin before inserting one (n times) and
// undo_typing_end after.
void undo_boundary();
void undo_group_begin();
void undo_group_end();
void undo_typing_begin();
void undo_typing_end(int n);

// Take back (redo false) or do again n steps of curbp's history, dot going
// to where the change was. FALSE with a message when there is nothing to
// do or the step lies outside the narrowed text.
int undo_steps(int n, bool redo);

// Bytes the history of bp holds (records and text), for the tests.
long undo_history_bytes(const BUFFER *bp);
// The cap on them: beyond it the oldest steps are dropped.
extern long undo_cap;

}  // namespace norvik
