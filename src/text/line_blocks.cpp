#include "text/line_blocks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Only the lines carved from a block may be touched: the checker then
// catches a run past a line's end as it would on a line of its own.
#define POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define POISON(p, n) ((void)(p), (void)(n))
#define UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace norvik {

namespace {

// Blocks start small, so a small file does not hold much unused memory,
// and double up to 2 MiB. (Huge pages would save the page faults but cost
// far more in compaction on a busy machine, and on a virtual machine whose
// host takes back free memory; the pages are brought in a stretch at a
// time instead, see fault_in, or ahead in the background, see Ahead.)
constexpr size_t FIRST_BLOCK = size_t{64} << 10;
constexpr size_t BIG_BLOCK = size_t{2} << 20;
// Pages are brought in this much at a time: little is held that no line
// uses.
constexpr size_t STRETCH = size_t{256} << 10;
// Lines longer than this get an allocation of their own, so one long line
// does not waste the rest of a block.
constexpr int LARGEST_CARVED = 16 * 1024;
static_assert(LARGEST_CARVED + 64 < (int)FIRST_BLOCK);

struct Block {
    unsigned char *start;
    size_t size;
    size_t live;  // lines carved from it and not yet released
};

std::vector<Block> blocks;  // ordered by address
unsigned char *carve_at;    // free space of the current block ...
unsigned char *carve_end;   // ... up to here
unsigned char *faulted_to;  // pages of the current block are in up to here
size_t current = SIZE_MAX;  // index of the block being carved, SIZE_MAX for none
size_t last_hit = SIZE_MAX; // index of the block of the last release
size_t next_size = FIRST_BLOCK;

size_t line_bytes(int used) {
    size_t n = offsetof(LINE, l_text) + (size_t)used;
    return (n + 7) & ~size_t{7};
}

unsigned char *map_block(size_t size) {
    void *p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<unsigned char *>(p);
}

// The block holding p, or blocks.end().
std::vector<Block>::iterator find_block(const void *p) {
    auto *c = static_cast<const unsigned char *>(p);
    auto it = std::upper_bound(blocks.begin(), blocks.end(), c,
                               [](const unsigned char *v, const Block &b) { return v < b.start; });
    if (it == blocks.begin()) return blocks.end();
    --it;
    return c < it->start + it->size ? it : blocks.end();
}

// Bring in the next stretch of the current block's pages with one call
// rather than a page fault each; a stretch is small, so little is held
// that no line uses.
void fault_in() {
    unsigned char *to = faulted_to + STRETCH;
    while (to < carve_at) to += STRETCH;
    if (to > carve_end) to = carve_end;
#ifdef MADV_POPULATE_WRITE
    madvise(faulted_to, (size_t)(to - faulted_to), MADV_POPULATE_WRITE);
#endif
    faulted_to = to;
}

// Bringing in a large file's pages costs about as much time in the kernel
// as reading the file does. So while a big block is being carved, a
// helper thread maps the next one and brings its pages in, and the reader
// takes it ready. The helper touches only the block it is preparing, which
// nothing else can see until it is handed over; it blocks every signal, so
// the signal handlers always run on the editor's own thread. A block
// prepared and then not needed (the file ended in long lines, or the read
// was stopped) waits for the next large read.
class Ahead {
  public:
    // Ask for a big block with its first `bytes` brought in, when none is
    // ready or coming.
    void request(size_t bytes) {
        pthread_mutex_lock(&mu_);
        if (ready_ == nullptr && !wanted_ && started()) {
            wanted_ = true;
            bring_ = std::min(bytes, BIG_BLOCK);
            pthread_cond_signal(&cv_);
        }
        pthread_mutex_unlock(&mu_);
    }

    // The prepared block, waiting for it when it is on its way (which
    // costs no more than preparing one here would), and how much of it is
    // in; NULL when none was asked for.
    unsigned char *take(size_t *in) {
        pthread_mutex_lock(&mu_);
        while (wanted_) pthread_cond_wait(&done_, &mu_);
        unsigned char *p = ready_;
        *in = p != nullptr ? bring_ : 0;
        ready_ = nullptr;
        pthread_mutex_unlock(&mu_);
        return p;
    }

  private:
    // The helper is running, started now if it was not tried before.
    bool started() {
        if (!tried_) {
            tried_ = true;
            sigset_t all, old;
            sigfillset(&all);
            pthread_sigmask(SIG_SETMASK, &all, &old);
            pthread_t thread;
            running_ = pthread_create(&thread, nullptr, run, this) == 0;
            if (running_) pthread_detach(thread);
            pthread_sigmask(SIG_SETMASK, &old, nullptr);
        }
        return running_;
    }

