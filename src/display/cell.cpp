/*
 * Turns screen cells into the bytes the terminal gets, and builds cells for characters with
 * joining marks. cell_join extends a cell's bytes with a mark and looks the result up, so the same
 * text gets the same cell value each time; cell_bytes goes back from that value to the bytes.
 */
#include "display/cell.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "terminal/term.h"
#include "text/utf8.h"

namespace norvik {

namespace {

// Clusters seen since start-up; a session meets few distinct ones.
std::vector<std::string> clusters;
// The reverse of clusters; an entry must go into both.
std::unordered_map<std::string, CELL> cluster_ids;
constexpr size_t MAX_CLUSTERS = 1u << 16;

std::string cell_string(CELL c) {
    unsigned char buf[64];
    int n = cell_bytes(c, buf, (int)sizeof buf);
    return std::string((const char *)buf, (size_t)n);
}

}  // namespace

int cell_bytes(CELL c, unsigned char *out, int room) {
    // Tested first because CELL_TAIL has the CELL_CLUSTER bit set as well.
    if (c == CELL_TAIL || room <= 0) return 0;
    if (c & CELL_CLUSTER) {
        size_t i = c & ~CELL_CLUSTER;
        if (i >= clusters.size()) return 0;
        const std::string &s = clusters[i];
        int n = (int)s.size() < room ? (int)s.size() : room;
        for (int k = 0; k < n; ++k) out[k] = (unsigned char)s[(size_t)k];
        return n;
    }
    if (!utf8_mode || c < 0x80) {
        out[0] = (unsigned char)c;
        return 1;
    }
    // Asks for the longest UTF-8 length, even if the character needs less.
    if (room < 4) return 0;
    return utf8_encode(c, out);
}

void cell_put(CELL c) {
    if (!utf8_mode || c < 0x80) {
        if (c != CELL_TAIL) term.t_putchar((int)(c & 0xFF));
        return;
    }
    unsigned char buf[64];
    int n = cell_bytes(c, buf, (int)sizeof buf);
    for (int k = 0; k < n; ++k) term.t_putchar(buf[k]);
}

CELL cell_join(CELL c, const unsigned char *mark, int len) {
    std::string s = cell_string(c);
    // Stays below the 64-byte buffers above, so a cluster is never cut when sent.
    if (s.size() + (size_t)len > 60) return c;  // the rest of a long run of marks is not drawn
    s.append((const char *)mark, (size_t)len);
    auto it = cluster_ids.find(s);
    if (it != cluster_ids.end()) return it->second;
    // With the table full the character is drawn without its mark.
    if (clusters.size() >= MAX_CLUSTERS) return c;
    CELL id = CELL_CLUSTER | (CELL)clusters.size();
    clusters.push_back(s);
    cluster_ids.emplace(s, id);
    return id;
}

void cells_blank(CELL *p, int n) {
    for (int i = 0; i < n; ++i) p[i] = CELL_BLANK;
}

}  // namespace norvik
