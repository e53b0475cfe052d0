// Recovery files: when the editor is ended by a signal (hang-up,
// terminate, quit, file size, a fault) or loses its terminal, every changed
// buffer is written to a recovery file, so no typed work is lost with it.
//
// A buffer with a file goes beside it as NAME.save (NAME.save1 ...
// NAME.save99 when that is taken; an existing recovery file is never
// replaced); a buffer without one, or whose directory refuses the file,
// goes into the home directory under its buffer or base name. Recovery
// files are made new (never through a link), mode 0600, and forced to the
// disk; an enciphered buffer is written enciphered. The edited files
// themselves are never touched.
#pragma once

namespace norvik {

// Remember what the writer needs that cannot be looked up in a signal
// handler (the home directory). Start-up.
void recover_init();
// Write every changed buffer to a recovery file. Calls only
// async-signal-safe functions; returns how many were written. The paths
// written are shown on standard error after the terminal is put back.
int recover_all();
// After the editor ends: say on standard error which recovery files were
// written (async-signal-safe).
void recover_report();
// The newest recovery file of fname that is newer than the file itself,
// or null. The text is static.
const char *newer_recovery(const char *fname);

}  // namespace norvik
