/*
 * Folds text and compares application identifiers and hosts for rule matching. MatchSubject
 * computes values from a segment lazily and caches them, while PreparedRuleMatch computes the
 * rule-side counterparts once in its constructor; matches then compares the two. Unicode
 * normalization runs only for text holding something besides ASCII, so the common ASCII case stays
 * a plain comparison or case fold.
 */
#include "review/engine/RuleMatching.h"

namespace marrowby {

namespace {

bool isAscii(const QString& text) {
    for (const QChar c : text) {
        // Any UTF-16 unit of 0x80 or more, including either half of a surrogate pair, makes the
        // text non-ASCII.
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// ASCII text is already in every normalization form; everything else is composed so that
// canonically equivalent spellings compare equal.
QString composed(const QString& text) {
    return isAscii(text) ? text : text.normalized(QString::NormalizationForm_C);
}

} // namespace

QString foldedForMatching(const QString& text) {
    // ASCII holds no combining marks, so case folding alone gives the same result as the full
    // path.
    if (isAscii(text))
        return text.toCaseFolded();
    // Decomposition splits a precomposed letter into base letter plus combining mark, so "Café"
    // becomes "Cafe" once marks are dropped, then "cafe".
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString withoutMarks;
    withoutMarks.reserve(decomposed.size());
    const qsizetype size = decomposed.size();
    for (qsizetype i = 0; i < size;) {
        const QChar c = decomposed.at(i);
        // A valid pair is joined into one code point so marks outside the Basic Multilingual Plane
        // are recognized; an unpaired surrogate is looked up alone and kept.
        const bool pair =
            c.isHighSurrogate() && i + 1 < size && decomposed.at(i + 1).isLowSurrogate();
        const char32_t codePoint =
            pair ? QChar::surrogateToUcs4(c, decomposed.at(i + 1)) : char32_t(c.unicode());
        const qsizetype length = pair ? 2 : 1;
        // Only non-spacing marks are removed; spacing and enclosing marks remain in the text.
        if (QChar::category(codePoint) != QChar::Mark_NonSpacing)
            withoutMarks.append(QStringView(decomposed).mid(i, length));
        i += length;
    }
    return withoutMarks.toCaseFolded();
}

bool foldedTextContains(const QString& text, const QString& fragment) {
    // The comparison is case-sensitive, which suffices because both arguments are already folded.
    return !fragment.isEmpty() && text.contains(fragment);
}

bool bundleIdentifiersEqual(const QString& a, const QString& b) {
    if (a == b)
        return true;
    // Exact equality settles the common case; composed normalizes only non-ASCII text.
    return composed(a) == composed(b);
}

bool hostIsWithinDomain(const QString& host, const QString& ruleHost) {
    if (host == ruleHost)
        return true;
    // prefix is the index where the separating dot must sit: for "m.b.c" and "b.c" it is 1, a dot,
    // so it matches; for "mb.c" it is 0 and fails; a shorter host gives a negative value.
    const qsizetype prefix = host.size() - ruleHost.size() - 1;
    return prefix >= 1 && host.endsWith(ruleHost) && host.at(prefix) == QLatin1Char('.');
}

const std::optional<QString>& MatchSubject::foldedTitle() const {
    // The outer optional marks "already computed", the inner one "no title", so a segment without
    // text is not re-examined on each call.
    if (!m_foldedTitle) {
        if (m_segment.context.isNone())
            m_foldedTitle.emplace(std::nullopt);
        else
            m_foldedTitle.emplace(foldedForMatching(m_segment.context.text));
    }
    return *m_foldedTitle;
}

const std::optional<QString>& MatchSubject::composedBundleIdentifier() const {
    if (!m_composedBundleIdentifier) {
        // Nothing is stored both when the segment has no application and when its identifier is
        // pure ASCII.
        if (m_segment.application && !isAscii(m_segment.application->bundleIdentifier))
            m_composedBundleIdentifier.emplace(
                m_segment.application->bundleIdentifier.normalized(QString::NormalizationForm_C));
        else
            m_composedBundleIdentifier.emplace(std::nullopt);
    }
    return *m_composedBundleIdentifier;
}

PreparedRuleMatch::PreparedRuleMatch(RuleMatch match) : m_match(std::move(match)) {
    // The rule side uses the same ASCII test, so a composed form exists only where the segment
    // side might need one.
    if (m_match.applicationBundleIdentifier() && !isAscii(*m_match.applicationBundleIdentifier()))
        m_composedBundleIdentifier =
            m_match.applicationBundleIdentifier()->normalized(QString::NormalizationForm_C);
    if (m_match.titleContains())
        m_foldedFragment = foldedForMatching(*m_match.titleContains());
}

bool PreparedRuleMatch::matches(const MatchSubject& subject) const {
    const ActivitySegment& segment = subject.segment();
    if (const auto& bundle = m_match.applicationBundleIdentifier()) {
        if (!segment.application)
            return false;
        if (segment.application->bundleIdentifier != *bundle) {
            // Different texts can still be canonically equivalent, but only when one of them
            // holds something besides ASCII.
            const std::optional<QString>& other = subject.composedBundleIdentifier();
            // Two different pure-ASCII identifiers can never be canonically equivalent.
            if (!m_composedBundleIdentifier && !other)
                return false;
            // value_or substitutes the raw identifier on whichever side is ASCII, so a composed
            // side is compared with the other side's original text.
            if (other.value_or(segment.application->bundleIdentifier) !=
                m_composedBundleIdentifier.value_or(*bundle))
                return false;
        }
    }
    if (const auto& domain = m_match.browserDomain()) {
        if (!segment.browserDomain ||
            !hostIsWithinDomain(segment.browserDomain->host(), domain->host()))
            return false;
    }
    if (m_foldedFragment) {
        const std::optional<QString>& title = subject.foldedTitle();
        // A rule with a title fragment fails for a segment whose context has no text.
        if (!title || !foldedTextContains(*title, *m_foldedFragment))
            return false;
    }
    return true;
}

bool matches(const RuleMatch& match, const ActivitySegment& segment) {
    // A prepared match is built on each call, so the fragment is folded again every time; repeated
    // tests should hold a PreparedRuleMatch instead.
    return PreparedRuleMatch(match).matches(segment);
}

} // namespace marrowby
