#include "app/FreedMemory.h"

#include <QFile>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace marrowby;

namespace {

// The process's resident memory, in KiB.
long residentKiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

} // namespace

// Freed small blocks stay in the C library's heap; below one still in use they are never
// returned by themselves.
TEST(FreedMemoryTest, MemoryFreedInTheHeapLeavesTheProcess) {
#if !defined(__GLIBC__)
    GTEST_SKIP() << "only the GNU C library keeps freed memory this way";
#endif
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's allocator, not the C library's, holds the freed blocks";
#endif
    constexpr int kBlocks = 32 * 1024;
    constexpr std::size_t kBlockBytes = 1000;
    std::vector<std::unique_ptr<char[]>> blocks;
    blocks.reserve(kBlocks);
    for (int i = 0; i < kBlocks; ++i) {
        blocks.emplace_back(new char[kBlockBytes]);
        std::memset(blocks.back().get(), 1, kBlockBytes);
    }
    // The last block holds the heap's top in place.
    const std::unique_ptr<char[]> pinned = std::move(blocks.back());
    blocks.pop_back();
    blocks.clear();
    const long before = residentKiB();
    ASSERT_GT(before, 0);

    releaseFreedMemory();

    const long after = residentKiB();
    EXPECT_LT(after, before - 16 * 1024) << "before " << before << " KiB, after " << after;
}
