#include "store/RepeatedTexts.h"

namespace marrowby {

QString RepeatedTexts::text(std::string_view bytes) {
    if (m_latest && std::string_view(m_latest->first) == bytes)
        return m_latest->second;
    if (const auto found = m_texts.find(bytes); found != m_texts.end()) {
        m_latest = &*found;
        return found->second;
    }
    QString decoded = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    if (m_texts.size() < kLimit)
        m_latest = &*m_texts.emplace(std::string(bytes), decoded).first;
    return decoded;
}

} // namespace marrowby
