// Huge-page advice for large arrays (see memory.h).

#include "core/memory.h"

#include <sys/mman.h>

#include <cstdint>

void adviseHugePages(const void* data, size_t bytes) {
#ifdef MADV_HUGEPAGE
    const uintptr_t hugePage = uintptr_t(1) << 21;
    // The start rounds up and the end rounds down to 2 MiB: a block from 3 to 9 MiB is advised
    // from 4 to 8 MiB.
    const uintptr_t first = (reinterpret_cast<uintptr_t>(data) + hugePage - 1) & ~(hugePage - 1);
    const uintptr_t last = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(hugePage - 1);
    // A block without a whole huge page inside is left alone.
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}
