#include "domain/AttributionEvaluation.h"
#include "domain/AttributionRule.h"
#include "domain/RuleMatch.h"

#include <gtest/gtest.h>

using namespace marrowby;

TEST(RuleMatch, NoConditionLeftGivesNoMatch) {
    EXPECT_FALSE(
        RuleMatch::make(QStringLiteral("   "), std::nullopt, QStringLiteral("\n\n")).has_value());
    EXPECT_FALSE(RuleMatch::make(std::nullopt, std::nullopt, std::nullopt).has_value());
}

TEST(RuleMatch, NormalizesBundleIdentifierAndTitleFragment) {
    const auto match = RuleMatch::make(QStringLiteral("  org.example  App "), std::nullopt,
                                       QStringLiteral("  Quarterly   report  "));
    ASSERT_TRUE(match);
    EXPECT_EQ(match->applicationBundleIdentifier(), QStringLiteral("org.example  App"));
    EXPECT_EQ(match->titleContains(), QStringLiteral("Quarterly report"));
    EXPECT_EQ(match->browserDomain(), std::nullopt);
}

TEST(RuleMatch, CutsLongConditions) {
    const auto match = RuleMatch::make(QString(300, QLatin1Char('b')), std::nullopt,
                                       QString(600, QLatin1Char('t')));
    ASSERT_TRUE(match);
    EXPECT_EQ(match->applicationBundleIdentifier()->size(), 255);
    EXPECT_EQ(match->titleContains()->size(), 512);
}

TEST(RuleMatch, DomainAloneIsACondition) {
    const auto domain = BrowserDomain::fromHost(QStringLiteral("example.com"));
    ASSERT_TRUE(domain);
    const auto match = RuleMatch::make(std::nullopt, domain, std::nullopt);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->browserDomain(), domain);
    EXPECT_EQ(match->applicationBundleIdentifier(), std::nullopt);
    EXPECT_EQ(match->titleContains(), std::nullopt);
}

TEST(AttributionRule, AbsentBillableOverrideDiffersFromFalse) {
    const auto match =
        *RuleMatch::make(QStringLiteral("org.example.app"), std::nullopt, std::nullopt);
    const AttributionRule absent{QUuid::createUuid(), true, 1, match, QUuid(), QUuid(),
                                 std::nullopt};
    AttributionRule overridden = absent;
    overridden.billableOverride = false;
    EXPECT_NE(absent, overridden);
}

TEST(AttributionEvaluation, ListOrderMattersAndUnattributedHasNoAssignment) {
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
    AttributionEvaluation first;
    first.supportingRuleIDs = {a, b};
    AttributionEvaluation second;
    second.supportingRuleIDs = {b, a};
    EXPECT_NE(first, second);
    EXPECT_FALSE(AttributionEvaluation::unattributed().isAttributed());
    first.assignment = AttributionAssignment{a, b, true};
    EXPECT_TRUE(first.isAttributed());
}
