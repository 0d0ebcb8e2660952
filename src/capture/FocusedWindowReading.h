#pragma once

#include "domain/RawEnum.h"

#include <QHash>
#include <QString>
#include <optional>

namespace marrowby {

// The result of one read of an application's focused window.
struct FocusedWindowReading {
    enum class Kind {
        // A window with a title and/or a document reference (at least one is present).
        window,
        // No focused window, a window with neither title nor document, or an unclassified
        // failure.
        unavailable,
        // The process is not allowed to read windows.
        apiDisabled,
        // The application did not answer within the time-out.
        cannotComplete,
        // The application does not implement the request.
        notImplemented,
    };

    Kind kind = Kind::unavailable;
    std::optional<QString> title;    // only for `window`; raw, uncleaned
    std::optional<QString> document; // only for `window`; raw, uncleaned

    // Gives `unavailable` when neither value is present.
    static FocusedWindowReading window(std::optional<QString> title,
                                       std::optional<QString> document) {
        if (!title && !document)
            return unavailable();
        return {Kind::window, std::move(title), std::move(document)};
    }
    static FocusedWindowReading unavailable() { return {Kind::unavailable, {}, {}}; }
    static FocusedWindowReading apiDisabled() { return {Kind::apiDisabled, {}, {}}; }
    static FocusedWindowReading cannotComplete() { return {Kind::cannotComplete, {}, {}}; }
    static FocusedWindowReading notImplemented() { return {Kind::notImplemented, {}, {}}; }

    bool operator==(const FocusedWindowReading&) const = default;
};

inline size_t qHash(const FocusedWindowReading& reading, size_t seed = 0) {
    seed = qHash(int(reading.kind), seed);
    return qHashOptional(reading.document, qHashOptional(reading.title, seed));
}

} // namespace marrowby
