#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace marrowby {

// One text column read over many rows, where most rows repeat a few values (raw kinds, zone
// identifiers, application names, titles), often the previous row's: each distinct value is
// decoded once and the rows share it, which spares a conversion and an allocation per cell.
// The values are the same as QString::fromUtf8's; after `kLimit` distinct texts the rest are
// decoded one by one.
class RepeatedTexts {
public:
    QString text(std::string_view bytes);

private:
    static constexpr std::size_t kLimit = 4096;

    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    using Texts = std::unordered_map<std::string, QString, Hash, std::equal_to<>>;
    Texts m_texts;
    // The latest text found or kept; a map's entries stay where they are as it grows.
    const Texts::value_type* m_latest = nullptr;
};

} // namespace marrowby
