/*
 * Holds the directory for the clients screen: clients, projects, their billing, the reference
 * census and the time recorded per client. It turns that data into a filtered, sorted tree and the
 * values the inspector needs. `reload` fetches everything in a fixed order and runs again after
 * every successful create, delete or save, so the screen shows what the stores hold. Edits are
 * queued and applied one at a time by runEdits. Each coroutine holds a QPointer, because the model
 * may be destroyed while a store call is pending.
 */
#include "clients/model/ClientsModel.h"

#include "app/AssignIfChanged.h"
#include "app/DetachedTask.h"
#include "billing/HoursMinutesText.h"
#include "domain/DateInterval.h"
#include "domain/FailureText.h"
#include "domain/LocalizedStandardOrder.h"
#include "review/engine/DayReading.h"
#include "store/BillingRepository.h"
#include "store/ClientDirectoryRepository.h"
#include "store/ClientStoreRefusals.h"
#include "store/ReviewedRecordRepository.h"
#include "store/StoreError.h"

#include <QPointer>
#include <QSet>

namespace marrowby {

namespace {

// Every reviewed item ever stored: the widest span the calendar can name, made once.
const DateInterval& allTimeInterval() {
    static const DateInterval interval{Instant(-63114076800.0), Instant(63113904000.0)};
    return interval;
}

// Rethrowing is the only way to test the dynamic type held in an exception_ptr. The four store
// refusal types count as refusals; any other exception, including one not derived from
// std::exception, does not.
bool isRefusal(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ClientDeletionRefused&) {
        return true;
    } catch (const ProjectOwnershipRefused&) {
        return true;
    } catch (const ArchivedClientRefused&) {
        return true;
    } catch (const UnwritableNameRefused&) {
        return true;
    } catch (...) {
    }
    return false;
}

} // namespace

// Reads and writes share this text, so every failure is worded the same way and falls back to the
// model's fallback text.
QString clientsFailureText(const std::exception_ptr& error) {
    return failureText(error, ClientsModel::kFailureFallback);
}

ClientsModel::ClientsModel(CalendarContext calendar, QObject* parent)
    : QObject(parent), m_calendar(std::move(calendar)) {}

ClientsModel::~ClientsModel() = default;

void ClientsModel::setClients(QList<Client> clients) {
    assignIfChanged(this, m_clients, std::move(clients), &ClientsModel::clientsChanged);
}
void ClientsModel::setProjects(QList<Project> projects) {
    assignIfChanged(this, m_projects, std::move(projects), &ClientsModel::projectsChanged);
}
void ClientsModel::setClientBilling(QHash<QUuid, ClientBillingDefaults> billing) {
    assignIfChanged(this, m_clientBilling, std::move(billing), &ClientsModel::clientBillingChanged);
}
void ClientsModel::setProjectBilling(QHash<QUuid, ProjectBillingOverrides> billing) {
    assignIfChanged(this, m_projectBilling, std::move(billing),
                    &ClientsModel::projectBillingChanged);
}
void ClientsModel::setRecordedSeconds(QHash<QUuid, Decimal> seconds) {
    assignIfChanged(this, m_recordedSeconds, std::move(seconds),
                    &ClientsModel::recordedSecondsChanged);
}
void ClientsModel::setCensus(ClientReferenceCensus census) {
    // The census has no equality for observers: every assignment notifies.
    m_census = std::move(census);
    emit censusChanged();
}
void ClientsModel::setProblemMessage(std::optional<QString> message) {
    assignIfChanged(this, m_problemMessage, std::move(message),
                    &ClientsModel::problemMessageChanged);
}
void ClientsModel::setRefusalNotice(std::optional<QString> notice) {
    assignIfChanged(this, m_refusalNotice, std::move(notice), &ClientsModel::refusalNoticeChanged);
}
void ClientsModel::dismissRefusalNotice() {
    setRefusalNotice(std::nullopt);
}
void ClientsModel::setShowsArchived(bool shows) {
    assignIfChanged(this, m_showsArchived, shows, &ClientsModel::showsArchivedChanged);
}
void ClientsModel::setSearchText(const QString& text) {
    assignIfChanged(this, m_searchText, text, &ClientsModel::searchTextChanged);
}
void ClientsModel::setSelection(const std::optional<ClientsSelection>& selection) {
    assignIfChanged(this, m_selection, selection, &ClientsModel::selectionChanged);
}
void ClientsModel::requestNameFocus() {
    // The counter only grows, so each request is a change observers can see, even when the name
    // field was already asked to take focus.
    ++m_nameFocusRequest;
    emit nameFocusRequestChanged();
}

