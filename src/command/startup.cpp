/*
 * Brings the editor up, applies the command line and takes everything down again. editor_main
 * answers the options that need no terminal, then editor_start resets the modules' state, starts
 * the display, has edinit make the first buffer, screen and window, and passes argv to dcline.
 * dcline reads the arguments once from left to right into a CommandLine, and carries out a goto or
 * search only after the command files have run and the first file is on show. clean empties the
 * screen and buffer lists and clears the pointers into them, which a second start in the same
 * process relies on.
 */
#include "command/startup.h"

#include <cstdio>
#include <cstring>

#include "base/strings.h"
#include "base/version.h"
#include "command/bind.h"
#include "command/buffer_commands.h"
#include "terminal/kbd_macro.h"
#include "command/keys.h"
#include "command/loop.h"
#include "display/message.h"
#include "display/redisplay.h"
#include "display/screen.h"
#include "edit/editing.h"
#include "edit/kill_commands.h"
#include "edit/motion.h"
#include "edit/word.h"
#include "files/crypt.h"
#include "files/file.h"
#include "files/fileio.h"
#include "host/dirscan.h"
#include "macro/convert.h"
#include "macro/exec.h"
#include "macro/vars.h"
#include "prompt/prompt.h"
#include "search/isearch.h"
#include "search/replace.h"
#include "search/search.h"
#include "terminal/term.h"
#include "terminal/termcap.h"
#include "text/buffer.h"
#include "text/chars.h"
#include "text/kill_ring.h"
#include "text/undo.h"
#include "text/utf8.h"

