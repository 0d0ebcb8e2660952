/*
 * Assembles the English phrases the rules list shows: a rule's match conditions, its target, why
 * an unusable target attributes nothing, and the preview's block counts. Each function only joins
 * given names and fixed text; the only lookup is the application-name map in ruleMatchDescription.
 */
#include "review/engine/RuleSentences.h"

namespace marrowby {

QString matchKindPhrase(const std::optional<QString>& applicationName,
                        const std::optional<QString>& domainHost) {
    // With both criteria, the phrase reads "<host> page in <application>".
    if (applicationName && domainHost)
        return *domainHost + QStringLiteral(" page in ") + *applicationName;
    if (domainHost)
        return *domainHost + QStringLiteral(" page");
    if (applicationName)
        return *applicationName + QStringLiteral(" window");
    // With neither criterion, the phrase still works as the subject of a "contains" clause.
    return QStringLiteral("a window title");
}

QString ruleMatchDescription(const RuleMatch& match,
                             const QHash<QString, QString>& applicationNames) {
    std::optional<QString> applicationName;
    if (const auto& bundle = match.applicationBundleIdentifier())
        applicationName = applicationNames.value(*bundle, *bundle);
    std::optional<QString> domain;
    if (match.browserDomain())
        domain = match.browserDomain()->host();

    // A title fragment decides the sentence shape, with the other criteria only qualifying its
    // subject, and the fragment is set in typographic quotes.
    if (const auto& fragment = match.titleContains()) {
        return matchKindPhrase(applicationName, domain) + QStringLiteral(" contains \u201C") +
               *fragment + QStringLiteral("\u201D");
    }
    // Without a fragment, the result reads "using <application>" or "using <application> on
    // <host>".
    if (applicationName) {
        QString text = QStringLiteral("using ") + *applicationName;
        if (domain)
            text += QStringLiteral(" on ") + *domain;
        return text;
    }
    if (domain)
        return QStringLiteral("on ") + *domain;
    // This is reached only when every criterion is unset.
    return QStringLiteral("nothing");
}

QString ruleTargetDescription(const AttributionAssignment& assignment,
                              const std::optional<QString>& clientName,
                              const std::optional<QString>& projectName) {
    QString names;
    // Client and project are separated by a middle dot.
    if (clientName && projectName)
        names = *clientName + QStringLiteral(" \u00B7 ") + *projectName;
    else if (clientName)
        names = *clientName;
    else if (projectName)
        names = *projectName;
    else
        names = QStringLiteral("an unavailable client/project");
    // Billability comes from the assignment whatever names are available, so it is always
    // appended.
    return names + QStringLiteral(", ") +
           (assignment.isBillable ? QStringLiteral("billable") : QStringLiteral("non-billable"));
}

QString archivedTargetExplanation(const std::optional<QString>& clientName,
                                  const std::optional<QString>& projectName,
                                  AssignmentTargetProblem problem) {
    QString first;
    switch (problem) {
    case AssignmentTargetProblem::clientMissing:
        first = QStringLiteral("Its client is no longer in the client list.");
        break;
    case AssignmentTargetProblem::projectMissing:
        first = QStringLiteral("Its project is no longer in the client list.");
        break;
    case AssignmentTargetProblem::clientArchived:
        // Without a client name, the sentence starts with "Its client".
        first = clientName.value_or(QStringLiteral("Its client")) + QStringLiteral(" is archived.");
        break;
    case AssignmentTargetProblem::projectArchived: {
        // Only the names present are joined with the middle dot.
        QStringList names;
        if (clientName)
            names << *clientName;
        if (projectName)
            names << *projectName;
        first = names.join(QStringLiteral(" \u00B7 ")) + QStringLiteral(" is archived.");
        break;
    }
    case AssignmentTargetProblem::projectBelongsToAnotherClient:
        first = QStringLiteral("Its project belongs to a different client.");
        break;
    }
    // The same second sentence follows every kind of problem.
    return first + QStringLiteral(" The rule is kept and explained; it attributes nothing until "
                                  "the target is restored.");
}

QStringList RulePreviewSummary::text() const {
    QStringList lines{
        QStringLiteral("Applies to %1 %2 in the last %3 days.")
            .arg(counts.applies)
            .arg(counts.applies == 1 ? QStringLiteral("block") : QStringLiteral("blocks"))
            .arg(windowDays)};
    // The shadowed line appears only for one or more blocks, with the same wording for one as for
    // many.
    if (counts.shadowed >= 1)
        lines << QStringLiteral("%1 more match but a rule above wins.").arg(counts.shadowed);
    return lines;
}

} // namespace marrowby
