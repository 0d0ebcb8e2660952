#pragma once

#include <QString>
#include <SQLiteCpp/Column.h>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace marrowby {

// Text columns read over many rows, where most rows repeat a few values (raw kinds, zone
// identifiers, application names, titles): each distinct value is decoded once and the rows
// share it, which spares a conversion and an allocation per cell. The values are the same as
// textValue's; after `kLimit` distinct texts the rest are decoded one by one.
class RepeatedTexts {
public:
    QString text(const SQLite::Column& column);
    std::optional<QString> optionalText(const SQLite::Column& column);

private:
    static constexpr std::size_t kLimit = 4096;

    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> m_texts;
};

} // namespace marrowby
