#include "store/RepeatedTexts.h"

namespace marrowby {

QString RepeatedTexts::remembered(std::string_view bytes, QString text) {
    m_latestBytes.assign(bytes);
    m_latest = text;
    m_hasLatest = true;
    return text;
}

QString RepeatedTexts::text(std::string_view bytes) {
    if (m_hasLatest && std::string_view(m_latestBytes) == bytes) {
        ++m_repeats;
        return m_latest;
    }
    if (m_keeping) {
        if (const auto found = m_texts.find(bytes); found != m_texts.end()) {
            ++m_repeats;
            return remembered(bytes, found->second);
        }
    }
    QString decoded = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    if (m_keeping) {
        if (m_texts.size() < kLimit)
            m_texts.emplace(std::string(bytes), decoded);
        if (m_texts.size() >= kTrial && 3 * m_repeats < m_texts.size()) {
            m_keeping = false;
            m_texts = Texts();
        }
    }
    return remembered(bytes, std::move(decoded));
}

} // namespace marrowby
