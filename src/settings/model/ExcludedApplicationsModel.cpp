/*
 * Keeps the excluded-applications list in step with the stored exclusion rules: load groups the
 * rules by application identifier into m_ruleIDs and a name-sorted list, while add and remove save
 * or delete rules and then call load, so the list and m_ruleIDs change only through load. Each
 * coroutine copies the store pointer and holds a QPointer to the model, and checks that pointer
 * before touching members after an await. Failures become a sentence in problemMessage rather than
 * an exception.
 */
#include "settings/model/ExcludedApplicationsModel.h"

#include "app/AssignIfChanged.h"
#include "domain/FailureText.h"
#include "domain/LocalizedStandardOrder.h"
#include "store/AttributionRuleRepository.h"

#include <QPointer>
#include <algorithm>
#include <limits>

namespace marrowby {

ExcludedApplicationsModel::ExcludedApplicationsModel(QObject* parent) : QObject(parent) {}

ExcludedApplicationsModel::~ExcludedApplicationsModel() = default;

void ExcludedApplicationsModel::setStore(std::shared_ptr<AttributionRuleRepository> store) {
    m_store = std::move(store);
}

void ExcludedApplicationsModel::setNaming(
    std::shared_ptr<const InstalledApplicationNaming> naming) {
    m_naming = std::move(naming);
}

void ExcludedApplicationsModel::setPicker(Picker pick) {
    m_pick = std::move(pick);
}

QString ExcludedApplicationsModel::problemText(const std::exception_ptr& error) {
    return failureText(error, kFailureFallback);
}

// Examples: no rules gives 0, highest 7 gives 8, and highest INT_MAX gives INT_MAX again, so
// applications added past that point share one priority.
int ExcludedApplicationsModel::nextPriority(std::optional<int> highest) {
    if (!highest)
        return 0;
    if (*highest == std::numeric_limits<int>::max())
        return *highest;
    return *highest + 1;
}

QCoro::Task<> ExcludedApplicationsModel::load() {
    // A seeded model, or one without a store, returns at once with its list, rule ids and problem
    // message as they were.
    if (m_isSeeded || !m_store)
        co_return;
    QPointer<ExcludedApplicationsModel> self(this);
    const std::shared_ptr<AttributionRuleRepository> store = m_store;
    QList<ExclusionRule> rules;
    try {
        // The rules are read before anything is assigned, so a failed fetch leaves m_ruleIDs as
        // well as the list in place.
        rules = co_await store->fetchExclusionRules();
    } catch (...) {
        if (self)
            setProblemMessage(problemText(std::current_exception()));
        co_return;
    }
    if (!self)
        co_return;
    QHash<QString, QList<QUuid>> ruleIDs;
    QList<ExcludedApplication> listed;
    for (const ExclusionRule& rule : rules) {
        const std::optional<QString>& bundle = rule.match.applicationBundleIdentifier();
        // Rules whose match names no application are skipped: they are neither listed nor kept in
        // m_ruleIDs.
        if (!bundle)
            continue;
        // Several rules may name one application (added by hand, or with a title fragment
        // too): it is listed once and removing it removes all of them.
        auto& ids = ruleIDs[*bundle];
        ids.append(rule.id);
        // Only the first rule for an identifier adds a row; later ones only add their id, so two
        // rules naming one identifier give one row and two ids.
        if (ids.size() > 1)
            continue;
        // Without a naming source, or when it has no name for the identifier, the row shows the
        // identifier itself.
        std::optional<QString> name = m_naming ? m_naming->displayName(*bundle) : std::nullopt;
        listed.append({*bundle, name.value_or(*bundle)});
    }
    // stable_sort keeps the fetch order of names that compare equal.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const ExcludedApplication& a, const ExcludedApplication& b) {
                         return localizedStandardCompare(a.name, b.name) < 0;
                     });
    // m_ruleIDs is replaced whole, so an identifier whose rules are gone drops out of it and add
    // will accept it again.
    m_ruleIDs = std::move(ruleIDs);
    setApplications(std::move(listed));
    // A successful read clears any earlier sentence, including one from add or remove; they set
    // theirs again after this reload.
    setProblemMessage(std::nullopt);
}

