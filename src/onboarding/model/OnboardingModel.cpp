/*
 * Holds the first-run setup's state and turns the first-client form into a decision. Every setter
 * goes through assignIfChanged, so each notify signal fires only when a value actually differs.
 * firstClientIntent trims the three fields and classifies them as Nothing (all blank), Refuse
 * (with the sentence to show) or Write (a fresh client, project and optional billing defaults);
 * refusal and saveFirstClient both read it. The two coroutines hold a QPointer to the model and
 * check it after each await, and m_savedForm remembers the last written form.
 */
#include "onboarding/model/OnboardingModel.h"

#include "app/AssignIfChanged.h"
#include "billing/RateText.h"
#include "domain/FailureText.h"
#include "store/BillingRepository.h"
#include "store/FirstWorkContextRepository.h"

#include <QPointer>
#include <QUuid>

namespace marrowby {

OnboardingModel::OnboardingModel(Step step, QObject* parent) : QObject(parent), m_step(step) {}

void OnboardingModel::setStep(Step step) {
    assignIfChanged(this, m_step, step, &OnboardingModel::stepChanged);
}
void OnboardingModel::setSaving(bool saving) {
    assignIfChanged(this, m_isSaving, saving, &OnboardingModel::isSavingChanged);
}
void OnboardingModel::setWriteProblem(std::optional<QString> problem) {
    assignIfChanged(this, m_writeProblem, std::move(problem),
                    &OnboardingModel::writeProblemChanged);
}
void OnboardingModel::setClientName(const QString& text) {
    assignIfChanged(this, m_clientName, text, &OnboardingModel::formChanged);
}
void OnboardingModel::setProjectName(const QString& text) {
    assignIfChanged(this, m_projectName, text, &OnboardingModel::formChanged);
}
void OnboardingModel::setRateText(const QString& text) {
    assignIfChanged(this, m_rateText, text, &OnboardingModel::formChanged);
}

// Steps are consecutive integers 0 to 4, so adding one moves to the next page, and ready is the
// last page. Clearing the write problem first keeps a failed save's message from following the
// user onto another page.
void OnboardingModel::advance() {
    if (m_step == Step::ready)
        return;
    setWriteProblem(std::nullopt);
    setStep(Step(int(m_step) + 1));
}

void OnboardingModel::goBack() {
    setWriteProblem(std::nullopt);
    // value (0) is the first page, so Back there only clears the problem.
    if (m_step != Step::value)
        setStep(Step(int(m_step) - 1));
}

OnboardingModel::SavedForm OnboardingModel::trimmedForm() const {
    return {m_clientName.trimmed(), m_projectName.trimmed(), m_rateText.trimmed()};
}

// Trace: client "  Ada ", project "", rate "" trims to "Ada", "", "" and is refused for the
// project. Three blank fields give Nothing, which lets the user skip the page.
OnboardingModel::FirstClientIntent OnboardingModel::firstClientIntent() const {
    const SavedForm form = trimmedForm();
    if (form.client.isEmpty()) {
        if (form.project.isEmpty() && form.rate.isEmpty())
            return Nothing{};
        return Refuse{QStringLiteral("Enter a client name to continue.")};
    }
    if (form.project.isEmpty())
        return Refuse{QStringLiteral("Enter a project name to continue.")};
    if (const std::optional<QString> problem = hourlyRateProblem(form.rate))
        return Refuse{*problem};
    FirstWorkContext context;
    context.client = Client{QUuid::createUuid(), form.client, false, std::nullopt};
    context.project = Project{QUuid::createUuid(), context.client.id, form.project, true, false};
    // Billing defaults are attached only when optionalHourlyRate yields a value; otherwise
    // clientBilling stays unset.
    if (const std::optional<Decimal> rate = optionalHourlyRate(form.rate)) {
        ClientBillingDefaults billing;
        billing.hourlyRate = rate;
        context.clientBilling = billing;
    }
    return Write{context};
}

std::optional<QString> OnboardingModel::refusal() const {
    const FirstClientIntent intent = firstClientIntent();
    if (const auto* refuse = std::get_if<Refuse>(&intent))
        return refuse->sentence;
    return std::nullopt;
}

QString OnboardingModel::rateUnitText() const {
    return m_currencyCode ? *m_currencyCode + QStringLiteral(" / hour") : QStringLiteral("/ hour");
}

// A null repository leaves the currency unset, so rateUnitText keeps reading "/ hour".
QCoro::Task<> OnboardingModel::loadCurrency(BillingRepository* billing) {
    if (!billing)
        co_return;
    QPointer<OnboardingModel> self(this);
    try {
        const BillingSettings settings = co_await billing->billingSettings();
        // The model may have been destroyed during the await; self is null then and this must not
        // be touched.
        if (!self)
            co_return;
        assignIfChanged(this, m_currencyCode,
                        settings.currency ? std::optional<QString>(settings.currency->code())
                                          : std::nullopt,
                        &OnboardingModel::currencyCodeChanged);
    } catch (const std::exception&) {
        // The rate field then reads "/ hour"; nothing to tell the user.
    }
}

QCoro::Task<> OnboardingModel::saveFirstClient(FirstWorkContextRepository* store) {
    // The view also disables the primary button while saving; this guard covers any other caller.
    if (m_isSaving)
        co_return;
    setWriteProblem(std::nullopt);
    const FirstClientIntent intent = firstClientIntent();
    // A refused form is not written; refresh shows the sentence through refusal().
    if (std::holds_alternative<Refuse>(intent))
        co_return;
    if (std::holds_alternative<Nothing>(intent)) {
        setStep(Step::ready);
        co_return;
    }
    // Back from the ready page with the same form: the client exists already.
    const SavedForm form = trimmedForm();
    if (m_savedForm && *m_savedForm == form) {
        setStep(Step::ready);
        co_return;
    }
    // Without a store the step stays on the form and kStoreUnavailable is shown.
    if (!store) {
        setWriteProblem(kStoreUnavailable);
        co_return;
    }
    QPointer<OnboardingModel> self(this);
    setSaving(true);
    try {
        co_await store->createFirstWorkContext(std::get<Write>(intent).context);
        if (!self)
            co_return;
        // The form is remembered only after a successful write, so a failed save is retried in
        // full on the next click.
        m_savedForm = form;
        setStep(Step::ready);
        setSaving(false);
    } catch (...) {
        if (!self)
            co_return;
        // failureText is given kWriteFallback for the case where the exception carries no usable
        // text; saving is reset on both paths so the button comes back.
        setWriteProblem(failureText(std::current_exception(), kWriteFallback));
        setSaving(false);
    }
}

} // namespace marrowby
