#pragma once

#include "app/InstalledApplicationNaming.h"

#include <QHash>

namespace marrowby::test {

// The applications a test declares installed, by identifier, with their names and no icons.
class FakeApplicationNaming final : public InstalledApplicationNaming {
public:
    FakeApplicationNaming() = default;
    explicit FakeApplicationNaming(QHash<QString, QString> installed)
        : installed(std::move(installed)) {}

    QHash<QString, QString> installed;

    std::optional<QString> displayName(const QString& id) const override {
        if (id == QStringLiteral("unknown") || !installed.contains(id))
            return std::nullopt;
        return installed.value(id);
    }
    std::optional<QIcon> icon(const QString&) const override { return std::nullopt; }
};

} // namespace marrowby::test
