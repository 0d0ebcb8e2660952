/*
 * Holds the billing settings shown in the export menus (m_settings) and the last ones known to be
 * stored (m_stored). A choice updates m_settings at once and then saves. On failure the model
 * reads the store again, or falls back to m_stored if that read fails too, and reports the
 * problem. The static helpers build the menu entries and map a rounding choice back to its entry
 * index.
 */
#include "settings/model/BillingExportSettingsModel.h"

#include "app/AssignIfChanged.h"
#include "domain/FailureText.h"
#include "export/document/CurrencyText.h"
#include "store/BillingRepository.h"

#include <QPointer>

namespace marrowby {

BillingExportSettingsModel::BillingExportSettingsModel(StoreSource store, QObject* parent)
    : QObject(parent), m_store(std::move(store)) {}

QCoro::Task<> BillingExportSettingsModel::load() {
    // The store source is optional. Without it, or when it yields null, load does nothing and
    // reports nothing.
    const std::shared_ptr<BillingRepository> store = m_store ? m_store() : nullptr;
    if (!store)
        co_return;
    QPointer<BillingExportSettingsModel> self(this);
    try {
        BillingSettings stored = co_await store->billingSettings();
        // The model may be destroyed during the await, so the QPointer is checked before any
        // member is touched.
        if (!self)
            co_return;
        // m_stored is set first, so later failed saves fall back to these loaded values.
        m_stored = stored;
        setSettings(std::move(stored));
        setProblemMessage(std::nullopt);
    } catch (...) {
        if (self)
            setProblemMessage(failureText(std::current_exception(), kFailureFallback));
    }
}

// The menu shows the new currency before the save finishes. The returned task does the saving.
QCoro::Task<> BillingExportSettingsModel::chooseCurrency(BillingCurrency currency) {
    BillingSettings chosen = m_settings;
    chosen.currency = std::move(currency);
    setSettings(chosen);
    return save(std::move(chosen));
}

QCoro::Task<> BillingExportSettingsModel::chooseRounding(std::optional<RoundingPolicy> rounding) {
    BillingSettings chosen = m_settings;
    chosen.defaultRounding = rounding;
    setSettings(chosen);
    return save(std::move(chosen));
}

// co_await cannot appear inside a catch handler, so the failure is kept in failure and handled
// after the try. On success the saved settings become m_stored. On failure the stored settings are
// read again so the menus show what is really stored.
QCoro::Task<> BillingExportSettingsModel::save(BillingSettings settings) {
    const std::shared_ptr<BillingRepository> store = m_store ? m_store() : nullptr;
    if (!store) {
        // Nothing can be saved: the menus go back to what is stored, and say so.
        setSettings(m_stored);
        setProblemMessage(kStoreUnavailable);
        co_return;
    }
    QPointer<BillingExportSettingsModel> self(this);
    std::exception_ptr failure;
    try {
        co_await store->saveBillingSettings(settings);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure) {
        m_stored = std::move(settings);
        setProblemMessage(std::nullopt);
        co_return;
    }
    // The message is set before the reload, and a successful reload leaves it in place, so the
    // failure stays reported.
    setProblemMessage(failureText(failure, kFailureFallback));
    try {
        BillingSettings stored = co_await store->billingSettings();
        if (!self)
            co_return;
        m_stored = stored;
        setSettings(std::move(stored));
    } catch (...) {
        if (!self)
            co_return;
        // Unreadable too: the menus at least stop showing the choice that was not saved.
        setSettings(m_stored);
        setProblemMessage(failureText(std::current_exception(), kFailureFallback));
    }
}

// Builds the code, a dash, and the locale's currency name. The code is repeated in place of the
// name when none is known.
QString BillingExportSettingsModel::currencyTitle(const QString& code, const QLocale& locale) {
    return code + QStringLiteral(" — ") + currencyName(code, locale).value_or(code);
}

QList<BillingExportSettingsModel::CurrencyItem>
BillingExportSettingsModel::currencyItems(const BillingSettings& settings, const QLocale& locale) {
    QList<CurrencyItem> items;
    // The "Choose…" entry is added, first, only while no currency is set.
    if (!settings.currency)
        items.append({QStringLiteral("Choose…"), std::nullopt});
    for (const QString& code : BillingCurrency::selectableCodes()) {
        // Codes that fromText rejects are skipped, so the menu can be shorter than
        // selectableCodes.
        if (auto currency = BillingCurrency::fromText(code))
            items.append({currencyTitle(code, locale), std::move(currency)});
    }
    return items;
}

QList<BillingExportSettingsModel::RoundingItem> BillingExportSettingsModel::roundingItems() {
    // Entry 0 is the unset policy, titled "Exact", followed by the five policies in order.
    QList<RoundingItem> items{{QStringLiteral("Exact"), std::nullopt}};
    for (RoundingPolicy policy :
         {RoundingPolicy::exact, RoundingPolicy::nearestSixMinutes,
          RoundingPolicy::upToNextSixMinutes, RoundingPolicy::nearestFifteenMinutes,
          RoundingPolicy::upToNextFifteenMinutes})
        items.append({displayName(policy), policy});
    return items;
}

// Returns the first entry equal to rounding, or 0 when none matches. For example, nullopt gives 0,
// and nearestSixMinutes gives 2 (after the unset entry and exact).
int BillingExportSettingsModel::roundingIndex(const std::optional<RoundingPolicy>& rounding) {
    const QList<RoundingItem> items = roundingItems();
    for (int index = 0; index < items.size(); ++index) {
        if (items[index].rounding == rounding)
            return index;
    }
    return 0;
}

QList<BillingExportSettingsModel::ExportModeItem> BillingExportSettingsModel::exportModeItems() {
    return {{QStringLiteral("Summary"), ExportMode::summarized},
            {QStringLiteral("Detailed"), ExportMode::detailed}};
}

// Settings and problem message both go through assignIfChanged with their own changed signal.
void BillingExportSettingsModel::setSettings(BillingSettings settings) {
    assignIfChanged(this, m_settings, std::move(settings),
                    &BillingExportSettingsModel::settingsChanged);
}

void BillingExportSettingsModel::setProblemMessage(std::optional<QString> message) {
    assignIfChanged(this, m_problemMessage, std::move(message),
                    &BillingExportSettingsModel::problemMessageChanged);
}

} // namespace marrowby
