/*
 * Three commands drive the macro purely through shared state: each checks kbdmode first, and
 * recording or playback follows from the mode and pointers they leave.
 */
#include "terminal/kbd_macro.h"

#include "base/limits.h"
#include "base/message.h"

namespace norvik {

int kbdmode;
int kbdm[NKBDM];
int *kbdptr;
int *kbdend;
int kbdrep;

void kbd_reset() {
    kbdmode = KBD_STOP;
    kbdptr = kbdm;
    kbdend = kbdm;
    kbdrep = 0;
}

int ctlxlp(int, int) {
    if (kbdmode != KBD_STOP) {
        mlwrite("%%Macro already active");
        return FALSE;
    }
    mlwrite("[Start macro]");
    // Both ends rewind, so starting a recording discards the previous macro.
    kbdptr = kbdm;
    kbdend = kbdm;
    kbdmode = KBD_RECORD;
    return TRUE;
}

int ctlxrp(int, int) {
    if (kbdmode == KBD_STOP) {
        mlwrite("%%Macro not active");
        return FALSE;
    }
    if (kbdmode == KBD_RECORD) {
        mlwrite("[End macro]");
        kbdmode = KBD_STOP;
    }
    // While playing, the recorded macro ends with this very key: it must
    // not stop the playback.
    return TRUE;
}

int ctlxe(int, int n) {
    if (kbdmode != KBD_STOP) {
        mlwrite("%%Macro already active");
        return FALSE;
    }
    if (n <= 0) return TRUE;
    kbdrep = n;
    // Only the read position rewinds; kbdend keeps marking the end, so the macro can be played
    // again.
    kbdptr = kbdm;
    kbdmode = KBD_PLAY;
    return TRUE;
}

}  // namespace norvik
