#pragma once

#include <QString>
#include <exception>

namespace marrowby {

// History cannot be deleted while the local store is not open.
class ActivityDeletionUnavailable : public std::exception {
public:
    QString message() const {
        return QStringLiteral("The local store is unavailable, so nothing was deleted.");
    }
    const char* what() const noexcept override {
        return "The local store is unavailable, so nothing was deleted.";
    }
    bool operator==(const ActivityDeletionUnavailable&) const { return true; }
};

} // namespace marrowby
