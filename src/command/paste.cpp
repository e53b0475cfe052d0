/*
 * Gathers a whole paste in memory and inserts it at dot with a single linsbytes call. PasteText
 * owns the growing text and frees it on every return.
 */
#include "command/paste.h"

#include <climits>
#include <cstdlib>

#include "base/message.h"
#include "command/keys.h"
#include "text/line.h"
#include "text/records.h"

namespace norvik {

namespace {

// The pasted text as the line primitives take it: a CR for each break.
struct PasteText {
    char *text = nullptr;
    int len = 0;
    int cap = 0;
    bool nomem = false;

    ~PasteText() { std::free(text); }

    void put(char c) {
        if (nomem) return;
        if (len == cap) {
            int grown = cap == 0 ? 4096 : (cap > INT_MAX / 2 ? INT_MAX : cap * 2);
            // At the INT_MAX cap grown no longer exceeds len, which counts as out of memory.
            char *p = grown > len ? static_cast<char *>(std::realloc(text, (size_t)grown)) : nullptr;
            if (p == nullptr) {
                nomem = true;
                return;
            }
            text = p;
            cap = grown;
        }
        text[len++] = c;
    }
};

}  // namespace

int paste(int *count) {
    *count = 0;
    PasteText t;
    // Reads on to the end mark even after put has run out of memory, or the rest would be taken as
    // typed keys.
    for (int c = paste_byte(); c >= 0; c = paste_byte()) t.put((char)c);
    if (curbp->b_mode & MODE_VIEW) return rdonly();
    if (t.nomem) {
        mlwrite("%%Out of memory");
        return FALSE;
    }
    int status = linsbytes(t.text, t.len);
    if (status == TRUE) *count = t.len;
    return status;
}

}  // namespace norvik
