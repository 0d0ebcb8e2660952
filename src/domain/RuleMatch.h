#pragma once

#include "domain/BrowserDomain.h"
#include "domain/RawEnum.h"

#include <QString>
#include <optional>

namespace marrowby {

// The condition of a rule: the application, the browser domain and a title fragment, each
// optional but never all absent. Conditions typed in the rules screen and conditions read
// back from the store go through the same normalization, so equal conditions compare equal.
class RuleMatch {
public:
    // Trims the bundle identifier (keeping at most 255 characters), cleans the title fragment
    // like captured context text and keeps the domain as given; nothing when no condition
    // is left.
    static std::optional<RuleMatch> make(const std::optional<QString>& applicationBundleIdentifier,
                                         const std::optional<BrowserDomain>& browserDomain,
                                         const std::optional<QString>& titleContains);

    const std::optional<QString>& applicationBundleIdentifier() const {
        return m_applicationBundleIdentifier;
    }
    const std::optional<BrowserDomain>& browserDomain() const { return m_browserDomain; }
    const std::optional<QString>& titleContains() const { return m_titleContains; }

    bool operator==(const RuleMatch&) const = default;

private:
    RuleMatch() = default;
    std::optional<QString> m_applicationBundleIdentifier;
    std::optional<BrowserDomain> m_browserDomain;
    std::optional<QString> m_titleContains;
};

inline size_t qHash(const RuleMatch& match, size_t seed = 0) {
    seed = qHashOptional(match.applicationBundleIdentifier(), seed);
    seed = qHashOptional(match.browserDomain(), seed);
    return qHashOptional(match.titleContains(), seed);
}

} // namespace marrowby
