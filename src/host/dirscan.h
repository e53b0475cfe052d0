// Directory scans for file-name completion and file listings.
#pragma once

namespace norvik {

const char *getffile(const char *fspec);
const char *getnfile();
// Close the scan left open by getffile (start-up and tidy-up).
void dirscan_reset();

// TRUE when both paths name the same existing directory.
int same_directory(const char *a, const char *b);
// The home directory of a user from the password database, or NULL.
const char *user_home(const char *name);

}  // namespace norvik
