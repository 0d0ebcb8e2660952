#pragma once

#include "app/RetentionWindow.h"
#include "billing/ExportMode.h"
#include "domain/Instant.h"
#include "domain/PreferenceStoring.h"

#include <QObject>
#include <memory>
#include <optional>

namespace marrowby {

// The user's settings kept in the user defaults rather than the store. Every key is read once
// at construction (a missing key or a value of the wrong kind gives the default); every
// assignment writes through at once, and observers hear only of real changes.
class AppPreferences final : public QObject {
    Q_OBJECT
public:
    static inline const QString onboardingKey = QStringLiteral("brevantile.onboarding.completed");
    static inline const QString titleContextKey = QStringLiteral("brevantile.capture.titleContext");
    static inline const QString browserContextKey =
        QStringLiteral("brevantile.capture.browserContext");
    static inline const QString retentionDaysKey =
        QStringLiteral("brevantile.privacy.retentionDays");
    static inline const QString automaticCleanupKey =
        QStringLiteral("brevantile.privacy.automaticCleanup");
    static inline const QString lastCleanupKey = QStringLiteral("brevantile.privacy.lastCleanup");
    static inline const QString defaultExportModeKey =
        QStringLiteral("brevantile.export.defaultMode");

    explicit AppPreferences(std::shared_ptr<PreferenceStoring> store, QObject* parent = nullptr);

    bool hasCompletedOnboarding() const { return m_hasCompletedOnboarding; }
    bool retainsTitleContext() const { return m_retainsTitleContext; }
    bool browserContextEnabled() const { return m_browserContextEnabled; }
    RetentionWindow retentionWindow() const { return m_retentionWindow; }
    bool automaticCleanupEnabled() const { return m_automaticCleanupEnabled; }
    std::optional<Instant> lastAutomaticCleanup() const { return m_lastAutomaticCleanup; }
    ExportMode defaultExportMode() const { return m_defaultExportMode; }

    void setHasCompletedOnboarding(bool value);
    void setRetainsTitleContext(bool value);
    void setBrowserContextEnabled(bool value);
    void setRetentionWindow(RetentionWindow value);
    void setAutomaticCleanupEnabled(bool value);
    void setLastAutomaticCleanup(std::optional<Instant> value);
    void setDefaultExportMode(ExportMode value);

    PreferenceStoring& store() const { return *m_store; }

    // The reading rules, shared with anything else that reads the user defaults.
    static std::optional<bool> readBoolean(const QVariant& value);
    static std::optional<std::int64_t> readInteger(const QVariant& value);

signals:
    void hasCompletedOnboardingChanged();
    void retainsTitleContextChanged();
    void browserContextEnabledChanged();
    void retentionWindowChanged();
    void automaticCleanupEnabledChanged();
    void lastAutomaticCleanupChanged();
    void defaultExportModeChanged();

private:
    std::shared_ptr<PreferenceStoring> m_store;
    bool m_hasCompletedOnboarding = false;
    bool m_retainsTitleContext = true;
    bool m_browserContextEnabled = false;
    RetentionWindow m_retentionWindow;
    bool m_automaticCleanupEnabled = false;
    std::optional<Instant> m_lastAutomaticCleanup;
    ExportMode m_defaultExportMode = ExportMode::summarized;
};

} // namespace marrowby
