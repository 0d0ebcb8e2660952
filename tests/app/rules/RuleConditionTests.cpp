/*
 * Tests the conversion between a rule's match criteria and editable condition rows, and the pure
 * editing functions that add, retype, change and remove rows. Rows built from a match follow the
 * dimension order application, window title, domain. Turning rows back into a match cleans each
 * value: title words are joined by single spaces, a host is lower-cased without its trailing dot,
 * an identifier is cut to 255 characters, and a later row of a dimension replaces an earlier one.
 * Rows with no usable criterion, or with a domain that is not a bare host, give no match at all.
 */
#include "rules/model/RuleConditionEditing.h"
#include "rules/model/RuleConditionRow.h"

#include <gtest/gtest.h>

using namespace marrowby;
using Dimension = RuleConditionRow::Dimension;

namespace {

// Builds a row from a dimension and its raw text, so the cases below stay short.
RuleConditionRow row(Dimension dimension, const QString& value) {
    return RuleConditionRow{dimension, value};
}

} // namespace

TEST(RuleConditionRow, RowsOfAMatchFollowDimensionOrder) {
    const auto all = *RuleMatch::make(QStringLiteral("org.example.mail"),
                                      BrowserDomain::fromHost(QStringLiteral("example.com")),
                                      QStringLiteral("Invoice"));
    // The window title comes before the domain in the rows even though make takes the domain
    // before the title.
    EXPECT_EQ(RuleConditionRow::rows(all),
              (QList<RuleConditionRow>{row(Dimension::application, "org.example.mail"),
                                       row(Dimension::windowTitle, "Invoice"),
                                       row(Dimension::domain, "example.com")}));
    const auto domainOnly = *RuleMatch::make(
        std::nullopt, BrowserDomain::fromHost(QStringLiteral("example.com")), std::nullopt);
    EXPECT_EQ(RuleConditionRow::rows(domainOnly),
              QList<RuleConditionRow>{row(Dimension::domain, "example.com")});
    // A dimension's raw value is its enumerator name, and parsing it back is case-sensitive, so
    // "Domain" gives no dimension.
    EXPECT_EQ(rawValue(Dimension::windowTitle), QStringLiteral("windowTitle"));
    EXPECT_EQ(fromRawValue<Dimension>(u"domain"), Dimension::domain);
    EXPECT_EQ(fromRawValue<Dimension>(u"Domain"), std::nullopt);
}

