#pragma once

#include "domain/ActivitySegment.h"
#include "domain/RuleMatch.h"

#include <QString>
#include <optional>

namespace marrowby {

// `text` prepared for searching without regard to letter case and diacritical marks: canonical
// decomposition, non-spacing marks dropped, then case folding. No locale takes part, and
// compatibility forms (full-width and half-width letters, ligatures) are left as they are.
QString foldedForMatching(const QString& text);

// Whether `fragment` occurs in `text`, both already folded. An empty fragment occurs nowhere:
// a condition made only of accents must not hold for every title.
bool foldedTextContains(const QString& text, const QString& fragment);

// Application identifiers compare as exact text; only canonically equivalent spellings of the
// same characters count as equal besides identical ones.
bool bundleIdentifiersEqual(const QString& a, const QString& b);

// Whether a page on `host` lies within the rule's `ruleHost`: the host itself or any name below
// it ("b.c" holds for "b.c" and "m.b.c", never for "mb.c"). Both are normalized lower-case hosts.
bool hostIsWithinDomain(const QString& host, const QString& ruleHost);

// A segment as rule conditions see it. The title is folded once, however many conditions ask,
// so an engine walking many rules over one segment does the expensive part once.
class MatchSubject {
public:
    explicit MatchSubject(const ActivitySegment& segment) : m_segment(segment) {}

    const ActivitySegment& segment() const { return m_segment; }
    // The folded window or document title; nothing when the context carries no text.
    const std::optional<QString>& foldedTitle() const;
    // The bundle identifier in composed form, for the canonical-equivalence comparison; for
    // plain ASCII identifiers (nearly all) nothing, as exact comparison already decides.
    const std::optional<QString>& composedBundleIdentifier() const;

private:
    const ActivitySegment& m_segment;
    mutable std::optional<std::optional<QString>> m_foldedTitle;
    mutable std::optional<std::optional<QString>> m_composedBundleIdentifier;
};

// A rule condition prepared for testing many segments: its title fragment is folded once.
class PreparedRuleMatch {
public:
    explicit PreparedRuleMatch(RuleMatch match);

    const RuleMatch& match() const { return m_match; }
    // The criteria in order (application, browser domain, title); the first that fails decides
    // and an unset criterion always holds. Kind, evidence, origin and time are never consulted.
    bool matches(const MatchSubject& subject) const;
    bool matches(const ActivitySegment& segment) const { return matches(MatchSubject(segment)); }

private:
    RuleMatch m_match;
    std::optional<QString> m_composedBundleIdentifier; // only for non-ASCII identifiers
    std::optional<QString> m_foldedFragment;
};

// The one predicate by which a rule's conditions hold for a segment.
bool matches(const RuleMatch& match, const ActivitySegment& segment);

} // namespace marrowby
