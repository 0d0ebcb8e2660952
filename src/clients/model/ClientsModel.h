#pragma once

#include "billing/BillingSettings.h"
#include "billing/ClientBillingDefaults.h"
#include "billing/ProjectBillingOverrides.h"
#include "domain/Client.h"
#include "domain/Decimal.h"
#include "domain/LocalDay.h"
#include "domain/Project.h"
#include "store/ClientReferenceCensus.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QUuid>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace marrowby {

class BillingRepository;
class ClientDirectoryRepository;
class ReviewedRecordRepository;

// The selected client or project of the Clients screen; also the identity of a list row.
struct ClientsSelection {
    enum class Kind { client, project };
    Kind kind = Kind::client;
    QUuid id;

    static ClientsSelection client(const QUuid& id) { return {Kind::client, id}; }
    static ClientsSelection project(const QUuid& id) { return {Kind::project, id}; }
    bool operator==(const ClientsSelection&) const = default;
};

inline size_t qHash(const ClientsSelection& selection, size_t seed = 0) {
    return qHashMulti(seed, int(selection.kind), selection.id);
}

// One row of the clients tree: a client with its project rows, or a project.
struct ClientNode {
    struct Mark {
        enum class Kind { archived, client, project };
        Kind kind = Kind::project;
        std::optional<ClientColor> color; // only for `client`
        bool operator==(const Mark&) const = default;
    };

    ClientsSelection selection;
    QString title;
    Mark mark;
    bool isArchived = false;
    std::optional<QList<ClientNode>> children; // never an empty list

    bool operator==(const ClientNode&) const = default;
};

// The stores the model reads and writes. In the application all three are the review store.
struct ClientsStores {
    std::shared_ptr<ClientDirectoryRepository> directory;
    std::shared_ptr<ReviewedRecordRepository> reviewed;
    std::shared_ptr<BillingRepository> billing; // optional
};

// The Clients screen's model: every client and project with their billing, the census that
// guards deletion and each client's recorded time, the selection, search and archived toggle,
// and every write of the screen. Writes go to the store and are followed by a reload; nothing
// is changed in the model's own lists first.
//
// Inspector edits go through `editClient`/`editProject`: they run one at a time, and each
// applies its one change to the model's latest copy of the client or project when its turn
// comes, so quick successive edits never write back a value an earlier edit changed.
class ClientsModel : public QObject {
    Q_OBJECT
public:
    static inline const QString kFailureFallback =
        QStringLiteral("Clients and projects could not be read from the local store.");

    explicit ClientsModel(CalendarContext calendar, QObject* parent = nullptr);
    ~ClientsModel() override;

    // Observed state.
    const QList<Client>& clients() const { return m_clients; }
    const QList<Project>& projects() const { return m_projects; }
    const QHash<QUuid, ClientBillingDefaults>& clientBilling() const { return m_clientBilling; }
    const QHash<QUuid, ProjectBillingOverrides>& projectBilling() const { return m_projectBilling; }
    const QHash<QUuid, Decimal>& recordedSeconds() const { return m_recordedSeconds; }
    const ClientReferenceCensus& census() const { return m_census; }
    // A failed read or write that leaves the screen without trustworthy data: the screen shows
    // the recovery view with it. Cleared by a successful reload.
    const std::optional<QString>& problemMessage() const { return m_problemMessage; }
    // A write the store refused (a deletion of something still in use, a project under an
    // archived client): shown as a notice over the list until dismissed.
    const std::optional<QString>& refusalNotice() const { return m_refusalNotice; }
    void dismissRefusalNotice();
    bool showsArchived() const { return m_showsArchived; }
    void setShowsArchived(bool shows);
    const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    const std::optional<ClientsSelection>& selection() const { return m_selection; }
    void setSelection(const std::optional<ClientsSelection>& selection);
    qint64 nameFocusRequest() const { return m_nameFocusRequest; }
    void requestNameFocus();

    // Not observed.
    void setStores(ClientsStores stores) { m_stores = std::move(stores); }
    bool hasStore() const { return bool(m_stores.directory); }
    const BillingSettings& settings() const { return m_settings; }
    const CalendarContext& calendarContext() const { return m_calendar; }

    // Reads everything again. Never throws: failures end in problemMessage.
    QCoro::Task<> reload();
    QCoro::Task<> saveClient(Client client, ClientBillingDefaults billing);
    QCoro::Task<> saveProject(Project project, ProjectBillingOverrides overrides);
    QCoro::Task<std::optional<QUuid>> createClient();
    QCoro::Task<std::optional<QUuid>> createProject(QUuid clientID);
    QCoro::Task<> deleteClient(QUuid clientID);
    QCoro::Task<> deleteProject(QUuid projectID);

