#include "store/RepeatedTexts.h"

namespace marrowby {

const QString& RepeatedTexts::remember(std::string_view bytes, const QString& text) {
    m_latestBytes = bytes;
    m_latest = &text;
    return text;
}

QString RepeatedTexts::text(std::string_view bytes) {
    // The common case, a row repeating the one before, neither copies nor looks anything up.
    if (m_latest && m_latestBytes == bytes) {
        ++m_repeats;
        return *m_latest;
    }
    if (m_keeping) {
        if (const auto found = m_texts.find(bytes); found != m_texts.end()) {
            ++m_repeats;
            return remember(found->first, found->second);
        }
    }
    QString decoded = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    if (m_keeping) {
        Texts::iterator kept = m_texts.end();
        if (m_texts.size() < kLimit)
            kept = m_texts.emplace(std::string(bytes), decoded).first;
        if (m_texts.size() >= kTrial && 3 * m_repeats < m_texts.size()) {
            m_keeping = false;
            m_texts = Texts();
            kept = m_texts.end();
        }
        if (kept != m_texts.end())
            return remember(kept->first, kept->second);
    }
    m_ownBytes.assign(bytes);
    m_own = std::move(decoded);
    return remember(m_ownBytes, m_own);
}

} // namespace marrowby