void ClientsModel::reportWriteFailure(const std::exception_ptr& error) {
    // Refusals go to the notice that dismissRefusalNotice clears. Every other failure goes to the
    // problem message, which the next fully successful reload clears.
    if (isRefusal(error))
        setRefusalNotice(clientsFailureText(error));
    else
        setProblemMessage(clientsFailureText(error));
}

bool ClientsModel::containsSelection(const ClientsSelection& selection) const {
    if (selection.kind == ClientsSelection::Kind::client)
        return client(selection.id).has_value();
    // Any selection that is not a client is looked up among the projects.
    return project(selection.id).has_value();
}

QCoro::Task<> ClientsModel::reload() {
    // The pointer becomes null if the model is destroyed during an await; each await is followed
    // by a check before members are touched.
    QPointer<ClientsModel> self(this);
    // The stores are copied so the reload keeps using the ones it started with, without reading
    // the member again after an await.
    const ClientsStores stores = m_stores;
    // Without a directory, only the two lists are emptied. Billing, census, recorded seconds and
    // the problem message keep their values.
    if (!stores.directory) {
        setClients({});
        setProjects({});
        co_return;
    }
    // Each result is published as soon as it arrives. A failure midway leaves the earlier steps
    // applied, the later ones as they were, and sets the problem message.
    try {
        auto clients = co_await stores.directory->fetchClients();
        if (!self)
            co_return;
        setClients(std::move(clients));
        auto projects = co_await stores.directory->fetchProjects();
        if (!self)
            co_return;
        setProjects(std::move(projects));
        if (stores.billing) {
            auto clientBilling = co_await stores.billing->clientBilling();
            if (!self)
                co_return;
            setClientBilling(std::move(clientBilling));
            auto projectBilling = co_await stores.billing->projectBilling();
            if (!self)
                co_return;
            setProjectBilling(std::move(projectBilling));
            auto settings = co_await stores.billing->billingSettings();
            if (!self)
                co_return;
            m_settings = std::move(settings);
        } else {
            // Without a billing store, the billing maps and settings are cleared, so no billing
            // from an earlier store survives.
            setClientBilling({});
            setProjectBilling({});
            m_settings = {};
        }
        auto census = co_await stores.directory->referenceCensus();
        if (!self)
            co_return;
        setCensus(std::move(census));
        // Recorded seconds come last because loadRecordedSeconds reads the clients, projects,
        // billing and settings set just above.
        auto recorded = co_await loadRecordedSeconds(stores);
        if (!self)
            co_return;
        setRecordedSeconds(std::move(recorded));
        // Cleared only after every step succeeded, so a failure reported by an earlier reload
        // stays until a full reload works.
        setProblemMessage(std::nullopt);
        // A selection whose client or project has vanished from the fresh lists is dropped; one
        // that still exists is kept.
        if (m_selection && !containsSelection(*m_selection))
            setSelection(std::nullopt);
    } catch (...) {
        if (self)
            setProblemMessage(clientsFailureText(std::current_exception()));
    }
}

QCoro::Task<QHash<QUuid, Decimal>> ClientsModel::loadRecordedSeconds(ClientsStores stores) {
    QHash<QUuid, Decimal> totals;
    if (!stores.reviewed)
        co_return totals;
    // Everything the reading needs besides the items is taken before the await: the model may
    // be gone by the time the store answers (the screen closed, the app quitting), and nothing
    // of it is touched afterwards.
    DayReadingInputs inputs;
    inputs.clients = m_clients;
    inputs.projects = m_projects;
    inputs.clientBilling = m_clientBilling;
    inputs.projectBilling = m_projectBilling;
    inputs.billingSettings = m_settings;
    inputs.revisions = DayRevisionNeed::comparedDaysOnly; // only the lines are summed
    const CalendarContext calendar = m_calendar;
    QList<ReviewedWorkItem> items = co_await stores.reviewed->reviewedItems(allTimeInterval());
    // With no reviewed items the totals stay empty, so every client reads as having no recorded
    // time.
    if (items.isEmpty())
        co_return totals;
    QSet<QString> seenDays;
    for (const ReviewedWorkItem& item : items) {
        // Each day is added once, in the order of its first item: items on days A, A, B give days
        // A then B.
        if (!seenDays.contains(item.day().id())) {
            seenDays.insert(item.day().id());
            inputs.days << item.day();
        }
    }
    inputs.reviewedItems = std::move(items);
    const DayReadingResult result = dayReading(inputs, calendar);
    for (const ReviewedDayReading& reading : result.readings) {
        for (const ReviewedDayLine& line : reading.lines) {
            // Only reviewed lines with a client count. Billed seconds add up per client across all
            // days: lines of 1800 and 900 seconds give 2700.
            if (!line.isReviewed || !line.clientID)
                continue;
            totals[*line.clientID] = totals.value(*line.clientID) + line.billedSeconds;
        }
    }
    co_return totals;
}