    // Queued inspector edits (see the class comment). An edit whose client or project is gone
    // when its turn comes does nothing.
    using ClientEdit = std::function<void(Client&, ClientBillingDefaults&)>;
    using ProjectEdit = std::function<void(Project&, ProjectBillingOverrides&)>;
    void editClient(QUuid clientID, ClientEdit edit);
    void editProject(QUuid projectID, ProjectEdit edit);
    // Resolves once every queued edit has been saved (tests, and the screen going away).
    bool hasQueuedEdits() const { return !m_edits.empty() || m_isEditing; }

    // The tree and its order.
    QList<ClientNode> tree() const;
    QList<Client> visibleClients() const;
    std::optional<ClientNode> clientNode(const Client& client, const QString& preparedQuery) const;
    QList<Project> projectsOfClient(const QUuid& clientID) const;
    static bool clientPrecedes(const Client& a, const Client& b);
    static bool projectPrecedes(const Project& a, const Project& b);
    // The search text trimmed and lower-cased, as the tree matches it.
    static QString preparedQuery(const QString& searchText);

    // The inspector's state.
    std::optional<Client> selectedClient() const;
    std::optional<Project> selectedProject() const;
    std::optional<QUuid> selectedClientID() const;
    QString summaryLine(const QUuid& clientID) const;
    ClientBillingDefaults clientBillingDefaults(const QUuid& clientID) const;
    ProjectBillingOverrides projectBillingOverrides(const QUuid& projectID) const;
    std::optional<Client> client(const QUuid& clientID) const;
    std::optional<Project> project(const QUuid& projectID) const;

signals:
    void clientsChanged();
    void projectsChanged();
    void clientBillingChanged();
    void projectBillingChanged();
    void recordedSecondsChanged();
    void censusChanged();
    void problemMessageChanged();
    void refusalNoticeChanged();
    void showsArchivedChanged();
    void searchTextChanged();
    void selectionChanged();
    void nameFocusRequestChanged();

private:
    struct QueuedEdit {
        ClientsSelection subject;
        ClientEdit clientEdit;
        ProjectEdit projectEdit;
    };

    void setClients(QList<Client> clients);
    void setProjects(QList<Project> projects);
    void setClientBilling(QHash<QUuid, ClientBillingDefaults> billing);
    void setProjectBilling(QHash<QUuid, ProjectBillingOverrides> billing);
    void setRecordedSeconds(QHash<QUuid, Decimal> seconds);
    void setCensus(ClientReferenceCensus census);
    void setProblemMessage(std::optional<QString> message);
    void setRefusalNotice(std::optional<QString> notice);
    // Puts a write's failure where the screen shows it: a refusal as a notice, anything else
    // as the problem of the screen.
    void reportWriteFailure(const std::exception_ptr& error);
    // Awaits the write of a client or project; a failure is reported. True when it was saved
    // and the model is still there.
    QCoro::Task<bool> awaitRecordWrite(QCoro::Task<> write);
    // After a saved client or project: awaits its billing write (when there is a billing store),
    // reloads, and keeps a billing failure on screen.
    QCoro::Task<> finishSave(std::optional<QCoro::Task<>> billingWrite);
    bool containsSelection(const ClientsSelection& selection) const;
    // Each client's reviewed time; reads nothing of the model once the store has answered.
    QCoro::Task<QHash<QUuid, Decimal>> loadRecordedSeconds(ClientsStores stores);
    QCoro::Task<> runEdits();

    CalendarContext m_calendar;
    ClientsStores m_stores;
    QList<Client> m_clients;
    QList<Project> m_projects;
    QHash<QUuid, ClientBillingDefaults> m_clientBilling;
    QHash<QUuid, ProjectBillingOverrides> m_projectBilling;
    QHash<QUuid, Decimal> m_recordedSeconds;
    ClientReferenceCensus m_census;
    std::optional<QString> m_problemMessage;
    std::optional<QString> m_refusalNotice;
    bool m_showsArchived = false;
    QString m_searchText;
    std::optional<ClientsSelection> m_selection;
    qint64 m_nameFocusRequest = 0;
    BillingSettings m_settings;
    std::deque<QueuedEdit> m_edits;
    bool m_isEditing = false;
};

// What any failure of this model reads as: the error's own sentence, else the fixed one.
QString clientsFailureText(const std::exception_ptr& error);

} // namespace marrowby