    static void *run(void *arg) {
        auto *self = static_cast<Ahead *>(arg);
        for (;;) {
            pthread_mutex_lock(&self->mu_);
            while (!self->wanted_) pthread_cond_wait(&self->cv_, &self->mu_);
            size_t bring = self->bring_;
            pthread_mutex_unlock(&self->mu_);
            unsigned char *p = map_block(BIG_BLOCK);
#ifdef MADV_POPULATE_WRITE
            if (p != nullptr) madvise(p, bring, MADV_POPULATE_WRITE);
#endif
            pthread_mutex_lock(&self->mu_);
            self->ready_ = p;
            self->wanted_ = false;
            pthread_cond_signal(&self->done_);
            pthread_mutex_unlock(&self->mu_);
        }
        return nullptr;
    }

    pthread_mutex_t mu_ = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t cv_ = PTHREAD_COND_INITIALIZER;    // a block is wanted
    pthread_cond_t done_ = PTHREAD_COND_INITIALIZER;  // it is ready
    unsigned char *ready_ = nullptr;  // mapped, pages in, not yet taken
    size_t bring_ = 0;                // bytes of it to bring in
    bool wanted_ = false;             // the helper is (to be) preparing one
    bool tried_ = false;    // the helper was started, or that failed
    bool running_ = false;  // it runs
};

Ahead ahead;

bool new_block() {
    size_t size = next_size;
    size_t prepared = 0;  // bytes already in at the start
    unsigned char *start = size == BIG_BLOCK ? ahead.take(&prepared) : nullptr;
    if (start == nullptr) start = map_block(size);
    if (start == nullptr) return false;
    auto it = std::upper_bound(blocks.begin(), blocks.end(), start,
                               [](const unsigned char *v, const Block &b) { return v < b.start; });
    try {
        it = blocks.insert(it, Block{start, size, 0});
    } catch (...) {
        munmap(start, size);
        return false;
    }
    POISON(start, size);
    if (next_size < BIG_BLOCK) next_size *= 2;
    current = (size_t)(it - blocks.begin());
    last_hit = SIZE_MAX;
    carve_at = start;
    carve_end = start + size;
    faulted_to = start + prepared;
    return true;
}

}  // namespace

void lcarve_ahead(long long bytes) {
    long long beyond = bytes - (carve_end - carve_at);
    if (next_size != BIG_BLOCK || beyond <= 0) return;
    // Headers make the lines take more room than their text: bring in
    // half as much again, in whole stretches; the carving brings in the
    // rest should that fall short.
    long long stretch = (long long)STRETCH;
    long long bring = (beyond + beyond / 2 + stretch - 1) / stretch * stretch;
    ahead.request((size_t)bring);
}

LINE *lcarve(const unsigned char *text, int used) {
    if (used < 0) return nullptr;
    LINE *lp;
    if (used > LARGEST_CARVED) {
        lp = static_cast<LINE *>(std::malloc(offsetof(LINE, l_text) + (size_t)used));
        if (lp == nullptr) return nullptr;
    } else {
        size_t bytes = line_bytes(used);
        if ((size_t)(carve_end - carve_at) < bytes && !new_block()) return nullptr;
        lp = reinterpret_cast<LINE *>(carve_at);
        UNPOISON(carve_at, offsetof(LINE, l_text) + (size_t)used);
        carve_at += bytes;
        if (carve_at > faulted_to) fault_in();
        ++blocks[current].live;
    }
    lp->l_fp = lp->l_bp = nullptr;
    lp->l_size = used;
    lp->l_used = used;
    if (used > 0) std::memcpy(lp->l_text, text, (size_t)used);
    return lp;
}

void lrelease(LINE *lp) {
    if (lp == nullptr) return;
    // Lines are mostly released in the order they were carved: try the
    // block of the last release first.
    auto it = blocks.end();
    if (last_hit < blocks.size()) {
        auto *c = reinterpret_cast<unsigned char *>(lp);
        Block &b = blocks[last_hit];
        if (c >= b.start && c < b.start + b.size) it = blocks.begin() + (long)last_hit;
    }
    if (it == blocks.end() && !blocks.empty()) it = find_block(lp);
    if (it == blocks.end()) {
        std::free(lp);
        return;
    }
    last_hit = (size_t)(it - blocks.begin());
    if (--it->live > 0) {
        POISON(lp, offsetof(LINE, l_text) + (size_t)lp->l_size);
        return;
    }
    last_hit = SIZE_MAX;
    UNPOISON(it->start, it->size);
    munmap(it->start, it->size);
    auto index = (size_t)(it - blocks.begin());
    blocks.erase(it);
    if (index == current) {
        current = SIZE_MAX;
        carve_at = carve_end = faulted_to = nullptr;
    } else if (current != SIZE_MAX && index < current) {
        --current;
    }
}

int line_blocks() { return (int)blocks.size(); }

}  // namespace norvik
