#pragma once

#include "billing/RoundingPolicy.h"
#include "clients/model/ClientsModel.h"
#include "domain/ClientReferences.h"

#include <QColor>
#include <QLocale>
#include <QString>
#include <array>
#include <optional>

namespace marrowby {

// A client colour's text as red, green and blue bytes, and a picked colour back as text.
namespace client_color {
struct Components {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const Components&) const = default;
};
// "#1A2B3C" or "1a2b3c": exactly six hexadecimal digits after at most one "#"; nothing else
// is trimmed.
std::optional<Components> parseHex(const QString& text);
// "#RRGGBB" of the colour in sRGB, components clamped to 0…255 and rounded half away from
// zero; the opacity is ignored. Nothing for an invalid colour.
std::optional<QString> hexString(const QColor& color);
// The picker colour of a client: its stored colour, or transparent without one.
QColor pickerColor(const std::optional<ClientColor>& color);
} // namespace client_color

// The name a form's commit stores: the trimmed text when it differs from the stored name;
// `restoresStoredName` when the text is blank, so the field shows the stored name again.
struct NameCommit {
    std::optional<QString> nameToStore;
    bool restoresStoredName = false;
    bool operator==(const NameCommit&) const = default;
};
NameCommit nameCommit(const QString& typed, const QString& storedName);

// The rate field: what it shows when it is not being edited, and what it edits.
namespace rate_field {
// The rate as a currency amount (with a code) or as plain decimal text; nothing for an empty
// or unacceptable text, which then stays visible as typed.
std::optional<QString> formattedRate(const QString& text,
                                     const std::optional<QString>& currencyCode,
                                     const QLocale& locale = QLocale());
// An acceptable rate as its plain decimal text, so the user edits the plain number; any other
// text unchanged.
QString editableText(const QString& text);
// The stored rate's text for the field; empty without a rate.
QString storedText(const std::optional<Decimal>& rate);
} // namespace rate_field

// The rounding pickers: the absence option, then the five policies in this order.
const std::array<RoundingPolicy, 5>& roundingPolicies();
QString roundingOptionLabel(RoundingPolicy policy);
inline const QString kClientRoundingAbsence = QStringLiteral("Not set");
inline const QString kProjectRoundingAbsence = QStringLiteral("Same as client");

// The project form's read-only Client row and its rate placeholder.
QString projectClientName(const ClientsModel& model, const Project& project);
QString projectRatePrompt(const ClientsModel& model, const Project& project,
                          const QLocale& locale = QLocale());

// What the Clients screen shows in place of its list.
enum class ClientsContent { problem, noClients, noResults, list };
ClientsContent clientsContent(const ClientsModel& model);

// The screen's toolbar and texts.
namespace clients_texts {
inline const QString kTitle = QStringLiteral("Clients");
inline const QString kSearchPrompt = QStringLiteral("Search clients");
inline const QString kNewClient = QStringLiteral("New Client");
inline const QString kNewClientHelp = QStringLiteral("Add a client");
inline const QString kNewProject = QStringLiteral("New Project");
inline const QString kShowArchived = QStringLiteral("Show Archived");
inline const QString kShowArchivedHelp = QStringLiteral("Show archived clients and projects");
inline const QString kInspector = QStringLiteral("Inspector");
inline const QString kInspectorHelp = QStringLiteral("Show or hide the selected client or project");
inline const QString kEmptyTitle = QStringLiteral("No clients yet");
inline const QString kEmptyMessage =
    QStringLiteral("Add a client to bill work to. Projects are created under their client.");
inline const QString kNothingSelected = QStringLiteral("Nothing selected");
inline const QString kNothingSelectedMessage =
    QStringLiteral("Choose a client or a project to see its details.");
inline const QString kArchivedNote =
    QStringLiteral("Archived. History is kept in Records and on past exports.");
QString newProjectHelp(bool enabled);
// The no-results view's title for a search text as typed.
QString noResultsTitle(const QString& searchText);
// The spoken label of a row.
QString rowAccessibleName(const ClientNode& node);
} // namespace clients_texts

// A deletion awaiting confirmation.
struct ClientsDeletion {
    enum class Kind { client, project };
    Kind kind = Kind::client;
    QUuid id;
    QString name;
    qsizetype projectCount = 0; // clients only

    // "client-<UUID>" or "project-<UUID>".
    QString identity() const;
    // Delete “Acme”?
    QString title() const;
    QString message() const;
    bool operator==(const ClientsDeletion&) const = default;
};

// A row's delete entry: "Delete…" when nothing refers to it, else disabled with what uses it.
struct DeleteEntry {
    QString text;
    bool isEnabled = false;
    bool operator==(const DeleteEntry&) const = default;
};
ClientReferences nodeReferences(const ClientsModel& model, const ClientsSelection& selection);
QString deletionBlockedText(const ClientReferences& references);
DeleteEntry deleteEntry(const ClientsModel& model, const ClientsSelection& selection);
// The deletion a row's "Delete…" asks to confirm; a client's count includes every project.
ClientsDeletion deletionRequest(const ClientsModel& model, const ClientNode& node);

} // namespace marrowby

namespace marrowby {

// The inspector forms' commits. Each decides whether anything is to be stored and, if so,
// queues one edit on the model that changes only its own field of the latest stored client or
// project. They answer what the form's field should show afterwards where that can change.
namespace client_form {
NameCommit commitName(ClientsModel& model, const QUuid& clientID, const QString& typed);
// Only for a colour the user picked: showing a client never gives it a colour.
void commitColor(ClientsModel& model, const QUuid& clientID, const QColor& picked);
// Nothing is stored for a text with a problem; empty text stores no rate, keeping the rounding.
bool commitRate(ClientsModel& model, const QUuid& clientID, const QString& text);
void commitRounding(ClientsModel& model, const QUuid& clientID,
                    std::optional<RoundingPolicy> rounding);
void commitArchived(ClientsModel& model, const QUuid& clientID, bool archived);
} // namespace client_form

namespace project_form {
NameCommit commitName(ClientsModel& model, const QUuid& projectID, const QString& typed);
bool commitRate(ClientsModel& model, const QUuid& projectID, const QString& text);
void commitBillable(ClientsModel& model, const QUuid& projectID, bool billable);
void commitRounding(ClientsModel& model, const QUuid& projectID,
                    std::optional<RoundingPolicy> rounding);
void commitArchived(ClientsModel& model, const QUuid& projectID, bool archived);
} // namespace project_form

} // namespace marrowby
