#pragma once

#include <QHash>
#include <QString>
#include <optional>

namespace marrowby {

// The domain of the page in front of a browser, as a normalized host name. Full web
// addresses are never kept: only this host survives.
class BrowserDomain {
public:
    // The host normalizer: trims, lower-cases, strips leading and trailing dots and refuses
    // texts that cannot be a host (empty, over 255 characters, white space, "/", ":", empty
    // labels).
    static std::optional<BrowserDomain> fromHost(const std::optional<QString>& text);
    // The address reader: an "http" or "https" address gives its normalized host.
    static std::optional<BrowserDomain> fromURLText(const std::optional<QString>& text);

    const QString& host() const { return m_host; }
    bool operator==(const BrowserDomain&) const = default;

private:
    explicit BrowserDomain(QString host) : m_host(std::move(host)) {}
    QString m_host;
};

inline size_t qHash(const BrowserDomain& domain, size_t seed = 0) {
    return qHash(domain.host(), seed);
}

} // namespace marrowby
