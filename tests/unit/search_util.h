// Helpers shared by the search tests: the buffer as one string (a line end
// written "\n") and dot as a position in that string, the header line
// being the position after the last line's line end.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fake_terminal.h"
#include "search/magic.h"
#include "search/search.h"
#include "text/line.h"
#include "text/records.h"
#include "text_helpers.h"

namespace search_test {

// A pattern written with "\n" for its line ends.
inline std::string with_line_ends(std::string s) {
    for (char &c : s)
        if (c == '\n') c = '\r';
    return s;
}

// Fill the (empty) current buffer with text and put dot at its start.
// Bytes go in one by one, so NUL bytes are text like any other.
inline void fill(const std::string &text) {
    using namespace norvik;
    LINE *head = curbp->b_linep;
    curwp->w_dotp = head;
    curwp->w_doto = 0;
    for (char c : text) {
        if (c == '\n')
            lnewline();
        else
            linsert(1, (unsigned char)c);
    }
    curwp->w_dotp = lforw(head);
    curwp->w_doto = 0;
}

inline std::string text() { return norvik_test::text_of(norvik::curbp); }

// The shared fixture, with fresh() taking the text as it is (no dot
// marker: patterns may hold "|") and the modes to add to the buffer.
class EditorTest : public norvik_test::EditorTest {
protected:
    void fresh(const std::string &text, int modes = 0) {
        ASSERT_TRUE(norvik_test::start_editor());
        fill(text);
        norvik::curbp->b_mode |= modes;
    }
    // The pattern as the "$search" variable sets it: compiled on demand
    // by the next hunt.
    static void set_pattern(const std::string &p) {
        std::string s = with_line_ends(p);
        ASSERT_LT(s.size(), (size_t)norvik::NPAT);
        std::memcpy(norvik::pat, s.c_str(), s.size() + 1);
        norvik::setjtable();
        norvik::mcclear();
    }
};

inline long pos_of(norvik::LINE *target, int off) {
    using namespace norvik;
    long pos = 0;
    LINE *head = curbp->b_linep;
    for (LINE *lp = lforw(head); lp != head; lp = lforw(lp)) {
        if (lp == target) return pos + off;
        pos += llength(lp) + 1;
    }
    return pos;  // the header line
}

inline long dot() { return pos_of(norvik::curwp->w_dotp, norvik::curwp->w_doto); }

inline void set_dot(long pos) {
    using namespace norvik;
    LINE *head = curbp->b_linep;
    LINE *lp = lforw(head);
    while (lp != head && pos > llength(lp)) {
        pos -= llength(lp) + 1;
        lp = lforw(lp);
    }
    curwp->w_dotp = lp;
    curwp->w_doto = lp == head ? 0 : (int)pos;
}

}  // namespace search_test