namespace norvik {

// edinit creates the first buffer under this name and dcline finds it again by the same name, so
// both must use this one array.
char mainbuf[] = "main";

namespace {

const char usage_text[] =
    "Usage: norvik [options] [file...]\n"
    "  -c          files named after this are editable (the default)\n"
    "  -e          run the command file error.cmd after the arguments\n"
    "  -gN, +N     go to line N of the first file\n"
    "  -i$VAR VAL  set the variable $VAR to VAL\n"
    "  -kKEY       files named after this are enciphered with KEY\n"
    "  -pN         go to column N of the goto line\n"
    "  -r          restricted mode: no shell commands, no file commands\n"
    "  -sTEXT      search for TEXT in the first file\n"
    "  -v          files named after this are opened read-only (VIEW mode)\n"
    "  @FILE       run the command file FILE (.cmd added when it has no \".\")\n"
    "  --utf8      take text as UTF-8 characters (the default in a UTF-8 locale)\n"
    "  --no-utf8   take text as single bytes\n"
    "  --help      show this text and exit\n"
    "  --version   show the version and exit\n"
    "Other option letters are ignored.\n"
    "Keys: M-? (Esc then ?) shows the help file, ^X^S saves, ^X^C exits\n"
    "(^X^C then y leaves without saving); ^G cancels a prompt.\n";

// Options of one run of the command line.
struct CommandLine {
    bool viewflag = false;
    bool errflag = false;
    bool cryptflag = false;
    bool gotoflag = false;
    bool searchflag = false;
    bool startflag = false;
    // Zero in gline or gcol means not given; dcline then takes 1.
    int gline = 0;
    int gcol = 0;
    // Holds the key after encipher_key has worked on it, not as typed.
    char ekey[NSTRING] = "";
    char pattern[NPAT] = "";
    BUFFER *firstbp = nullptr;
};

// The -i option: a variable name in the same argument, its value next.
// Returns the number of further arguments consumed.
int set_option_variable(const char *text, const char *value) {
    char name[NVSIZE];
    bytecopy(name, text, NVSIZE - 1);
    VDESC vd;
    findvar(name, &vd, NVSIZE);
    if (vd.v_type == VAR_NONE) {
        // mlwrite takes % as the start of a directive, so the doubled sign prints a single one.
        mlwrite("%%No such variable as '%s'", name);
        // Zero leaves the value in place, and dcline then takes it as an argument of its own:
        // after an unknown variable, "-i$x 5" goes on to make a buffer for a file named 5.
        return 0;
    }
    if (value == nullptr) {
        mlwrite("%%No value given for '%s'", name);
        return 0;
    }
    svar(&vd, value);
    return 1;
}

// A file named on the command line gets a buffer now; its text is read
// when the buffer is first shown.
void add_file_buffer(CommandLine &cl, const char *fname) {
    // A name that does not fit is refused, since a shortened one would stand for a different file.
    if (std::strlen(fname) > NFILEN - 1) {
        mlwrite("%%File name too long: %s", fname);
        return;
    }
    char bname[NBUFN];
    makename(bname, fname);
    unqname(bname);
    BUFFER *bp = bfind(bname, TRUE, 0);
    if (bp == nullptr) {
        mlwrite("%%Cannot create buffer for %s", fname);
        return;
    }
    bytecopy(bp->b_fname, fname, NFILEN - 1);
    bp->b_active = FALSE;
    if (cl.firstbp == nullptr) cl.firstbp = bp;
    // The flags count as they stand at this argument, so "-v a -c b" makes a read-only and leaves
    // b editable.
    if (cl.viewflag) bp->b_mode |= MODE_VIEW;
    if (cl.cryptflag) {
        bp->b_mode |= MODE_CRYPT;
        bytecopy(bp->b_key, cl.ekey, NSTRING - 1);
    }
}

}  // namespace

// Returns FALSE as soon as a buffer or the screen cannot be made; editor_start then gives up with
// exit value 1. On success curbp, wheadp and curwp all belong to the new first screen.
int edinit(const char *bname) {
    kill_reset();
    // Assigning every hook here also drops what an earlier run in the same process left in them.
    cmdhook = {0, BIND_FUNC, {nullproc}};
    wraphook = {0, BIND_FUNC, {wrapword}};
    readhook = {0, BIND_FUNC, {nullproc}};
    writehook = {0, BIND_FUNC, {nullproc}};
    exbhook = {0, BIND_FUNC, {nullproc}};
    bufhook = {0, BIND_FUNC, {nullproc}};

    BUFFER *bp = bfind(bname, TRUE, 0);
    blistp = bfind("[Buffers]", TRUE, BUF_INVISIBLE);
    slistp = bfind("[Screens]", TRUE, BUF_INVISIBLE);
    if (bp == nullptr || blistp == nullptr || slistp == nullptr) return FALSE;

    first_screen = init_screen("MAIN", bp);
    if (first_screen == nullptr) return FALSE;
    curbp = bp;
    wheadp = first_screen->s_first_window;
    curwp = wheadp;
    return TRUE;
}

int dcline(int argc, char **argv, int firstflag) {
    (void)firstflag;
    CommandLine cl;
    loop_state.exec_error = FALSE;
    disphigh = FALSE;
    lterm[0] = '\0';

    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (arg[0] == '-') {
            unsigned char letter = (unsigned char)arg[1];
            // Letters are folded to upper case, so -V and -v are the same option.
            switch (letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter) {
            case 'C': cl.viewflag = false; break;
            case 'E': cl.errflag = true; break;
            case 'G':
                cl.gotoflag = true;
                cl.gline = asc_int(arg + 2);
                break;
            case 'I':
                // As the last argument -i has no value to pass; the null pointer makes
                // set_option_variable report that.
                i += set_option_variable(arg + 2, i + 1 < argc ? argv[i + 1] : nullptr);
                break;
            case 'K':
                cl.cryptflag = true;
                bytecopy(cl.ekey, arg + 2, NSTRING - 1);
                encipher_key(cl.ekey);
                break;
            case 'P':
                cl.gotoflag = true;
                cl.gcol = asc_int(arg + 2);
                break;
            // Takes effect at once: a command file named later on the line runs with restflag set,
            // one named earlier has already run without it.
            case 'R': restflag = TRUE; break;
            case 'S':
                cl.searchflag = true;
                bytecopy(cl.pattern, arg + 2, NPAT - 1);
                break;
            case 'V': cl.viewflag = true; break;
            // "--utf8" and "--no-utf8" end up here, their second dash being no option letter;
            // editor_main has already given argv to utf8_select.
            default: break;
            }
        } else if (arg[0] == '+') {
            cl.gotoflag = true;
            cl.gline = asc_int(arg + 1);
        } else if (arg[0] == '@') {
            // The command file runs right here, so it sees only the options to its left. startflag
            // is set only when it returns TRUE.
            if (std::strlen(arg + 1) > NSTRING - 1)
                mlwrite("%%Command file name too long");
            else if (startup(arg + 1) == TRUE)
                cl.startflag = true;
        } else {
            add_file_buffer(cl, arg);
        }
    }

    if (cl.errflag && startup("error.cmd") == TRUE) cl.startflag = true;
    // One command file that succeeded, from @FILE or -e, is enough to skip this call; one that
    // failed is not.
    if (!cl.startflag) startup("");

