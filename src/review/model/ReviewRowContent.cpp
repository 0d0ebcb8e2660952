/*
 * Turns either a reviewed item or a work block into the content a timeline row shows: time range,
 * state, title, optional source caption, and billable and edited flags. Client, project and
 * application names arrive already resolved, so no lookups happen here. The same content yields
 * the spoken accessibility label and a hash over every field.
 */
#include "review/model/ReviewRowContent.h"

#include "domain/DurationText.h"
#include "review/model/ReviewTextFormatting.h"

namespace marrowby {

namespace {

const QString kNameSeparator = QStringLiteral(" \u00B7 ");

// Yields a combined name only when both names are present; with either one missing, callers fall
// back to a state word.
std::optional<QString> bothNames(const std::optional<QString>& clientName,
                                 const std::optional<QString>& projectName) {
    if (clientName && projectName)
        return *clientName + kNameSeparator + *projectName;
    return std::nullopt;
}

} // namespace

// Manual items are titled by their description, or "Manual work", and get no source caption. Other
// items are titled by client and project, or by "Ignored" or "Unassigned". The billable flag is
// taken from the item's assignment whatever its origin, and the edited flag is left unset here.
ReviewRowContent ReviewRowContent::of(const ReviewedWorkItem& item,
                                      const std::optional<QString>& clientName,
                                      const std::optional<QString>& projectName,
                                      const std::optional<ReviewSourcePresentation>& source) {
    ReviewRowContent content;
    content.start = item.start();
    content.end = item.end();
    content.state = ReviewStatePresentation::of(item);
    if (item.origin() == ReviewedItemOrigin::manual) {
        content.title = item.description().value_or(QStringLiteral("Manual work"));
    } else {
        content.title = bothNames(clientName, projectName)
                            .value_or(item.disposition() == ReviewedItemDisposition::ignored
                                          ? QStringLiteral("Ignored")
                                          : QStringLiteral("Unassigned"));
        if (source)
            content.source = blockSourceCaption(source->application, source->windowContext);
    }
    content.isBillable = item.assignment().isBillable;
    return content;
}

ReviewRowContent ReviewRowContent::of(const WorkBlock& block,
                                      const std::optional<QString>& clientName,
                                      const std::optional<QString>& projectName,
                                      const QString& applicationName) {
    const WorkBlock::Resolution resolution = block.resolution();
    // Unassigned and needs-review blocks show neither names nor a billable flag; isBillable keeps
    // its default.
    const bool showsNames = resolution != WorkBlock::Resolution::unassigned &&
                            resolution != WorkBlock::Resolution::needsReview;
    ReviewRowContent content;
    content.start = block.start;
    content.end = block.end;
    content.state = ReviewStatePresentation::of(block);
    std::optional<QString> names;
    if (showsNames)
        names = bothNames(clientName, projectName);
    content.title =
        names.value_or(resolution == WorkBlock::Resolution::ignored ? QStringLiteral("Ignored")
                                                                    : QStringLiteral("Unassigned"));
    std::optional<QString> title;
    if (const std::optional<FocusedContext> context = block.primaryContext())
        title = context->text;
    content.source = blockSourceCaption(applicationName, title);
    if (showsNames) {
        // A reviewed assignment takes precedence over the suggested one.
        const std::optional<AttributionAssignment>& assignment =
            block.review.assignment ? block.review.assignment : block.attribution.assignment;
        content.isBillable = assignment && assignment->isBillable;
    }
    // Setting work aside, or assigning it other than by confirming, is the user's own edit; a
    // confirmation of what was suggested is not.
    content.isEdited = block.review.isIgnored ||
                       (block.review.assignment && !block.review.isConfirmedWithAssignment());
    return content;
}

// Parts are spoken in a fixed order: time range, duration, title, optional source, state, then
// billing.
QString ReviewRowContent::accessibilityLabel(const QLocale& locale,
                                             const QTimeZone& timeZone) const {
    QStringList parts{reviewTimeRange(start, end, locale, timeZone),
                      formattedDuration(end - start, locale), title};
    if (source)
        parts << *source;
    // "Unassigned, …, Unassigned": a state that only repeats the title is said once.
    if (state.label != title)
        parts << state.label;
    parts << (isBillable ? QStringLiteral("Billable") : QStringLiteral("Non-billable"));
    return parts.join(QStringLiteral(", "));
}

// The optional source goes through qHashOptional, so an absent source hashes differently from any
// present text; every other field is mixed in directly.
size_t qHash(const ReviewRowContent& content, size_t seed) {
    seed = qHashMulti(seed, content.start, content.end, content.state, content.title);
    seed = qHashOptional(content.source, seed);
    return qHashMulti(seed, content.isBillable, content.isEdited);
}

} // namespace marrowby
