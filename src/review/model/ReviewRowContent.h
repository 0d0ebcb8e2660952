#pragma once

#include "domain/Instant.h"
#include "domain/ReviewedWorkItem.h"
#include "domain/WorkBlock.h"
#include "review/model/ReviewSourcePresentation.h"
#include "review/model/ReviewStatePresentation.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace marrowby {

// What a subject row of the timeline shows, gathered the same way for reviewed items and
// blocks so both share one layout: the time, the state, a title made of client and project,
// the source line, and the billable and edited marks.
struct ReviewRowContent {
    Instant start;
    Instant end;
    ReviewStatePresentation state;
    QString title;
    std::optional<QString> source;
    bool isBillable = false;
    bool isEdited = false;

    // Manual work is titled by its description ("Manual work" without one) and has no source;
    // other work by "Client · Project" when both names are known, else "Ignored" or
    // "Unassigned".
    static ReviewRowContent of(const ReviewedWorkItem& item,
                               const std::optional<QString>& clientName,
                               const std::optional<QString>& projectName,
                               const std::optional<ReviewSourcePresentation>& source);
    // A block that still needs a decision shows no names and no billable mark, whatever the
    // rules suggest; its source is its application with the first title seen in it.
    static ReviewRowContent of(const WorkBlock& block, const std::optional<QString>& clientName,
                               const std::optional<QString>& projectName,
                               const QString& applicationName);

    // A selected row is drawn plainly whatever its state.
    ReviewRowTint tint(bool isSelected) const {
        return isSelected ? ReviewRowTint::plain : state.rowTint;
    }

    // The spoken label: time range, duration, title, source, state, billable or not.
    QString accessibilityLabel(const QLocale& locale, const QTimeZone& timeZone) const;

    bool operator==(const ReviewRowContent&) const = default;
};

size_t qHash(const ReviewRowContent& content, size_t seed = 0);

} // namespace marrowby
