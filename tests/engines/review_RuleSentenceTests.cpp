/*
 * Checks the user-facing sentences built from rules. One describes a match condition, with
 * application identifiers replaced by names from a lookup where a name is known. Others describe a
 * target, explain an unusable target for each kind of problem, and summarize a preview's applied
 * and shadowed counts over a period. Each expected string is compared exactly, punctuation and
 * typographic quotes included.
 */
#include "review/engine/RuleSentences.h"

#include <QUuid>
#include <gtest/gtest.h>

using namespace marrowby;

namespace {

// A null host means no domain condition. The result of make is dereferenced, so the given parts
// must form a valid match.
RuleMatch match(std::optional<QString> bundle, const char* host,
                std::optional<QString> title = std::nullopt) {
    return *RuleMatch::make(
        bundle, host ? BrowserDomain::fromHost(QString::fromLatin1(host)) : std::nullopt, title);
}

// Only the mail application has a display name, so other application identifiers appear as they
// are.
const QHash<QString, QString> kNames{{QStringLiteral("org.example.mail"), QStringLiteral("Mail")}};

} // namespace

TEST(RuleSentences, MatchDescriptionForEveryCombination) {
    const std::optional<QString> mail = QStringLiteral("org.example.mail");
    const std::optional<QString> unnamed = QStringLiteral("org.example.unnamed");
    const std::optional<QString> invoice = QStringLiteral("Invoice");
    struct Case {
        RuleMatch match;
        QString text;
    };
    // With a title fragment, the sentence ends in "contains" and the quoted fragment, prefixed by
    // the domain page, the application window, or a generic window title. Without one, it reads
    // "using" the application and "on" the domain.
    const QList<Case> cases{
        {match(mail, "example.com", invoice),
         QStringLiteral("example.com page in Mail contains \u201CInvoice\u201D")},
        {match(std::nullopt, "example.com", invoice),
         QStringLiteral("example.com page contains \u201CInvoice\u201D")},
        {match(mail, nullptr, invoice), QStringLiteral("Mail window contains \u201CInvoice\u201D")},
        {match(std::nullopt, nullptr, invoice),
         QStringLiteral("a window title contains \u201CInvoice\u201D")},
        {match(mail, "example.com"), QStringLiteral("using Mail on example.com")},
        {match(mail, nullptr), QStringLiteral("using Mail")},
        {match(unnamed, nullptr, invoice),
         QStringLiteral("org.example.unnamed window contains \u201CInvoice\u201D")},
        {match(std::nullopt, "example.com"), QStringLiteral("on example.com")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ruleMatchDescription(c.match, kNames), c.text);
}

TEST(RuleSentences, TargetDescriptionNamesWhatIsKnown) {
    // The identifiers are random because only the names and the billable flag reach the text.
    const AttributionAssignment billable{QUuid::createUuid(), QUuid::createUuid(), true};
    const AttributionAssignment notBillable{billable.clientID, billable.projectID, false};
    const QString acme = QStringLiteral("Acme");
    const QString site = QStringLiteral("Website");
    // Client and project names are joined by a middle dot, a missing name is dropped, and with
    // neither name a fallback phrase is used. The billable flag is always appended.
    EXPECT_EQ(ruleTargetDescription(billable, acme, site),
              QStringLiteral("Acme \u00B7 Website, billable"));
    EXPECT_EQ(ruleTargetDescription(notBillable, std::nullopt, site),
              QStringLiteral("Website, non-billable"));
    EXPECT_EQ(ruleTargetDescription(billable, acme, std::nullopt),
              QStringLiteral("Acme, billable"));
    EXPECT_EQ(ruleTargetDescription(billable, std::nullopt, std::nullopt),
              QStringLiteral("an unavailable client/project, billable"));
}

TEST(RuleSentences, ArchivedTargetExplanationForEachProblem) {
    // Every explanation ends with this same sentence.
    const QString tail = QStringLiteral(
        " The rule is kept and explained; it attributes nothing until the target is restored.");
    const QString acme = QStringLiteral("Acme");
    const QString site = QStringLiteral("Website");
    // Missing targets and a project of another client are described without names. An archived
    // client is named when a name is known, and an archived project is named as client and
    // project.
    EXPECT_EQ(archivedTargetExplanation(acme, site, AssignmentTargetProblem::clientMissing),
              QStringLiteral("Its client is no longer in the client list.") + tail);
    EXPECT_EQ(archivedTargetExplanation(acme, site, AssignmentTargetProblem::projectMissing),
              QStringLiteral("Its project is no longer in the client list.") + tail);
    EXPECT_EQ(archivedTargetExplanation(acme, site, AssignmentTargetProblem::clientArchived),
              QStringLiteral("Acme is archived.") + tail);
    EXPECT_EQ(
        archivedTargetExplanation(std::nullopt, site, AssignmentTargetProblem::clientArchived),
        QStringLiteral("Its client is archived.") + tail);
    EXPECT_EQ(archivedTargetExplanation(acme, site, AssignmentTargetProblem::projectArchived),
              QStringLiteral("Acme \u00B7 Website is archived.") + tail);
    EXPECT_EQ(archivedTargetExplanation(acme, site,
                                        AssignmentTargetProblem::projectBelongsToAnotherClient),
              QStringLiteral("Its project belongs to a different client.") + tail);
}

TEST(RuleSentences, PreviewSummaryCountsBlocks) {
    // The braces hold applied and shadowed counts, then the number of days. "block" is singular
    // only for a count of 1.
    EXPECT_EQ((RulePreviewSummary{{0, 0}, 7}.text()),
              QStringList{QStringLiteral("Applies to 0 blocks in the last 7 days.")});
    EXPECT_EQ((RulePreviewSummary{{1, 0}, 7}.text()),
              QStringList{QStringLiteral("Applies to 1 block in the last 7 days.")});
    // A shadowed count that is not zero adds a second sentence, and the cases with zero shadowed
    // have just one.
    EXPECT_EQ((RulePreviewSummary{{1200, 3}, 7}.text()),
              (QStringList{QStringLiteral("Applies to 1200 blocks in the last 7 days."),
                           QStringLiteral("3 more match but a rule above wins.")}));
}
