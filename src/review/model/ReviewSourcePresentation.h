#pragma once

#include "domain/ActivitySegment.h"
#include "domain/WorkBlock.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <optional>

namespace marrowby {

// The recorded evidence behind one piece of work, condensed to what the review shows as its
// source: the application with the most time, the title and domain seen in it, the other
// applications with their time, and whether any window was recorded at all.
struct ReviewSourcePresentation {
    // Another application's time inside the work.
    struct Share {
        QString application; // display name
        double duration = 0.0;
        bool operator==(const Share&) const = default;
    };

    // One recorded segment (or the part of it the work covers).
    struct Evidence {
        std::optional<QString> application; // display name; absent when none was recorded
        FocusedContext context;
        std::optional<QString> domain;
        double duration = 0.0;
        ContextEvidence evidence = ContextEvidence::none;
        bool operator==(const Evidence&) const = default;
    };

    std::optional<QString> application;
    std::optional<QString> windowContext; // a title seen while the main application was in front
    std::optional<QString> domain;        // a domain seen while the main application was in front
    QList<Share> also;                    // every other application, most time first
    bool hasWindowContext = false;        // some entry recorded the application with its window

    ReviewSourcePresentation() = default;
    // Applications ranked by total time, ties by first appearance; entries without a name count
    // for no application.
    explicit ReviewSourcePresentation(const QList<Evidence>& evidence);

    // The first three other applications with their time ("Mail 2m 5s, Chat 45s"), then
    // " +N more" for the rest; absent when there is no other application.
    std::optional<QString> alsoText(const QLocale& locale) const;
    // The main application, then the others in order.
    QStringList applicationNames() const;

    bool operator==(const ReviewSourcePresentation&) const = default;
};

size_t qHash(const ReviewSourcePresentation::Share& share, size_t seed = 0);
size_t qHash(const ReviewSourcePresentation::Evidence& evidence, size_t seed = 0);
size_t qHash(const ReviewSourcePresentation& presentation, size_t seed = 0);

// The applications with their time joined by ", " ("Mail 2m 5s, Chat 45s"); empty for none.
QString shareListText(const QList<ReviewSourcePresentation::Share>& shares, const QLocale& locale);

// A block's source from its lineage, one evidence entry per piece.
ReviewSourcePresentation blockSourcePresentation(const WorkBlock& block);

} // namespace marrowby
