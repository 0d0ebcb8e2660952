#pragma once

#include "app/InstalledApplicationNaming.h"
#include "settings/model/ExcludedApplication.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace marrowby {

class AttributionRuleRepository;

// The applications kept out of the billable record. There is no list of its own: an excluded
// application is an exclusion rule whose condition names the application, so the list is read
// from the stored exclusion rules, adding saves a new rule per application and removing
// deletes the rules. Without a store nothing is read, saved or deleted, and nothing is said.
class ExcludedApplicationsModel : public QObject {
    Q_OBJECT
public:
    // The applications the user picked; empty when the chooser was cancelled.
    using Picker = std::function<QList<ExcludedApplication>()>;

    static inline const QString kFailureFallback =
        QStringLiteral("The excluded applications could not be saved.");

    explicit ExcludedApplicationsModel(QObject* parent = nullptr);
    ~ExcludedApplicationsModel() override;

    // One entry per application, sorted by name as a file browser sorts names.
    const QList<ExcludedApplication>& applications() const { return m_applications; }
    const std::optional<QString>& problemMessage() const { return m_problemMessage; }

    // A seeded model keeps what it holds: load leaves it untouched.
    bool isSeeded() const { return m_isSeeded; }
    void setSeeded(bool seeded) { m_isSeeded = seeded; }
    void setStore(std::shared_ptr<AttributionRuleRepository> store);
    bool hasStore() const { return bool(m_store); }
    void setNaming(std::shared_ptr<const InstalledApplicationNaming> naming);
    void setPicker(Picker pick);

    // Reads the exclusion rules again; a failure keeps the list and shows its sentence.
    QCoro::Task<> load();
    // Asks the picker for applications and saves one enabled exclusion rule for each one not
    // listed yet, each with the next priority after the highest stored one; then reloads.
    // Saving stops at the first failure, whose sentence is shown after the reload.
    QCoro::Task<> add();
    // Deletes every exclusion rule naming each given application (a failure does not stop the
    // others; the last one's sentence is shown after the reload), then reloads.
    QCoro::Task<> remove(QList<ExcludedApplication> applications);

    // The rules standing behind a listed application.
    QList<QUuid> ruleIDs(const QString& bundleIdentifier) const {
        return m_ruleIDs.value(bundleIdentifier);
    }

    static QString problemText(const std::exception_ptr& error);
    // The priority after `highest`; the largest priority stays the largest rather than wrap.
    static int nextPriority(std::optional<int> highest);
    // What a row's "Remove" removes: the whole selection, in list order, when the row is part of
    // it; otherwise that row's application alone.
    static QList<ExcludedApplication> removalForRow(const QList<ExcludedApplication>& listed,
                                                    const QSet<QString>& selection,
                                                    const QString& rowIdentifier);
    // What the delete key removes: the selected applications in list order.
    static QList<ExcludedApplication> removalForSelection(const QList<ExcludedApplication>& listed,
                                                          const QSet<QString>& selection);

signals:
    void applicationsChanged();
    void problemMessageChanged();

private:
    void setApplications(QList<ExcludedApplication> applications);
    void setProblemMessage(std::optional<QString> message);

    QList<ExcludedApplication> m_applications;
    std::optional<QString> m_problemMessage;
    bool m_isSeeded = false;
    std::shared_ptr<AttributionRuleRepository> m_store;
    std::shared_ptr<const InstalledApplicationNaming> m_naming;
    Picker m_pick;
    QHash<QString, QList<QUuid>> m_ruleIDs;
};

} // namespace marrowby
