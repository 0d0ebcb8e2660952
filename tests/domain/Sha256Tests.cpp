#include "domain/Sha256.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <string>

using namespace marrowby;

namespace {

QByteArray hex(const std::array<unsigned char, 32>& digest) {
    return QByteArray(reinterpret_cast<const char*>(digest.data()), qsizetype(digest.size()))
        .toHex();
}

// Bytes that differ from block to block, so a block processed twice or out of order shows.
std::string textOfLength(std::size_t length) {
    std::string text(length, '\0');
    for (std::size_t i = 0; i < length; ++i)
        text[i] = static_cast<char>((i * 131 + i / 64 * 7 + 17) & 0xFF);
    return text;
}

} // namespace

TEST(Sha256, KnownAnswers) {
    struct Case {
        std::string text;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1'000'000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hex(sha256(c.text)), QByteArray(c.digest)) << c.text.size() << " bytes";
        EXPECT_EQ(hex(sha256WithoutProcessorInstructions(c.text)), QByteArray(c.digest))
            << c.text.size() << " bytes";
    }
}

// Every length around the block and padding boundaries, and a few long texts, digest as Qt's
// own implementation does (on a processor with SHA instructions this compares the two paths).
TEST(Sha256, EveryLengthAroundTheBlockBoundariesMatchesQt) {
    for (std::size_t length = 0; length <= 260; ++length) {
        const std::string text = textOfLength(length);
        ASSERT_EQ(hex(sha256(text)), hex(sha256WithoutProcessorInstructions(text)))
            << length << " bytes";
    }
    for (std::size_t length : {1'000u, 4'095u, 65'536u, 1'000'003u}) {
        const std::string text = textOfLength(length);
        EXPECT_EQ(hex(sha256(text)), hex(sha256WithoutProcessorInstructions(text)))
            << length << " bytes";
    }
    if (!sha256UsesProcessorInstructions())
        GTEST_LOG_(INFO) << "no SHA instructions here: only Qt's implementation was compared";
}
