#pragma once

#include "domain/PreferenceStoring.h"

#include <QHash>

namespace marrowby::test {

// A preference store in memory, so tests can plant damaged or foreign values.
class InMemoryPreferences final : public PreferenceStoring {
public:
    QVariant object(const QString& key) const override { return values.value(key); }
    void setObject(const QVariant& value, const QString& key) override {
        if (value.isValid())
            values.insert(key, value);
        else
            values.remove(key);
    }

    QHash<QString, QVariant> values;
};

} // namespace marrowby::test