TEST(RuleConditionRow, MatchOfRowsCleansEachValue) {
    struct Case {
        const char* name;
        QList<RuleConditionRow> rows;
        std::optional<QString> bundle;
        std::optional<QString> host;
        std::optional<QString> title;
    };
    // 300 characters, so the expected identifier is its first 255.
    const QString longBundle(300, QLatin1Char('b'));
    const QList<Case> cases{
        {"title words joined, empty application ignored",
         {row(Dimension::windowTitle, "  Quarterly   report "), row(Dimension::application, "")},
         std::nullopt,
         std::nullopt,
         QStringLiteral("Quarterly report")},
        {"host lower-cased without trailing dot",
         {row(Dimension::domain, "Docs.Example.COM.")},
         std::nullopt,
         QStringLiteral("docs.example.com"),
         std::nullopt},
        {"later row of a dimension wins",
         {row(Dimension::application, "org.a"), row(Dimension::application, "org.b")},
         QStringLiteral("org.b"),
         std::nullopt,
         std::nullopt},
        {"long identifier cut",
         {row(Dimension::application, longBundle)},
         longBundle.left(255),
         std::nullopt,
         std::nullopt},
        {"blank domain sets nothing",
         {row(Dimension::application, "org.a"), row(Dimension::domain, "   ")},
         QStringLiteral("org.a"),
         std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto match = RuleConditionRow::ruleMatch(c.rows);
        // Every case here must still give a match; only the cleaned fields differ.
        ASSERT_TRUE(match);
        EXPECT_EQ(match->applicationBundleIdentifier(), c.bundle);
        // The domain is compared through its host text, so an absent domain and an absent
        // expectation both read as nullopt.
        EXPECT_EQ(match->browserDomain() ? std::optional(match->browserDomain()->host())
                                         : std::nullopt,
                  c.host);
        EXPECT_EQ(match->titleContains(), c.title);
    }
}

TEST(RuleConditionRow, RowsWithoutAUsableCriterionOrWithABadDomainGiveNoMatch) {
    // Each list is refused: no rows, values that are only whitespace, or a domain that carries a
    // scheme, a path or a port.
    const QList<QList<RuleConditionRow>> none{
        {},
        {row(Dimension::application, "  ")},
        {row(Dimension::windowTitle, "\n"), row(Dimension::domain, "")},
        // A domain that is not a host name must not vanish from a rule that still matches on
        // its other conditions: the whole rule is refused until the domain is fixed.
        {row(Dimension::domain, "https://example.com")},
        {row(Dimension::application, "org.a"), row(Dimension::domain, "https://example.com")},
        {row(Dimension::application, "org.a"), row(Dimension::domain, "a.com/x")},
        {row(Dimension::windowTitle, "Report"), row(Dimension::domain, "host:8080")},
    };
    for (const auto& rows : none)
        EXPECT_FALSE(RuleConditionRow::ruleMatch(rows)) << rows.size();
    EXPECT_TRUE(RuleConditionRow::hasInvalidDomain({row(Dimension::domain, "a.com/x")}));
    // A blank domain counts as unset rather than invalid, which is why it drops out instead of
    // refusing the rule.
    EXPECT_FALSE(RuleConditionRow::hasInvalidDomain({row(Dimension::domain, " ")}));
}

TEST(RuleConditionEditing, AddFillsTheFirstFreeDimensionInOrder) {
    using namespace rule_condition_editing;
    // On an empty list the first free dimension is application, added with empty text.
    EXPECT_EQ(addCondition({}), QList<RuleConditionRow>{row(Dimension::application, "")});
    const QList<RuleConditionRow> appAndDomain{row(Dimension::application, "org.a"),
                                               row(Dimension::domain, "example.com")};
    // With application and domain in use, the window title row is inserted between them so the
    // list keeps dimension order.
    EXPECT_EQ(addCondition(appAndDomain),
              (QList<RuleConditionRow>{row(Dimension::application, "org.a"),
                                       row(Dimension::windowTitle, ""),
                                       row(Dimension::domain, "example.com")}));
    const QList<RuleConditionRow> full = *addCondition(appAndDomain);
    // Once all three dimensions are present there is nothing to add, and the help text says so.
    EXPECT_EQ(addCondition(full), std::nullopt);
    EXPECT_EQ(addConditionHelp(full), QStringLiteral("Every dimension is already used"));
    EXPECT_EQ(addConditionHelp(appAndDomain), QStringLiteral("Add a condition"));
}

TEST(RuleConditionEditing, ChangingDimensionCarriesTheTextAndReplacesTheOtherRow) {
    using namespace rule_condition_editing;
    const QList<RuleConditionRow> rows{row(Dimension::application, "org.a"),
                                       row(Dimension::windowTitle, "Budget"),
                                       row(Dimension::domain, "example.com")};
    // Retyping the title row as domain keeps its text "Budget" and drops the existing domain row,
    // so three rows become two.
    EXPECT_EQ(changeDimension(rows, rows[1], Dimension::domain),
              (QList<RuleConditionRow>{row(Dimension::application, "org.a"),
                                       row(Dimension::domain, "Budget")}));
    // Choosing the dimension the row already has gives nullopt, meaning there is nothing to
    // change.
    EXPECT_EQ(changeDimension(rows, rows[1], Dimension::windowTitle), std::nullopt);
    EXPECT_EQ(removeCondition({row(Dimension::windowTitle, "x")}, Dimension::windowTitle),
              QList<RuleConditionRow>{});
    // changeValue keeps the text as typed, with its surrounding spaces; cleaning happens only in
    // ruleMatch.
    EXPECT_EQ(changeValue(rows, Dimension::windowTitle, QStringLiteral(" Q3 ")).value()[1],
              row(Dimension::windowTitle, " Q3 "));
    // Changing the value of a dimension that has no row gives nullopt.
    EXPECT_EQ(changeValue({}, Dimension::domain, QStringLiteral("x")), std::nullopt);
}
