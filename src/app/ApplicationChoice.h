#pragma once

#include <QIcon>
#include <QString>

namespace marrowby {

// One application a picker offers; its identity in lists is its identifier.
struct ApplicationChoice {
    QString bundleIdentifier;
    QString name;
    QIcon icon; // null when the application is not installed or has no icon
};

} // namespace marrowby
