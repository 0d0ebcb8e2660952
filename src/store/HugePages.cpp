/*
 * Advises huge pages for the whole 2 MiB pages inside a buffer.
 */
#include "store/HugePages.h"

#include <cstdint>
#include <sys/mman.h>

namespace marrowby {

void preferHugePages(const void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t hugePage = std::uintptr_t(2) << 20;
    // Start rounds up and end rounds down to 2 MiB; data at 1 MiB with 4 MiB of bytes advises 2 to
    // 4 MiB.
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + hugePage - 1) & ~(hugePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(hugePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace marrowby
