#include "store/HugePages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

namespace marrowby {
namespace {

struct Row {
    char bytes[208];
};

// Whether the mapping that holds `address` asks for huge pages ("hg" among its VmFlags);
// nothing when /proc/self/smaps does not say.
std::optional<bool> asksForHugePages(const void* address) {
    std::ifstream smaps("/proc/self/smaps");
    const auto at = reinterpret_cast<unsigned long long>(address);
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        unsigned long long start = 0;
        unsigned long long end = 0;
        char dash = 0;
        if (line.rfind("VmFlags:", 0) == 0) {
            if (inside)
                return line.find(" hg") != std::string::npos;
        } else if (std::sscanf(line.c_str(), "%llx%c%llx", &start, &dash, &end) == 3 &&
                   dash == '-') {
            inside = start <= at && at < end;
        }
    }
    return std::nullopt;
}

TEST(ReserveLargeTest, OnlyAListWithAMappingOfItsOwnAsksForHugePages) {
    struct Case {
        qsizetype rows;
        bool asks;
    };
    const Case cases[] = {
        {24'000, false}, // a busy week's segments, some 5 MB: they may sit in a reused heap
        {200'000, true}, // some 40 MB, always a mapping of its own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        QList<Row> list;
        reserveLarge(list, c.rows);
        ASSERT_GE(list.capacity(), c.rows);
        const char* middle = reinterpret_cast<const char*>(list.constData()) +
                             std::size_t(list.capacity()) * sizeof(Row) / 2;
        const std::optional<bool> asks = asksForHugePages(middle);
        if (!asks)
            GTEST_SKIP() << "/proc/self/smaps gives no flags here";
        EXPECT_EQ(*asks, c.asks);
    }
}

} // namespace
} // namespace marrowby