QCoro::Task<> ExcludedApplicationsModel::add() {
    if (!m_store || !m_pick)
        co_return;
    QPointer<ExcludedApplicationsModel> self(this);
    const std::shared_ptr<AttributionRuleRepository> store = m_store;
    QList<ExcludedApplication> chosen;
    // Picked applications that are already listed are dropped, since m_ruleIDs holds every listed
    // identifier.
    for (ExcludedApplication& application : m_pick()) {
        if (!m_ruleIDs.contains(application.bundleIdentifier))
            chosen.append(std::move(application));
    }
    if (chosen.isEmpty())
        co_return;

    std::optional<int> highest;
    try {
        // Priorities follow every exclusion rule, whatever it matches; an unreadable list
        // counts as none.
        const QList<ExclusionRule> existing = co_await store->fetchExclusionRules();
        for (const ExclusionRule& rule : existing)
            highest = std::max(highest.value_or(rule.priority), rule.priority);
    } catch (...) {
        highest.reset();
    }
    int priority = nextPriority(highest);
    std::optional<QString> problem;
    for (const ExcludedApplication& application : chosen) {
        std::optional<RuleMatch> match =
            RuleMatch::make(application.bundleIdentifier, std::nullopt, std::nullopt);
        // An identifier RuleMatch::make rejects is skipped without a sentence and without using up
        // a priority.
        if (!match)
            continue;
        ExclusionRule rule{QUuid::createUuid(), true, priority, *match};
        try {
            co_await store->saveExclusionRule(std::move(rule));
        } catch (...) {
            problem = problemText(std::current_exception());
            // The first failed save ends the loop: applications after it are not saved, and those
            // before it stay saved.
            break;
        }
        priority = nextPriority(priority);
    }
    if (!self)
        co_return;
    // The reload runs even after a failure, so rules saved before it appear; a successful reload
    // clears the message, so problem is set after it.
    co_await load();
    if (self && problem)
        setProblemMessage(problem);
}

QCoro::Task<> ExcludedApplicationsModel::remove(QList<ExcludedApplication> applications) {
    if (!m_store)
        co_return;
    QPointer<ExcludedApplicationsModel> self(this);
    const std::shared_ptr<AttributionRuleRepository> store = m_store;
    QList<QUuid> doomed;
    // An identifier missing from m_ruleIDs adds no ids, so an application that is not listed
    // deletes nothing.
    for (const ExcludedApplication& application : applications)
        doomed.append(m_ruleIDs.value(application.bundleIdentifier));
    std::optional<QString> problem;
    for (const QUuid& id : doomed) {
        try {
            co_await store->deleteExclusionRule(id);
        } catch (...) {
            problem = problemText(std::current_exception());
        }
    }
    if (!self)
        co_return;
    co_await load();
    if (self && problem)
        setProblemMessage(problem);
}

QList<ExcludedApplication>
ExcludedApplicationsModel::removalForRow(const QList<ExcludedApplication>& listed,
                                         const QSet<QString>& selection,
                                         const QString& rowIdentifier) {
    // Example: with rows A, B and C and selection {A, C}, Remove on C returns A and C in list
    // order, while Remove on B returns B alone.
    if (selection.contains(rowIdentifier))
        return removalForSelection(listed, selection);
    QList<ExcludedApplication> chosen;
    // A loaded list holds each identifier once, so the search stops at the first match; an
    // identifier that is not listed gives an empty list.
    for (const ExcludedApplication& application : listed) {
        if (application.bundleIdentifier == rowIdentifier) {
            chosen.append(application);
            break;
        }
    }
    return chosen;
}

QList<ExcludedApplication>
ExcludedApplicationsModel::removalForSelection(const QList<ExcludedApplication>& listed,
                                               const QSet<QString>& selection) {
    QList<ExcludedApplication> chosen;
    for (const ExcludedApplication& application : listed) {
        if (selection.contains(application.bundleIdentifier))
            chosen.append(application);
    }
    return chosen;
}

void ExcludedApplicationsModel::setApplications(QList<ExcludedApplication> applications) {
    assignIfChanged(this, m_applications, std::move(applications),
                    &ExcludedApplicationsModel::applicationsChanged);
}

void ExcludedApplicationsModel::setProblemMessage(std::optional<QString> message) {
    assignIfChanged(this, m_problemMessage, std::move(message),
                    &ExcludedApplicationsModel::problemMessageChanged);
}

} // namespace marrowby
