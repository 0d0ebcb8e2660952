#include "store/RepeatedTexts.h"

namespace marrowby {

QString RepeatedTexts::text(const SQLite::Column& column) {
    const char* bytes = column.getText("");
    const std::string_view key(bytes, std::size_t(column.getBytes()));
    if (const auto found = m_texts.find(key); found != m_texts.end())
        return found->second;
    QString decoded = QString::fromUtf8(key.data(), qsizetype(key.size()));
    if (m_texts.size() < kLimit)
        m_texts.emplace(std::string(key), decoded);
    return decoded;
}

std::optional<QString> RepeatedTexts::optionalText(const SQLite::Column& column) {
    if (column.isNull())
        return std::nullopt;
    return text(column);
}

} // namespace marrowby
