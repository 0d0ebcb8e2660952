/*
 * Converts between a stored RuleMatch and the editable condition rows, one row per criterion.
 * ruleMatch refuses rows with an invalid domain (through hasInvalidDomain) before building, and
 * hands the raw values to RuleMatch::make. sorted keeps lists in enum order, and the free
 * functions supply each dimension's label, comparison word and help text.
 */
#include "rules/model/RuleConditionRow.h"

#include "domain/CaptureText.h"

#include <algorithm>

namespace marrowby {

namespace {

// Text made only of whitespace and newlines counts as blank.
bool isBlank(const QString& text) {
    return trimmedWhitespaceAndNewlines(text).isEmpty();
}

} // namespace

QList<RuleConditionRow> RuleConditionRow::rows(const RuleMatch& match) {
    // The rows are appended in enum order, so the result is already in dimension order without
    // sorting. A domain is shown by its host.
    QList<RuleConditionRow> result;
    if (match.applicationBundleIdentifier())
        result.append({Dimension::application, *match.applicationBundleIdentifier()});
    if (match.titleContains())
        result.append({Dimension::windowTitle, *match.titleContains()});
    if (match.browserDomain())
        result.append({Dimension::domain, match.browserDomain()->host()});
    return result;
}

bool RuleConditionRow::hasInvalidDomain(const QList<RuleConditionRow>& rows) {
    return std::any_of(rows.begin(), rows.end(), [](const RuleConditionRow& row) {
        // A blank domain row does not count as invalid, so a freshly added empty domain row shows
        // no error.
        return row.dimension == Dimension::domain && !isBlank(row.value) &&
               !BrowserDomain::fromHost(row.value);
    });
}

std::optional<RuleMatch> RuleConditionRow::ruleMatch(const QList<RuleConditionRow>& rows) {
    if (hasInvalidDomain(rows))
        return std::nullopt;
    // The values are passed through as typed; any cleaning, and the decision whether any criterion
    // is set, are left to RuleMatch::make.
    std::optional<QString> bundleIdentifier;
    std::optional<BrowserDomain> domain;
    std::optional<QString> title;
    for (const RuleConditionRow& row : rows) {
        // If a dimension appeared twice, the later row would win; lists built by the editor never
        // hold duplicates.
        switch (row.dimension) {
        case Dimension::application:
            bundleIdentifier = row.value;
            break;
        case Dimension::windowTitle:
            title = row.value;
            break;
        case Dimension::domain:
            domain = BrowserDomain::fromHost(row.value);
            break;
        }
    }
    return RuleMatch::make(bundleIdentifier, domain, title);
}

QList<RuleConditionRow> RuleConditionRow::sorted(QList<RuleConditionRow> rows) {
    // A stable sort keeps rows of equal dimension in their existing relative order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const RuleConditionRow& a, const RuleConditionRow& b) {
                         return int(a.dimension) < int(b.dimension);
                     });
    return rows;
}

QString dimensionLabel(RuleConditionRow::Dimension dimension) {
    switch (dimension) {
    case RuleConditionRow::Dimension::application:
        return QStringLiteral("Application");
    case RuleConditionRow::Dimension::windowTitle:
        return QStringLiteral("Window title");
    case RuleConditionRow::Dimension::domain:
        // domain breaks out to the shared return below, so a value the switch does not name also
        // gets "Domain".
        break;
    }
    return QStringLiteral("Domain");
}

QString comparisonWord(RuleConditionRow::Dimension dimension) {
    // Only a window title is matched by containment; application and domain use "is".
    return dimension == RuleConditionRow::Dimension::windowTitle ? QStringLiteral("contains")
                                                                 : QStringLiteral("is");
}

QString comparisonHelp(RuleConditionRow::Dimension dimension) {
    switch (dimension) {
    case RuleConditionRow::Dimension::application:
        return QStringLiteral("An application matches by its exact bundle identifier.");
    case RuleConditionRow::Dimension::windowTitle:
        return QStringLiteral("A window or document title matches when it contains this text, "
                              "ignoring case and accents.");
    case RuleConditionRow::Dimension::domain:
        // As in dimensionLabel, domain and any unnamed value share the return after the switch.
        break;
    }
    return QStringLiteral("A domain matches this host and any subdomain of it.");
}

} // namespace marrowby
