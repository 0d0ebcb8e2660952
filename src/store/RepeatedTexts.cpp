/*
 * Decodes UTF-8 cells into QStrings while reusing earlier results: text checks the previous row's
 * bytes, then a slot of recent entries, then the m_texts map, and decodes only on a miss. remember
 * records the bytes and text that the next call compares against.
 */
#include "store/RepeatedTexts.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace marrowby {

const QString& RepeatedTexts::remember(std::string_view bytes, const QString& text) {
    m_latestBytes = bytes;
    m_latest = &text;
    return text;
}

std::size_t RepeatedTexts::recentSlot(std::string_view bytes) {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    const std::size_t size = bytes.size();
    if (size > 0)
        std::memcpy(&first, bytes.data(), std::min<std::size_t>(size, 8));
    if (size > 8)
        std::memcpy(&last, bytes.data() + size - 8, 8);
    const std::uint64_t mixed =
        (first * 0x9E3779B97F4A7C15ULL) ^ (last * 0xC2B2AE3D27D4EB4FULL) ^ size;
    // The shift leaves the top six bits of the product, 0 to 63, one value per slot.
    return std::size_t((mixed * 0x9E3779B97F4A7C15ULL) >> 58) % kRecentSlots;
}

QString RepeatedTexts::text(std::string_view bytes) {
    // The common case, a row repeating the one before, neither copies nor looks anything up.
    if (m_latest && sameBytes(m_latestBytes, bytes)) {
        ++m_repeats;
        return *m_latest;
    }
    if (m_keeping) {
        // This is a reference into the slot, so a map hit below also fills it.
        const Texts::value_type*& recent = m_recent[recentSlot(bytes)];
        if (recent && sameBytes(recent->first, bytes)) {
            ++m_repeats;
            return remember(recent->first, recent->second);
        }
        if (const auto found = m_texts.find(bytes); found != m_texts.end()) {
            ++m_repeats;
            recent = &*found;
            return remember(found->first, found->second);
        }
    }
    QString decoded = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    if (m_keeping) {
        Texts::iterator kept = m_texts.end();
        if (m_texts.size() < kLimit) {
            kept = m_texts.emplace(std::string(bytes), decoded).first;
            m_recent[recentSlot(bytes)] = &*kept;
        }
        // While every new text is kept, rows read equal m_texts.size() plus m_repeats, so 3 *
        // m_repeats < size means under a quarter of rows repeated. For example, 64 texts with 21
        // repeats stops keeping, while 64 texts with 22 repeats keeps going.
        if (m_texts.size() >= kTrial && 3 * m_repeats < m_texts.size()) {
            m_keeping = false;
            m_recent.fill(nullptr);
            m_texts = Texts();
            // The map is now empty, so the decoded text falls through to m_own, and m_latest never
            // points into the cleared map.
            kept = m_texts.end();
        }
        if (kept != m_texts.end())
            return remember(kept->first, kept->second);
    }
    // The bytes are copied because m_latestBytes must point at storage that outlives the caller's
    // view.
    m_ownBytes.assign(bytes);
    m_own = std::move(decoded);
    return remember(m_ownBytes, m_own);
}

} // namespace marrowby
