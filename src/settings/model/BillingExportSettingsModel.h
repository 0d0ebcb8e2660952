#pragma once

#include "billing/BillingSettings.h"
#include "billing/ExportMode.h"

#include <QCoroTask>
#include <QList>
#include <QLocale>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace marrowby {

class BillingRepository;

// The billing and export defaults: the billing currency and default rounding kept in the store,
// saved at once whenever one is chosen (both fields together, in one save). What the menus show
// is always what is stored or being saved: a failed save, or a choice made while the store is
// not open, shows the stored values again with a sentence saying nothing was saved.
class BillingExportSettingsModel : public QObject {
    Q_OBJECT
public:
    // The store as it is now; null while the local store is not open.
    using StoreSource = std::function<std::shared_ptr<BillingRepository>()>;

    static inline const QString kFailureFallback =
        QStringLiteral("Billing settings could not be saved.");
    static inline const QString kStoreUnavailable =
        QStringLiteral("The local store is unavailable, so nothing was saved.");

    struct CurrencyItem {
        QString title;
        std::optional<BillingCurrency> currency; // none: "Choose…"
        bool operator==(const CurrencyItem&) const = default;
    };
    struct RoundingItem {
        QString title;
        std::optional<RoundingPolicy> rounding; // none: no default rounding
        bool operator==(const RoundingItem&) const = default;
    };
    struct ExportModeItem {
        QString title;
        ExportMode mode;
        bool operator==(const ExportModeItem&) const = default;
    };

    explicit BillingExportSettingsModel(StoreSource store, QObject* parent = nullptr);

    const BillingSettings& settings() const { return m_settings; }
    const std::optional<QString>& problemMessage() const { return m_problemMessage; }

    // Reads the stored settings; without a store nothing changes.
    QCoro::Task<> load();
    // The menus show a choice at once; the returned task is its save.
    QCoro::Task<> chooseCurrency(BillingCurrency currency);
    QCoro::Task<> chooseRounding(std::optional<RoundingPolicy> rounding);
    // Writes `settings`; a failure reads the stored values back into the menus.
    QCoro::Task<> save(BillingSettings settings);

    // "Choose…" only while no currency is set, then every selectable code as "EUR — Euro".
    static QList<CurrencyItem> currencyItems(const BillingSettings& settings,
                                             const QLocale& locale);
    static QString currencyTitle(const QString& code, const QLocale& locale);
    // "Exact" with no default, then the five policies ("Exact" again first).
    static QList<RoundingItem> roundingItems();
    // Where the rounding menu stands: the first item for no default, else the policy's item.
    static int roundingIndex(const std::optional<RoundingPolicy>& rounding);
    static QList<ExportModeItem> exportModeItems();

    static inline const QString kCurrencyTitle = QStringLiteral("Currency");
    static inline const QString kRoundingTitle = QStringLiteral("Default rounding");
    static inline const QString kRoundingDetail =
        QStringLiteral("Used when neither the client nor the project states one.");
    static inline const QString kExportTitle = QStringLiteral("Default export format");
    static inline const QString kExportDetail = QStringLiteral("What Export… opens on.");

signals:
    void settingsChanged();
    void problemMessageChanged();

private:
    void setSettings(BillingSettings settings);
    void setProblemMessage(std::optional<QString> message);

    StoreSource m_store;
    BillingSettings m_settings;
    // What the store last answered or accepted; the menus fall back to it.
    BillingSettings m_stored;
    std::optional<QString> m_problemMessage;
};

} // namespace marrowby
