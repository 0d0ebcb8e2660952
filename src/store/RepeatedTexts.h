#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

namespace marrowby {

// Whether two texts have the same bytes. The texts a read compares row after row are mostly
// short (raw kinds, zone names, titles): up to sixteen bytes they are compared in two words read
// from each, overlapping, instead of in a call to memcmp per cell.
inline bool sameBytes(std::string_view a, std::string_view b) {
    const std::size_t size = a.size();
    if (size != b.size())
        return false;
    const char* x = a.data();
    const char* y = b.data();
    const auto word64 = [](const char* at) {
        std::uint64_t value;
        std::memcpy(&value, at, sizeof value);
        return value;
    };
    const auto word32 = [](const char* at) {
        std::uint32_t value;
        std::memcpy(&value, at, sizeof value);
        return value;
    };
    if (size > 16)
        return std::memcmp(x, y, size) == 0;
    if (size >= 8)
        return word64(x) == word64(y) && word64(x + size - 8) == word64(y + size - 8);
    if (size >= 4)
        return word32(x) == word32(y) && word32(x + size - 4) == word32(y + size - 4);
    for (std::size_t i = 0; i < size; ++i) {
        if (x[i] != y[i])
            return false;
    }
    return true;
}

// One text column read over many rows, where most rows repeat a few values (raw kinds, zone
// identifiers, application names, titles), often the previous row's: each distinct value is
// decoded once and the rows share it, which spares a conversion and an allocation per cell.
// The values are the same as QString::fromUtf8's. A column whose texts seldom come back (the
// window titles of a day can all differ) costs a lookup and a kept copy per row for nothing:
// once `kTrial` distinct texts have come and fewer than a quarter of the rows repeated one,
// only the previous row's text is shared from then on. After `kLimit` distinct texts the rest are
// decoded one by one.
class RepeatedTexts {
public:
    // What it keeps points into itself, so it stays where it was made.
    RepeatedTexts() = default;
    RepeatedTexts(const RepeatedTexts&) = delete;
    RepeatedTexts& operator=(const RepeatedTexts&) = delete;

    QString text(std::string_view bytes);

    // Whether texts not seen before are still looked up and kept for later rows.
    bool keepsTexts() const { return m_keeping; }

private:
    static constexpr std::size_t kTrial = 64;
    static constexpr std::size_t kLimit = 4096;

    // Makes `text` (whose bytes are `bytes`, both kept where they stay put) the previous row's.
    const QString& remember(std::string_view bytes, const QString& text);

    // Where a kept text may sit in m_recent: a mix of its length and its first and last eight
    // bytes, which tells apart the few texts a column repeats without reading all of them.
    static std::size_t recentSlot(std::string_view bytes);

    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    // Node-based: a kept text and its bytes stay where they are while more are added.
    using Texts = std::unordered_map<std::string, QString, Hash, std::equal_to<>>;
    Texts m_texts;
    // The kept texts met lately, each in its slot: most rows find their text here, one compare
    // of bytes, without hashing every byte and walking a bucket of m_texts. Cleared with it.
    static constexpr std::size_t kRecentSlots = 64;
    std::array<const Texts::value_type*, kRecentSlots> m_recent{};
    std::size_t m_repeats = 0;
    bool m_keeping = true;
    // The previous row's text, in m_texts or in m_own*; none before the first row.
    std::string_view m_latestBytes;
    const QString* m_latest = nullptr;
    // A text that is not kept in m_texts.
    std::string m_ownBytes;
    QString m_own;
};

} // namespace marrowby
