#include "domain/RuleProposal.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace marrowby;

namespace {

RuleProposal proposal(QUuid id, std::optional<bool> billableOverride) {
    return RuleProposal{id,
                        *RuleMatch::make(QStringLiteral("org.example.editor"),
                                         BrowserDomain::fromHost(QStringLiteral("example.com")),
                                         QStringLiteral("Report")),
                        QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-0000000000c1}")),
                        QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-0000000000b1}")),
                        billableOverride,
                        3};
}

} // namespace

TEST(RuleProposal, ProposalsFromOneSuggestionDifferByTheirFreshIdentifier) {
    const RuleProposal first = proposal(QUuid::createUuid(), std::nullopt);
    const RuleProposal second = proposal(QUuid::createUuid(), std::nullopt);
    EXPECT_NE(first, second);
    RuleProposal sameButID = second;
    sameButID.id = first.id;
    EXPECT_EQ(first, sameButID);
    EXPECT_EQ(qHash(first), qHash(sameButID));
}

TEST(RuleProposal, AbsentOverrideDiffersFromAnExplicitOne) {
    const QUuid id = QUuid::createUuid();
    const RuleProposal followsProject = proposal(id, std::nullopt);
    const RuleProposal notBillable = proposal(id, false);
    const RuleProposal billable = proposal(id, true);
    EXPECT_NE(followsProject, notBillable);
    EXPECT_NE(notBillable, billable);
    EXPECT_EQ(
        QSet<RuleProposal>({followsProject, notBillable, billable, proposal(id, false)}).size(), 3);
}

TEST(RuleProposal, EveryFieldTakesPartInEquality) {
    const RuleProposal base = proposal(QUuid::createUuid(), true);
    RuleProposal other = base;
    other.blockCount = 4;
    EXPECT_NE(base, other);
    other = base;
    other.match = *RuleMatch::make(QStringLiteral("org.example.editor"), std::nullopt,
                                   QStringLiteral("Report"));
    EXPECT_NE(base, other);
    other = base;
    other.projectID = QUuid::createUuid();
    EXPECT_NE(base, other);
}
