#pragma once

#include "store/FirstWorkContext.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>
#include <variant>

namespace marrowby {

class BillingRepository;
class FirstWorkContextRepository;

// The first-run setup: which page shows, the first-client form as typed, the currency shown
// beside the rate, whether the first client is being saved and why the last save failed.
class OnboardingModel : public QObject {
    Q_OBJECT
public:
    enum class Step { value = 0, privacy = 1, accessibility = 2, firstClient = 3, ready = 4 };

    // What the first-client form asks for: a write, a refusal with its sentence, or nothing.
    struct Write {
        FirstWorkContext context;
    };
    struct Refuse {
        QString sentence;
    };
    struct Nothing {};
    using FirstClientIntent = std::variant<Write, Refuse, Nothing>;

    static inline const QString kStoreUnavailable = QStringLiteral(
        "The local store is unavailable, so nothing was saved. You can add clients from the main "
        "window.");
    static inline const QString kWriteFallback =
        QStringLiteral("The client and project could not be saved to the local store.");

    explicit OnboardingModel(Step step = Step::value, QObject* parent = nullptr);

    Step step() const { return m_step; }
    const QString& clientName() const { return m_clientName; }
    const QString& projectName() const { return m_projectName; }
    const QString& rateText() const { return m_rateText; }
    void setClientName(const QString& text);
    void setProjectName(const QString& text);
    void setRateText(const QString& text);
    const std::optional<QString>& currencyCode() const { return m_currencyCode; }
    bool isSaving() const { return m_isSaving; }
    const std::optional<QString>& writeProblem() const { return m_writeProblem; }

    void advance();
    void goBack();
    // Draws fresh identifiers on every call; only the evaluation inside a save is stored.
    FirstClientIntent firstClientIntent() const;
    // The refusal sentence of the form as typed now, if it is refused.
    std::optional<QString> refusal() const;
    // "EUR / hour", or "/ hour" without a currency.
    QString rateUnitText() const;

    QCoro::Task<> loadCurrency(BillingRepository* billing);
    // Saves the first client or skips; moves to the ready page on success. A form saved once
    // and unchanged since (the user went back from the ready page) only moves on again.
    QCoro::Task<> saveFirstClient(FirstWorkContextRepository* store);

signals:
    void stepChanged();
    void formChanged();
    void currencyCodeChanged();
    void isSavingChanged();
    void writeProblemChanged();

private:
    struct SavedForm {
        QString client;
        QString project;
        QString rate;
        bool operator==(const SavedForm&) const = default;
    };
    SavedForm trimmedForm() const;
    void setStep(Step step);
    void setSaving(bool saving);
    void setWriteProblem(std::optional<QString> problem);

    Step m_step = Step::value;
    QString m_clientName;
    QString m_projectName;
    QString m_rateText;
    std::optional<QString> m_currencyCode;
    bool m_isSaving = false;
    std::optional<QString> m_writeProblem;
    std::optional<SavedForm> m_savedForm;
};

} // namespace marrowby