    BUFFER *mainbp = bfind(mainbuf, FALSE, 0);
    // Without a file, or with bit 0 of gflags clear, the main buffer stays and takes gmode
    // instead.
    if (cl.firstbp != nullptr && (gflags & 1)) {
        swbuffer(cl.firstbp);
        // Added this late because the command files may have changed gmode since the buffer was
        // made; the OR keeps the VIEW and CRYPT bits from add_file_buffer.
        curbp->b_mode |= gmode;
        // The full redraw erases the read summary: show it again, unless
        // reading left nothing on the message line (a refused lock).
        int shown = mpresf;
        char summary[NSTRING];  // mlwrite rewrites lastmesg as it goes
        bytecopy(summary, lastmesg, NSTRING - 1);
        update(TRUE);
        // Passed through "%s" so that a % in a file name is not read as a directive.
        if (shown) mlwrite("%s", summary);
        if (mainbp != nullptr && mainbp != curbp) zotbuf(mainbp);
    } else if (mainbp != nullptr) {
        mainbp->b_mode |= gmode;
    }

    // With both given, neither is carried out.
    if (cl.gotoflag && cl.searchflag) {
        update(FALSE);
        mlwrite("[Can not search and goto at the same time!]");
    } else if (cl.gotoflag) {
        int line = cl.gline != 0 ? cl.gline : 1;
        int col = cl.gcol != 0 ? cl.gcol : 1;
        if (gotoline(TRUE, line) == FALSE || forwchar(FALSE, col - 1) == FALSE) {
            update(FALSE);
            mlwrite("[Bogus goto argument]");
        }
    } else if (cl.searchflag) {
        if (search_startup(cl.pattern) != TRUE) update(FALSE);
    }
    return TRUE;
}

int editor_start(int argc, char **argv) {
    settings_reset();
    gmode = 0;
    loop_reset();
    kbd_reset();
    keys_reset();
    bind_reset();
    prompt_reset();
    exec_reset();
    dirscan_reset();
    cpending = FALSE;
    lastkey = 0;
    xpos = ypos = 0;  // no mouse event yet (a restart in a test forgets the last)
    // An exit asked for while the terminal starts counts as a failed start-up too.
    if (vtinit() != TRUE || loop_state.eexitflag) {
        loop_state.eexitval = 1;
        return FALSE;
    }
    buffer_reset();  // gmode, before the first buffer takes it
    if (edinit(mainbuf) != TRUE) {
        loop_state.eexitval = 1;
        return FALSE;
    }
    motion_reset();
    word_reset();
    files_reset();
    search_reset();
    replace_reset();
    isearch_reset();
    varinit();
    initchars();
    // Comes last because -i sets variables and @FILE runs commands, which need everything above to
    // be set up. Its result is not looked at: a bad argument leaves a message, not a failed start.
    dcline(argc, argv, TRUE);
    return TRUE;
}

void clean() {
    while (first_screen != nullptr) {
        SCREEN *sp = first_screen;
        // The link is read before free_screen releases the screen that holds it.
        first_screen = sp->s_next_screen;
        free_screen(sp);
    }
    wheadp = curwp = nullptr;
    while (bheadp != nullptr) {
        BUFFER *bp = bheadp;
        // With the screens gone these counts no longer mean anything. They and the flags,
        // BUF_CHANGED among them, are cleared so that zotbuf finds nothing to object to.
        bp->b_nwnd = 0;
        bp->b_exec = 0;
        bp->b_flag = 0;
        // The loop counts on zotbuf taking the buffer off the front of the list; without the break
        // a refusal would repeat for ever.
        if (zotbuf(bp) != TRUE) break;  // cannot happen: nothing shows or runs it
    }
    curbp = blistp = slistp = nullptr;
    undo_reset();
    varclean();
    clear_ring(FALSE, 1);
    search_free();
    replace_reset();
    vtfree();
}

void editor_finish() {
    vttidy();
    clean();
}

// The whole line is searched before anything starts, so "--help" works after file names as well;
// if "--version" is also there, the one further left is answered.
int editor_main(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(usage_text, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %s\n", PROGRAM_NAME, PROGRAM_VERSION);
            return 0;
        }
    }
    // Must come before anything is read or drawn, since the text mode decides what a screen cell
    // holds.
    utf8_select(argc, argv);
    term_use_driver();
    int status;
    if (editor_start(argc, argv))
        status = editloop();
    else
        status = loop_state.eexitval;
#if defined(__SANITIZE_ADDRESS__)
    editor_finish();  // everything is freed, so the leak check sees only leaks
#else
    // The system takes the memory back at once; freeing a big buffer's
    // lines one by one first would only delay the exit.
    vttidy();
#endif
    return status;
}

}  // namespace norvik
