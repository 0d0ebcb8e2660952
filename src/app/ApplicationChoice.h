#pragma once

#include <QIcon>
#include <QString>
#include <optional>

namespace marrowby {

// One application a picker offers; identified in lists by its bundle identifier.
struct ApplicationChoice {
    QString bundleIdentifier;
    QString name;
    std::optional<QIcon> icon; // absent when the application is not installed or has none
};

} // namespace marrowby
