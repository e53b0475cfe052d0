// Directory scans for file-name completion and file listings.
#pragma once

namespace norvik {

const char *getffile(const char *fspec);
const char *getnfile();

}  // namespace norvik
