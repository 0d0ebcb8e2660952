#pragma once

#include "domain/PreferenceStoring.h"

#include <QSettings>
#include <memory>

namespace marrowby {

// The user defaults: preferences kept in a JSON file through QSettings. The registered JSON
// format keeps each value's kind across a restart (texts, Booleans, numbers, dates, lists of
// texts), which the INI format would flatten to text. Every write reaches the file before
// the setter returns.
class UserDefaults final : public PreferenceStoring {
public:
    // The process's standard defaults (the "Marrowby" folder of the user's configuration).
    UserDefaults();
    // Defaults kept in the file at `path` (tests, other profiles).
    explicit UserDefaults(const QString& path);

    QVariant object(const QString& key) const override;
    void setObject(const QVariant& value, const QString& key) override;

    QString fileName() const { return m_settings->fileName(); }

    // The QSettings format that reads and writes the JSON file; registered on first use.
    static QSettings::Format jsonFormat();

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace marrowby