QCoro::Task<> ClientsModel::saveClient(Client client, ClientBillingDefaults billing) {
    const ClientsStores stores = m_stores;
    // The record is written first. If there is no directory, the write fails or the model is gone,
    // the billing is never written.
    if (!stores.directory || !co_await awaitRecordWrite(stores.directory->saveClient(client)))
        co_return;
    std::optional<QCoro::Task<>> billingWrite;
    // The billing write is created here but awaited inside finishSave, which also reloads.
    if (stores.billing)
        billingWrite.emplace(stores.billing->saveClientBilling(billing, client.id));
    co_await finishSave(std::move(billingWrite));
}

QCoro::Task<> ClientsModel::saveProject(Project project, ProjectBillingOverrides overrides) {
    const ClientsStores stores = m_stores;
    if (!stores.directory || !co_await awaitRecordWrite(stores.directory->saveProject(project)))
        co_return;
    std::optional<QCoro::Task<>> billingWrite;
    if (stores.billing)
        billingWrite.emplace(stores.billing->saveProjectBilling(overrides, project.id));
    co_await finishSave(std::move(billingWrite));
}

// Returns true only when the write succeeded and the model still exists, so the caller may go on
// to use members. A failure is reported only while the model lives.
QCoro::Task<bool> ClientsModel::awaitRecordWrite(QCoro::Task<> write) {
    QPointer<ClientsModel> self(this);
    try {
        co_await std::move(write);
    } catch (...) {
        if (self)
            reportWriteFailure(std::current_exception());
        co_return false;
    }
    co_return !self.isNull();
}

QCoro::Task<> ClientsModel::finishSave(std::optional<QCoro::Task<>> billingWrite) {
    QPointer<ClientsModel> self(this);
    std::optional<QString> billingFailure;
    if (billingWrite) {
        try {
            // A billing failure is held rather than reported, so the reload still runs and shows
            // the saved record.
            co_await std::move(*billingWrite);
        } catch (...) {
            billingFailure = clientsFailureText(std::current_exception());
        }
        if (!self)
            co_return;
    }
    // The reload must come before the billing failure is shown: a successful reload clears the
    // problem message and would otherwise hide it.
    co_await reload();
    // The client or project itself was saved: show it, but keep telling that its billing was not.
    if (self && billingFailure)
        setProblemMessage(billingFailure);
}

QCoro::Task<std::optional<QUuid>> ClientsModel::createClient() {
    QPointer<ClientsModel> self(this);
    const ClientsStores stores = m_stores;
    if (!stores.directory)
        co_return std::nullopt;
    // A new client starts under the placeholder name "New Client"; the user renames it in the
    // inspector afterwards.
    const Client client{QUuid::createUuid(), QStringLiteral("New Client"), false, std::nullopt};
    try {
        co_await stores.directory->saveClient(client);
    } catch (...) {
        if (self)
            reportWriteFailure(std::current_exception());
        co_return std::nullopt;
    }
    if (!self)
        co_return std::nullopt;
    // Selecting only after the reload means the new client is already in m_clients, so the
    // selection names an existing row and the inspector finds it.
    co_await reload();
    if (!self)
        co_return std::nullopt;
    setSelection(ClientsSelection::client(client.id));
    co_return client.id;
}

QCoro::Task<std::optional<QUuid>> ClientsModel::createProject(QUuid clientID) {
    QPointer<ClientsModel> self(this);
    const ClientsStores stores = m_stores;
    if (!stores.directory)
        co_return std::nullopt;
    const Project project{QUuid::createUuid(), clientID, QStringLiteral("New Project"), true,
                          false};
    try {
        co_await stores.directory->saveProject(project);
    } catch (...) {
        if (self)
            reportWriteFailure(std::current_exception());
        co_return std::nullopt;
    }
    if (!self)
        co_return std::nullopt;
    co_await reload();
    if (!self)
        co_return std::nullopt;
    // As with clients, the project is selected only after the reload has added it to m_projects.
    setSelection(ClientsSelection::project(project.id));
    co_return project.id;
}

