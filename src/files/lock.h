// Lock files: a file read for editing is claimed by a small text file in
// the directory "_xlk" beside it, so a second editor is warned that the
// file is in use. The locks taken are kept in a table and released when
// the editor leaves.
//
// A lock file holds four lines: the holder's process id, its user name,
// its host name and the time the lock was taken.
#pragma once

namespace norvik {

constexpr int NLOCKS = 256;  // locks one editor holds at most

// Start-up: the table emptied, the lock files of a previous run in this
// process removed without a word.
void lock_reset();
// How many locks the table holds.
int lock_count();

// TRUE when this editor may edit fname (its lock is held or was taken
// now, or the user chose to override another editor's lock); ABORT when
// not, after saying why.
int lockchk(const char *fname);
// Release every lock held: TRUE, or FALSE when a lock file could not be
// removed (each failure is shown). The table is empty afterwards.
int lockrel();

// Take the lock of fname: TRUE when taken, FALSE when the user overrides
// another editor's lock, ABORT on an error or a refusal.
int xlock(const char *fname);
// Remove the lock of fname: TRUE, or FALSE after showing the error.
int xunlock(const char *fname);
// Take the lock: NULL when taken, otherwise an error text beginning
// "LOCK ERROR -- " or the holder as "user@host at time". The text is
// static, overwritten by the next call.
const char *dolock(const char *fname);
// Remove the lock file (and the lock directory when it is left empty):
// NULL, or "could not remove lock file".
const char *undolock(const char *fname);
// Show text, " - " and the system's message for the current error number.
void lckerror(const char *text);

}  // namespace norvik
