#pragma once

#include "domain/FailureText.h"

#include <QString>
#include <exception>

namespace marrowby {

// History cannot be deleted while the local store is not open.
class ActivityDeletionUnavailable : public std::exception, public DescribedFailure {
public:
    QString message() const {
        return QStringLiteral("The local store is unavailable, so nothing was deleted.");
    }
    QString failureSentence() const override { return message(); }
    const char* what() const noexcept override {
        return "The local store is unavailable, so nothing was deleted.";
    }
    bool operator==(const ActivityDeletionUnavailable&) const { return true; }
};

} // namespace marrowby