QCoro::Task<> ClientsModel::deleteClient(QUuid clientID) {
    QPointer<ClientsModel> self(this);
    const ClientsStores stores = m_stores;
    if (!stores.directory)
        co_return;
    try {
        co_await stores.directory->deleteClient(clientID);
    } catch (...) {
        if (self)
            reportWriteFailure(std::current_exception());
        co_return;
    }
    // The reload also drops a selection of the deleted row, through containsSelection.
    if (self)
        co_await reload();
}

QCoro::Task<> ClientsModel::deleteProject(QUuid projectID) {
    QPointer<ClientsModel> self(this);
    const ClientsStores stores = m_stores;
    if (!stores.directory)
        co_return;
    try {
        co_await stores.directory->deleteProject(projectID);
    } catch (...) {
        if (self)
            reportWriteFailure(std::current_exception());
        co_return;
    }
    if (self)
        co_await reload();
}

void ClientsModel::editClient(QUuid clientID, ClientEdit edit) {
    // Edits are queued rather than applied at once. Two quick edits of the same client are then
    // applied in order, each to the result of the previous save.
    m_edits.push_back({ClientsSelection::client(clientID), std::move(edit), {}});
    // Only one runEdits runs at a time; edits queued while it runs are picked up by its loop.
    if (!m_isEditing)
        startDetached(runEdits(), "Saving client and project edits");
}

void ClientsModel::editProject(QUuid projectID, ProjectEdit edit) {
    m_edits.push_back({ClientsSelection::project(projectID), {}, std::move(edit)});
    if (!m_isEditing)
        startDetached(runEdits(), "Saving client and project edits");
}

QCoro::Task<> ClientsModel::runEdits() {
    QPointer<ClientsModel> self(this);
    m_isEditing = true;
    // If the model is destroyed, the loop stops and the remaining queued edits are never saved.
    while (self && !m_edits.empty()) {
        QueuedEdit edit = std::move(m_edits.front());
        m_edits.pop_front();
        // Built now, from what the previous save's reload left, so an earlier edit's value
        // is never written back.
        if (edit.subject.kind == ClientsSelection::Kind::client) {
            std::optional<Client> current = client(edit.subject.id);
            // An edit of a client that is no longer in the lists, deleted for example, is dropped.
            if (!current)
                continue;
            ClientBillingDefaults billing = clientBillingDefaults(edit.subject.id);
            // The edit changes the fetched copies in place, and the changed copies are what is
            // saved.
            edit.clientEdit(*current, billing);
            co_await saveClient(*current, billing);
        } else {
            std::optional<Project> current = project(edit.subject.id);
            if (!current)
                continue;
            ProjectBillingOverrides overrides = projectBillingOverrides(edit.subject.id);
            edit.projectEdit(*current, overrides);
            co_await saveProject(*current, overrides);
        }
    }
    // The flag is reset only while the model still exists; a destroyed model has no member to
    // reset.
    if (self)
        m_isEditing = false;
}

// Tree

QString ClientsModel::preparedQuery(const QString& searchText) {
    // Preparing the query once lets every name be matched with a plain lowercase containment test:
    // "  Acme " finds "ACME Corp".
    return searchText.trimmed().toLower();
}

bool ClientsModel::clientPrecedes(const Client& a, const Client& b) {
    // Active clients come before archived ones. Within each group, names compare in localized
    // standard order, with the id breaking ties between equal names.
    if (a.isArchived != b.isArchived)
        return !a.isArchived;
    return localizedStandardLess(a.name, a.id, b.name, b.id);
}

bool ClientsModel::projectPrecedes(const Project& a, const Project& b) {
    return localizedStandardLess(a.name, a.id, b.name, b.id);
}

QList<Client> ClientsModel::visibleClients() const {
    QList<Client> visible;
    for (const Client& client : m_clients)
        if (m_showsArchived || !client.isArchived)
            visible << client;
    // A stable sort keeps the store's order for any pair the comparison treats as equal.
    std::stable_sort(visible.begin(), visible.end(), &ClientsModel::clientPrecedes);
    return visible;
}

QList<Project> ClientsModel::projectsOfClient(const QUuid& clientID) const {
    QList<Project> projects;
    for (const Project& project : m_projects)
        if (project.clientID == clientID)
            projects << project;
    std::stable_sort(projects.begin(), projects.end(), &ClientsModel::projectPrecedes);
    return projects;
}

