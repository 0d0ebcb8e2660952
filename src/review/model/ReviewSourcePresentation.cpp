/*
 * Sums a list of evidence by application name to pick the main application and the others' shares.
 * It takes the window context and domain from the main application's evidence, and formats the
 * shares as text. `blockSourcePresentation` turns a work block's lineage into that evidence list.
 */
#include "review/model/ReviewSourcePresentation.h"

#include "domain/DurationText.h"

#include <QHash>
#include <algorithm>

namespace marrowby {

ReviewSourcePresentation::ReviewSourcePresentation(const QList<Evidence>& evidence) {
    // Evidence with no application name, or an empty one, is left out of both the names and the
    // totals.
    QList<QString> names; // in order of first appearance
    QHash<QString, double> totals;
    for (const Evidence& entry : evidence) {
        if (!entry.application || entry.application->isEmpty())
            continue;
        if (!totals.contains(*entry.application))
            names << *entry.application;
        totals[*entry.application] += entry.duration;
    }
    // Sorts by descending total; the stable sort keeps first-appearance order among ties. For Mail
    // 60, Safari 120, Notes 60 the order is Safari, Mail, Notes, and Safari becomes the
    // application.
    std::stable_sort(names.begin(), names.end(), [&totals](const QString& a, const QString& b) {
        return totals.value(a) > totals.value(b);
    });
    if (!names.isEmpty())
        application = names.first();

    for (const Evidence& entry : evidence) {
        // With no named application, main evidence is the entries with no application at all. The
        // first entry with a context and the first with a domain win, and each is taken
        // independently.
        const bool isMain = application ? entry.application == application : !entry.application;
        if (!isMain)
            continue;
        if (!windowContext && !entry.context.isNone())
            windowContext = entry.context.text;
        if (!domain && entry.domain)
            domain = entry.domain;
    }
    // Every name after the main one becomes a share, largest first.
    for (qsizetype index = 1; index < names.size(); ++index)
        also << Share{names[index], totals.value(names[index])};
    // Looks at all the evidence, not just the main application's.
    hasWindowContext = std::any_of(evidence.cbegin(), evidence.cend(), [](const Evidence& entry) {
        return entry.evidence == ContextEvidence::applicationAndWindow;
    });
}

QString shareListText(const QList<ReviewSourcePresentation::Share>& shares, const QLocale& locale) {
    QStringList pieces;
    for (const ReviewSourcePresentation::Share& share : shares)
        pieces << share.application + u' ' + formattedDurationWithSeconds(share.duration, locale);
    return pieces.join(QStringLiteral(", "));
}

std::optional<QString> ReviewSourcePresentation::alsoText(const QLocale& locale) const {
    if (also.isEmpty())
        return std::nullopt;
    // At most three shares are listed. Five shares give the first three, then " +2 more".
    QString text = shareListText(also.first(std::min<qsizetype>(3, also.size())), locale);
    if (also.size() > 3)
        text += QStringLiteral(" +%1 more").arg(also.size() - 3);
    return text;
}

QStringList ReviewSourcePresentation::applicationNames() const {
    // The main application comes first, then the others in descending total.
    QStringList result;
    if (application)
        result << *application;
    for (const Share& share : also)
        result << share.application;
    return result;
}

size_t qHash(const ReviewSourcePresentation::Share& share, size_t seed) {
    return qHashMulti(seed, share.application, share.duration);
}

size_t qHash(const ReviewSourcePresentation::Evidence& evidence, size_t seed) {
    seed = qHashOptional(evidence.application, seed);
    seed = qHashMulti(seed, evidence.context, evidence.duration, int(evidence.evidence));
    return qHashOptional(evidence.domain, seed);
}

size_t qHash(const ReviewSourcePresentation& presentation, size_t seed) {
    seed = qHashOptional(presentation.application, seed);
    seed = qHashOptional(presentation.windowContext, seed);
    seed = qHashOptional(presentation.domain, seed);
    return qHashMulti(seed, presentation.also, presentation.hasWindowContext);
}

ReviewSourcePresentation blockSourcePresentation(const WorkBlock& block) {
    // One evidence entry per lineage segment. Its duration is the segment's end minus its start,
    // and its domain is the browser domain's host.
    QList<ReviewSourcePresentation::Evidence> evidence;
    evidence.reserve(block.lineage.size());
    for (const WorkBlockSegment& piece : block.lineage) {
        const ActivitySegment& segment = piece.segment;
        ReviewSourcePresentation::Evidence entry;
        if (segment.application)
            entry.application = segment.application->displayName;
        entry.context = segment.context;
        if (segment.browserDomain)
            entry.domain = segment.browserDomain->host();
        entry.duration = segment.end - segment.start;
        entry.evidence = segment.evidence;
        evidence << entry;
    }
    return ReviewSourcePresentation(evidence);
}

} // namespace marrowby
