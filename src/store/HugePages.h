#pragma once

#include <QList>

#include <cstddef>

namespace marrowby {

// Asks the kernel to back the whole 2 MiB pages inside [data, data + bytes) with huge pages
// when they are first touched. Only a hint: where there are none, nothing changes.
void preferHugePages(const void* data, std::size_t bytes);

// Reserves room for `count` elements in an empty list meant to grow to hundreds of megabytes.
// Such a list is fresh memory on every read, and mapping it 4 KiB at a time costs a page fault
// per page on first touch, more than filling it (most of all in a virtual machine); huge pages
// take 512 times fewer faults.
template <typename T> void reserveLarge(QList<T>& list, qsizetype count) {
    list.reserve(count);
    preferHugePages(list.constData(), std::size_t(list.capacity()) * sizeof(T));
}

} // namespace marrowby
