#pragma once

#include <QHash>
#include <QString>
#include <optional>

namespace marrowby {

using ::qHash;

// A client's display colour: "#" and six upper-case ASCII hexadecimal digits, e.g. "#1A2B3C".
class ClientColor {
public:
    // Reads what a user or the store holds: surrounding white space and one leading "#" are
    // dropped; the six digits may be ASCII or full-width and in either case. Full-width
    // digits are folded to ASCII so that the stored form is always plain "#RRGGBB".
    static std::optional<ClientColor> parse(const std::optional<QString>& text);

    const QString& hex() const { return m_hex; }
    bool operator==(const ClientColor&) const = default;

private:
    explicit ClientColor(QString hex) : m_hex(std::move(hex)) {}
    QString m_hex;
};

inline size_t qHash(const ClientColor& color, size_t seed = 0) {
    return qHash(color.hex(), seed);
}

} // namespace marrowby
