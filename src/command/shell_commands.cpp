#include "command/shell_commands.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "base/interrupt.h"
#include "base/message.h"
#include "base/strings.h"
#include "command/buffer_commands.h"
#include "command/loop.h"
#include "display/redisplay.h"
#include "display/window.h"
#include "files/file.h"
#include "host/shell.h"
#include "macro/exec.h"
#include "prompt/prompt.h"
#include "terminal/term.h"
#include "terminal/termcap.h"
#include "text/buffer.h"
#include "text/records.h"
#include "text/undo.h"

namespace norvik {

namespace {

// Only the termcap driver has a terminal line whose settings go back to
// the system while a command runs; another driver in the slots (a test's)
// keeps none.
bool line_driver() { return term.t_open == scopen; }

// "shell-command" and "execute-program".
int run_one(const char *prompt) {
    char line[NLINE];
    int status = mlreply(prompt, line, NLINE);
    if (status != TRUE) return status;
    status = callout(line);
    if (!clexec) {
        // Straight from the terminal, so a keyboard macro neither records
        // nor supplies the key that only ends the pause.
        mlwrite("[End]");
        term.t_flush();
        term.t_getchar();
    }
    return status;
}

}  // namespace

int callout(const char *cmd) {
    bool line = line_driver();
    term.t_move(term.t_nrow, 0);
    term.t_flush();
    term.t_kclose();
    if (line) ttclose();

    int status = std::system(cmd);

    sgarbf = TRUE;
    ttrow = ttcol = -1;  // wherever the command left the cursor
    term.t_kopen();
    if (line && ttopen() != 0) {
        std::fprintf(stderr, "** Error reopening terminal device **\n");
        std::exit(1);
    }
    return status == 0 ? TRUE : FALSE;
}

int spawncli(int, int) {
    const char *shell = std::getenv("SHELL");
    // The classic default shell is often not installed; /bin/sh always is.
    if (shell == nullptr || shell[0] == '\0') shell = access("/bin/csh", X_OK) == 0 ? "/bin/csh" : "/bin/sh";
    return callout(shell);
}

int spawn(int, int) { return run_one("!"); }

int execprg(int, int) { return run_one("!"); }

int pipecmd(int, int) {
    char line[NLINE];
    int status = mlreply("@", line, NLINE);
    if (status != TRUE) return status;

    // The last run's output goes first; it cannot while the current
    // window shows it.
    static const char bname[] = "command";
    BUFFER *bp = bfind(bname, FALSE, 0);
    if (bp != nullptr) {
        for (WINDOW *wp = wheadp; wp != nullptr; wp = wp->w_wndp) {
            if (wp->w_bufp == bp) {
                onlywind(FALSE, 1);
                break;
            }
        }
        if (zotbuf(bp) != TRUE) return FALSE;
    }

    char out[NFILEN];
    if (!make_temp(bname, out)) {
        mlwrite("[Cannot create temporary file]");
        return FALSE;
    }
    char cmd[NCMDLINE];
    status = build_command(cmd, line, " >", out) ? callout(cmd) : FALSE;
    if (status == TRUE && splitwind(FALSE, 1) != TRUE) status = FALSE;
    if (status == TRUE) {
        bp = bfind(bname, TRUE, 0);
        if (bp == nullptr) {
            mlwrite("Cannot create buffer");
            status = FALSE;
        }
    }
    if (status == TRUE) {
        swbuffer(bp);
        status = readin(out, FALSE);
        // Named as if read from "command" itself; VIEW mode keeps a
        // save from writing over a user's file of that name by accident.
        bytecopy(bp->b_fname, bname, NFILEN - 1);
    }
    drop_temp(out);
    if (status != TRUE) return FALSE;
    bp->b_mode |= MODE_VIEW;
    upmode();
    return TRUE;
}

int filter(int, int) {
    BUFFER *bp = curbp;
    char line[NLINE];
    int status = mlreply("#", line, NLINE);
    if (status != TRUE) return status;

    char in[NFILEN], out[NFILEN];
    out[0] = '\0';
    if (!make_temp("fltinp", in) || !make_temp("fltout", out)) {
        drop_temp(in);
        mlwrite("[Cannot write filter file]");
        return FALSE;
    }

    // The hooks see the buffer under the name of the file written. The
    // command is given the text itself, never its enciphered form, and
    // what is known of the buffer's own file stays as it was.
    char saved[NFILEN];
    bytecopy(saved, bp->b_fname, NFILEN - 1);
    bytecopy(bp->b_fname, in, NFILEN - 1);
    FileStamp stamp = bp->b_stamp;
    int crypt_mode = bp->b_mode & MODE_CRYPT;
    bp->b_mode &= ~MODE_CRYPT;
    auto restore = [&] {
        bytecopy(bp->b_fname, saved, NFILEN - 1);
        bp->b_stamp = stamp;
        bp->b_mode |= crypt_mode;
    };
    if (writeout(in, "w") != TRUE) {
        mlwrite("[Cannot write filter file]");
        restore();
        drop_temp(in);
        drop_temp(out);
        return FALSE;
    }

    // The text is replaced only when the command succeeded, so a failed
    // command leaves it as it was.
    // The command reads and writes files, not the terminal: the editor
    // keeps the terminal, so the abort key can stop a command that hangs.
    char cmd[NCMDLINE];
    status = FALSE;
    if (build_command(cmd, line, " <", in, " >", out)) {
        term.t_move(term.t_nrow, 0);
        term.t_flush();
        status = run_watched(cmd);
        sgarbf = TRUE;  // whatever the command wrote on the screen
        ttrow = ttcol = -1;
    }
    if (status == ABORT) {
        restore();
        drop_temp(in);
        drop_temp(out);
        update(FALSE);  // the redraw first, as for a failure below
        return interrupt_abort();
    }
    if (status == TRUE) {
        UndoRecordRead recorded;  // the new text replaces the old as one change
        status = readin(out, FALSE);
        if (status == TRUE) bp->b_flag |= BUF_CHANGED;
    }
    restore();
    drop_temp(in);
    drop_temp(out);
    upmode();
    if (status != TRUE) {
        // The redraw the command made necessary would wipe the message
        // out before anyone saw it; it comes first.
        update(FALSE);
        mlwrite("[Execution failed]");
    }
    return status;
}

int bktoshell(int, int) {
    vttidy();
    kill(getpid(), SIGTSTP);
    // Resumed: the terminal may be another one now, or have another size.
    term.t_open();
    curwp->w_flag = WIN_HARD;
    sgarbf = TRUE;
    return FALSE;
}

}  // namespace norvik
