/*
 * Builds a rule condition from three optional parts. The bundle identifier and the title fragment
 * are normalized so blank input counts as absent, and make refuses a condition with nothing left.
 */
#include "domain/RuleMatch.h"

#include "domain/CaptureText.h"
#include "domain/Graphemes.h"

namespace marrowby {

namespace {

// Absent or whitespace-only text gives nothing; otherwise the trimmed text cut to
// kBundleIdentifierLimit graphemes, so "  com.x \n" becomes "com.x".
std::optional<QString> normalizedBundleIdentifier(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    const QString trimmed = trimmedWhitespaceAndNewlines(*text);
    if (trimmed.isEmpty())
        return std::nullopt;
    return leftGraphemes(trimmed, kBundleIdentifierLimit);
}

} // namespace

std::optional<RuleMatch> RuleMatch::make(const std::optional<QString>& applicationBundleIdentifier,
                                         const std::optional<BrowserDomain>& browserDomain,
                                         const std::optional<QString>& titleContains) {
    RuleMatch match;
    match.m_applicationBundleIdentifier = normalizedBundleIdentifier(applicationBundleIdentifier);
    match.m_browserDomain = browserDomain;
    match.m_titleContains = normalizedContextText(titleContains);
    // Checked after normalization, so parts that normalize to nothing count as absent.
    if (!match.m_applicationBundleIdentifier && !match.m_browserDomain && !match.m_titleContains)
        return std::nullopt;
    return match;
}

} // namespace marrowby
