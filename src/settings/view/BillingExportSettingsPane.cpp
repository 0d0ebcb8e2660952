/*
 * Builds the Billing & Export form with three pickers and a problem line, then keeps it in step
 * with the model and the preferences. Choosing currency or rounding starts a detached model
 * change, and choosing an export mode writes the preference at once. Every change signal from
 * either side, like the first build, runs refresh, which selects from the stored values again
 * instead of trusting the picker's own state. Each time the pane is shown it starts a detached
 * load.
 */
#include "settings/view/BillingExportSettingsPane.h"

#include "app/AppPreferences.h"
#include "app/DetachedTask.h"
#include "design/SettingsRow.h"
#include "settings/model/BillingExportSettingsModel.h"
#include "settings/view/SettingsForm.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace marrowby {

namespace {

// Each picker uses its row title as its accessible name and widens to fit its longest entry.
QComboBox* picker(const QString& name) {
    auto* box = new QComboBox;
    box->setAccessibleName(name);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->setMaxVisibleItems(16);
    return box;
}

} // namespace

BillingExportSettingsPane::BillingExportSettingsPane(AppPreferences& preferences,
                                                     BillingExportSettingsModel& model,
                                                     QWidget* parent)
    : QWidget(parent), m_preferences(preferences), m_model(model) {
    using Model = BillingExportSettingsModel;
    auto* form = new SettingsForm(kHeight, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
    QVBoxLayout* rows = form->addSection();
    m_currency = picker(Model::kCurrencyTitle);
    m_rounding = picker(Model::kRoundingTitle);
    // Rounding and export modes are fixed lists filled once here; the currency list depends on
    // settings and locale, so refresh fills it.
    for (const Model::RoundingItem& item : Model::roundingItems())
        m_rounding->addItem(item.title);
    m_exportMode = picker(Model::kExportTitle);
    for (const Model::ExportModeItem& item : Model::exportModeItems())
        m_exportMode->addItem(item.title);
    rows->addWidget(new SettingsRow(Model::kCurrencyTitle, std::nullopt, m_currency));
    rows->addWidget(new SettingsRow(Model::kRoundingTitle, Model::kRoundingDetail, m_rounding));
    rows->addWidget(new SettingsRow(Model::kExportTitle, Model::kExportDetail, m_exportMode));
    m_problem = problemText(form);
    rows->addWidget(m_problem);
    form->finish();

    connect(m_currency, &QComboBox::activated, this, [this](int index) {
        // The items are worked out again from the current settings and locale, so the index means
        // the same entry that refresh listed. An entry with no currency, or an index out of range,
        // just puts back the stored selection.
        const auto items = Model::currencyItems(m_model.settings(), locale());
        if (index >= 0 && index < items.size() && items[index].currency)
            startDetached(m_model.chooseCurrency(*items[index].currency), "Choosing the currency");
        else
            refresh();
    });
    connect(m_rounding, &QComboBox::activated, this, [this](int index) {
        const auto items = Model::roundingItems();
        if (index >= 0 && index < items.size())
            startDetached(m_model.chooseRounding(items[index].rounding), "Choosing the rounding");
    });
    // The export mode goes straight to the preferences, not through the model; their change signal
    // then runs refresh.
    connect(m_exportMode, &QComboBox::activated, this, [this](int index) {
        const auto items = Model::exportModeItems();
        if (index >= 0 && index < items.size())
            m_preferences.setDefaultExportMode(items[index].mode);
    });
    connect(&m_model, &Model::settingsChanged, this, &BillingExportSettingsPane::refresh);
    connect(&m_model, &Model::problemMessageChanged, this, &BillingExportSettingsPane::refresh);
    connect(&m_preferences, &AppPreferences::defaultExportModeChanged, this,
            &BillingExportSettingsPane::refresh);
    refresh();
}

void BillingExportSettingsPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The load is detached so showing the pane does not wait on it; its result comes back through
    // settingsChanged.
    startDetached(m_model.load(), "Loading billing settings");
}

void BillingExportSettingsPane::refresh() {
    using Model = BillingExportSettingsModel;
    const BillingSettings& settings = m_model.settings();
    const auto currencies = Model::currencyItems(settings, locale());
    // The currency list is long: it is rebuilt only when "Choose…" comes or goes.
    const bool offersChoose = m_currency->count() > 0 && !m_currency->itemData(0).isValid();
    // Example: once a currency is stored, offersChoose is still true but !settings.currency is
    // false, so the list is rebuilt without the entry that has no currency even when the counts
    // match.
    if (m_currency->count() != currencies.size() || offersChoose != !settings.currency) {
        m_currency->clear();
        for (const Model::CurrencyItem& item : currencies)
            m_currency->addItem(item.title,
                                item.currency ? QVariant(item.currency->code()) : QVariant());
    }
    // findData gives -1 when the stored code is not listed, which leaves the picker with no
    // current entry.
    m_currency->setCurrentIndex(settings.currency ? m_currency->findData(settings.currency->code())
                                                  : 0);
    m_rounding->setCurrentIndex(Model::roundingIndex(settings.defaultRounding));
    const auto modes = Model::exportModeItems();
    // If no mode matches the preference, the picker keeps its current entry.
    for (int index = 0; index < modes.size(); ++index) {
        if (modes[index].mode == m_preferences.defaultExportMode())
            m_exportMode->setCurrentIndex(index);
    }
    showProblem(m_problem, m_model.problemMessage());
}

} // namespace marrowby