std::optional<ClientNode> ClientsModel::clientNode(const Client& client,
                                                   const QString& preparedQuery) const {
    QList<ClientNode> projectNodes;
    for (const Project& project : projectsOfClient(client.id)) {
        // Archived projects are left out unless archived items are shown.
        if (!m_showsArchived && project.isArchived)
            continue;
        ClientNode node;
        node.selection = ClientsSelection::project(project.id);
        node.title = project.name;
        node.mark.kind =
            project.isArchived ? ClientNode::Mark::Kind::archived : ClientNode::Mark::Kind::project;
        node.isArchived = project.isArchived;
        projectNodes << node;
    }
    QList<ClientNode> children;
    // A client whose own name matches keeps all its visible projects. Otherwise only matching
    // projects stay, and a client left with none is dropped. Example: the query "web" on client
    // "Acme" with projects "Website" and "Logo" gives Acme with Website only.
    if (preparedQuery.isEmpty() || client.name.toLower().contains(preparedQuery)) {
        children = projectNodes;
    } else {
        for (const ClientNode& node : projectNodes)
            if (node.title.toLower().contains(preparedQuery))
                children << node;
        if (children.isEmpty())
            return std::nullopt;
    }
    ClientNode node;
    node.selection = ClientsSelection::client(client.id);
    node.title = client.name;
    // An archived client shows the archived mark and not its colour.
    if (client.isArchived) {
        node.mark.kind = ClientNode::Mark::Kind::archived;
    } else {
        node.mark.kind = ClientNode::Mark::Kind::client;
        node.mark.color = client.color;
    }
    node.isArchived = client.isArchived;
    // An empty list of projects leaves children at its default value rather than setting an empty
    // list.
    if (!children.isEmpty())
        node.children = children;
    return node;
}

QList<ClientNode> ClientsModel::tree() const {
    const QString query = preparedQuery(m_searchText);
    QList<ClientNode> nodes;
    for (const Client& client : visibleClients())
        if (auto node = clientNode(client, query))
            nodes << *node;
    return nodes;
}

// Inspector state

std::optional<Client> ClientsModel::client(const QUuid& clientID) const {
    for (const Client& client : m_clients)
        if (client.id == clientID)
            return client;
    return std::nullopt;
}

std::optional<Project> ClientsModel::project(const QUuid& projectID) const {
    for (const Project& project : m_projects)
        if (project.id == projectID)
            return project;
    return std::nullopt;
}

std::optional<Client> ClientsModel::selectedClient() const {
    if (!m_selection || m_selection->kind != ClientsSelection::Kind::client)
        return std::nullopt;
    return client(m_selection->id);
}

std::optional<Project> ClientsModel::selectedProject() const {
    if (!m_selection || m_selection->kind != ClientsSelection::Kind::project)
        return std::nullopt;
    return project(m_selection->id);
}

// For a project selection, this is the project's owning client. The result is empty when that
// client is missing or archived, or when the selected project is gone.
std::optional<QUuid> ClientsModel::selectedClientID() const {
    if (!m_selection)
        return std::nullopt;
    std::optional<QUuid> candidate;
    if (m_selection->kind == ClientsSelection::Kind::client) {
        candidate = m_selection->id;
    } else if (auto selected = project(m_selection->id)) {
        candidate = selected->clientID;
    }
    if (!candidate)
        return std::nullopt;
    const std::optional<Client> owner = client(*candidate);
    if (!owner || owner->isArchived)
        return std::nullopt;
    return candidate;
}

QString ClientsModel::summaryLine(const QUuid& clientID) const {
    qsizetype count = 0;
    // Counts the projects under the same archive setting the tree uses, so the count matches the
    // rows shown: one visible project gives "1 project".
    for (const Project& project : projectsOfClient(clientID))
        if (m_showsArchived || !project.isArchived)
            ++count;
    const Decimal seconds = m_recordedSeconds.value(clientID);
    return QStringLiteral("%1 %2 · %3 recorded")
        .arg(count)
        .arg(count == 1 ? QStringLiteral("project") : QStringLiteral("projects"))
        .arg(hoursMinutesText(seconds));
}

ClientBillingDefaults ClientsModel::clientBillingDefaults(const QUuid& clientID) const {
    // A client with no stored entry gets default-constructed billing defaults, and an edit starts
    // from those.
    return m_clientBilling.value(clientID);
}

ProjectBillingOverrides ClientsModel::projectBillingOverrides(const QUuid& projectID) const {
    return m_projectBilling.value(projectID);
}

} // namespace marrowby
