#pragma once

#include <QHash>
#include <QString>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace marrowby {

// Our own qHash overloads would hide Qt's for built-in types inside this namespace.
using ::qHash;

// Enumerations that are stored or exported carry fixed raw texts. Each one specialises
// RawTexts<E> with `values`, the raw texts in case order (the enumerators are 0, 1, 2, ...).
template <typename E> struct RawTexts;

template <typename E> QString rawValue(E value) {
    return QString::fromLatin1(RawTexts<E>::values[static_cast<size_t>(value)].data(),
                               qsizetype(RawTexts<E>::values[static_cast<size_t>(value)].size()));
}

// The case whose raw text equals `text` exactly (case-sensitive, no trimming); nothing otherwise.
template <typename E> std::optional<E> fromRawValue(QStringView text) {
    const auto& values = RawTexts<E>::values;
    for (size_t i = 0; i < std::size(values); ++i) {
        if (text == QLatin1StringView(values[i].data(), qsizetype(values[i].size())))
            return static_cast<E>(i);
    }
    return std::nullopt;
}

template <typename E> std::vector<E> allCases() {
    std::vector<E> cases;
    for (size_t i = 0; i < std::size(RawTexts<E>::values); ++i)
        cases.push_back(static_cast<E>(i));
    return cases;
}

template <typename T> size_t qHashOptional(const std::optional<T>& value, size_t seed) {
    return value ? qHashMulti(seed, true, *value) : qHash(false, seed);
}

} // namespace marrowby

#define MARROWBY_RAW_TEXTS(Enum, ...)                                                              \
    template <> struct RawTexts<Enum> {                                                            \
        static constexpr std::string_view values[] = {__VA_ARGS__};                                \
    };                                                                                             \
    inline size_t qHash(Enum value, size_t seed = 0) {                                             \
        return qHash(rawValue(value), seed);                                                       \
    }
