#pragma once

#include <QList>

#include <cstddef>

namespace marrowby {

// Asks the kernel to back the whole 2 MiB pages inside [data, data + bytes) with huge pages
// when they are first touched. Only a hint: where there are none, nothing changes.
void preferHugePages(const void* data, std::size_t bytes);

// Reserves room for `count` elements in an empty list that may grow to hundreds of megabytes.
// Such a list is fresh memory on every read, and mapping it 4 KiB at a time costs a page fault
// per page on first touch, more than filling it (most of all in a virtual machine); huge pages
// take 512 times fewer faults.
// Only a list of at least 32 MiB asks: the C library always gives an allocation that large a
// mapping of its own (its mmap threshold never rises above that), which the hint leaves with.
// A smaller one, such as a week's segments, may sit in a heap that later allocations reuse, and
// the hint would keep whole 2 MiB pages resident there for them.
template <typename T> void reserveLarge(QList<T>& list, qsizetype count) {
    constexpr std::size_t alwaysMapped = std::size_t(32) << 20;
    list.reserve(count);
    const std::size_t bytes = std::size_t(list.capacity()) * sizeof(T);
    if (bytes >= alwaysMapped)
        preferHugePages(list.constData(), bytes);
}

} // namespace marrowby
