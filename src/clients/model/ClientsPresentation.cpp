/*
 * Helpers for the Clients screen: they convert client colours between hex text and QColor, format
 * rate fields, list the rounding options, choose which content the screen shows, and build the
 * deletion texts from the model's census. The `client_form` and `project_form` functions turn
 * inspector input into queued `editClient`/`editProject` edits. Each edit captures only its one
 * new value and is applied to the model's latest copy when its turn comes. Name and colour commits
 * first compare against the model's current copy and queue nothing when the value is unchanged;
 * the other commits always queue.
 */
#include "clients/model/ClientsPresentation.h"

#include "billing/RateText.h"
#include "export/document/CurrencyText.h"

#include <cmath>

namespace marrowby {

namespace client_color {

// Accepts exactly six hex digits in either case, with one optional leading '#'; each pair of
// digits is one 0–255 component, so "#1a2B3c" gives 26, 43, 60. Any other length or character
// gives nullopt.
std::optional<Components> parseHex(const QString& text) {
    QStringView digits(text);
    if (digits.startsWith(u'#'))
        digits = digits.mid(1);
    if (digits.size() != 6)
        return std::nullopt;
    int values[6];
    for (int i = 0; i < 6; ++i) {
        const char16_t c = digits[i].unicode();
        if (c >= u'0' && c <= u'9')
            values[i] = c - u'0';
        else if (c >= u'A' && c <= u'F')
            values[i] = c - u'A' + 10;
        else if (c >= u'a' && c <= u'f')
            values[i] = c - u'a' + 10;
        else
            return std::nullopt;
    }
    return Components{values[0] * 16 + values[1], values[2] * 16 + values[3],
                      values[4] * 16 + values[5]};
}

// Writes the colour as "#RRGGBB" in upper-case hex, the form `parseHex` reads back; an invalid
// QColor gives nullopt.
std::optional<QString> hexString(const QColor& color) {
    if (!color.isValid())
        return std::nullopt;
    const QColor srgb = color.toRgb();
    // Clamps each floating component to 0–255 before rounding: 0.5 becomes 127.5, which rounds to
    // 128 and is written as "80".
    auto byte = [](float component) {
        if (component <= 0)
            return 0;
        if (component > 1)
            return 255;
        return int(std::round(component * 255.0f)); // halves away from zero
    };
    return QStringLiteral("#%1%2%3")
        .arg(byte(srgb.redF()), 2, 16, QLatin1Char('0'))
        .arg(byte(srgb.greenF()), 2, 16, QLatin1Char('0'))
        .arg(byte(srgb.blueF()), 2, 16, QLatin1Char('0'))
        .toUpper();
}

// A missing colour or unparseable stored hex both fall back to transparent.
QColor pickerColor(const std::optional<ClientColor>& color) {
    if (color) {
        if (auto components = parseHex(color->hex()))
            return QColor(components->red, components->green, components->blue);
    }
    return QColor(Qt::transparent);
}

} // namespace client_color

// An input that is blank after trimming yields no name, with the second field set. Input equal to
// the stored name yields a default commit, so nothing is written. Otherwise the trimmed text is
// the name to store.
NameCommit nameCommit(const QString& typed, const QString& storedName) {
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty())
        return {std::nullopt, true};
    if (trimmed == storedName)
        return {};
    return {trimmed, false};
}

namespace rate_field {

std::optional<QString> formattedRate(const QString& text,
                                     const std::optional<QString>& currencyCode,
                                     const QLocale& locale) {
    // Text that is not a rate gives nullopt; without a currency code the rate is shown as plain
    // text.
    const std::optional<Decimal> rate = optionalHourlyRate(text);
    if (!rate)
        return std::nullopt;
    if (!currencyCode)
        return rate->plainText();
    return currencyText(*rate, *currencyCode, locale);
}

// Text that is not a rate is returned as typed so the user can still correct it.
QString editableText(const QString& text) {
    if (const std::optional<Decimal> rate = optionalHourlyRate(text))
        return rate->plainText();
    return text;
}

// No rate is stored as an empty string.
QString storedText(const std::optional<Decimal>& rate) {
    return rate ? rate->plainText() : QString();
}

} // namespace rate_field

// The order of this array is the order of the rounding options. The function-local static keeps
// the returned reference valid for the whole program.
const std::array<RoundingPolicy, 5>& roundingPolicies() {
    static const std::array<RoundingPolicy, 5> policies{
        RoundingPolicy::exact, RoundingPolicy::nearestSixMinutes,
        RoundingPolicy::upToNextSixMinutes, RoundingPolicy::nearestFifteenMinutes,
        RoundingPolicy::upToNextFifteenMinutes};
    return policies;
}

QString roundingOptionLabel(RoundingPolicy policy) {
    return displayName(policy);
}

// Falls back to a fixed label when the project's client is not among the model's clients.
QString projectClientName(const ClientsModel& model, const Project& project) {
    if (const std::optional<Client> owner = model.client(project.clientID))
        return owner->name;
    return QStringLiteral("Unavailable client");
}

// The project's rate prompt is its client's default rate, formatted with the billing currency when
// one is set. It is empty when the client's defaults carry no rate.
QString projectRatePrompt(const ClientsModel& model, const Project& project,
                          const QLocale& locale) {
    const std::optional<Decimal> rate = model.clientBillingDefaults(project.clientID).hourlyRate;
    if (!rate)
        return {};
    if (const auto& currency = model.settings().currency)
        return currencyText(*rate, currency->code(), locale);
    return rate->plainText();
}

// The checks run in order of precedence. A problem message wins over everything, and no clients
// wins over search. An empty tree counts as "no results" only while the search is non-blank. An
// empty tree with a blank search, such as every client archived and hidden, still yields `list`.
ClientsContent clientsContent(const ClientsModel& model) {
    if (model.problemMessage())
        return ClientsContent::problem;
    if (model.clients().isEmpty())
        return ClientsContent::noClients;
    if (model.tree().isEmpty() && !model.searchText().trimmed().isEmpty())
        return ClientsContent::noResults;
    return ClientsContent::list;
}

namespace clients_texts {

QString newProjectHelp(bool enabled) {
    return enabled ? QStringLiteral("Add a project under the selected client")
                   : QStringLiteral("Select a client first — a project belongs to one");
}

QString noResultsTitle(const QString& searchText) {
    return QStringLiteral("No Results for “%1”").arg(searchText);
}

QString rowAccessibleName(const ClientNode& node) {
    return node.isArchived ? node.title + QStringLiteral(", archived") : node.title;
}

} // namespace clients_texts

// The prefix keeps a client and a project that share a UUID distinct.
QString ClientsDeletion::identity() const {
    return (kind == Kind::client ? QStringLiteral("client-") : QStringLiteral("project-")) +
           id.toString(QUuid::WithoutBraces).toUpper();
}

QString ClientsDeletion::title() const {
    return QStringLiteral("Delete “%1”?").arg(name);
}

QString ClientsDeletion::message() const {
    if (kind == Kind::project)
        return QStringLiteral("Work recorded against it is not affected — nothing references "
                              "this project, so there is none. This cannot be undone.");
    // Chooses the opening sentence by project count: none, exactly one, or the number with a
    // plural.
    QString first;
    if (projectCount == 0)
        first = QStringLiteral("This client has no projects.");
    else if (projectCount == 1)
        first = QStringLiteral("Its 1 project goes with it.");
    else
        first = QStringLiteral("Its %1 projects go with it.").arg(projectCount);
    return first + QStringLiteral(" Work recorded against it is not affected — nothing "
                                  "references this client, so there is none. This cannot be "
                                  "undone.");
}

ClientReferences nodeReferences(const ClientsModel& model, const ClientsSelection& selection) {
    if (selection.kind == ClientsSelection::Kind::client)
        return model.census().client(selection.id);
    return model.census().project(selection.id);
}

QString deletionBlockedText(const ClientReferences& references) {
    QStringList phrases;
    // Skips zero counts, uses the singular phrase for exactly one, and prefixes the count to the
    // plural phrase otherwise.
    auto add = [&](long long count, const QString& one, const QString& many) {
        if (count == 1)
            phrases << one;
        else if (count > 1)
            phrases << QStringLiteral("%1 %2").arg(count).arg(many);
    };
    add(references.rules, QStringLiteral("a rule"), QStringLiteral("rules"));
    add(references.reviewedItems, QStringLiteral("reviewed work"),
        QStringLiteral("reviewed items"));
    add(references.corrections, QStringLiteral("recorded activity"),
        QStringLiteral("recorded activities"));
    add(references.exports, QStringLiteral("an export"), QStringLiteral("exports"));
    // Joins all but the last phrase with commas and adds the last with "and". Rules 2, corrections
    // 1 and exports 1 give "2 rules, recorded activity and an export". The phrases always follow
    // the order rules, reviewed items, corrections, exports.
    QString joined;
    if (phrases.size() <= 1)
        joined = phrases.value(0);
    else
        joined = phrases.mid(0, phrases.size() - 1).join(QStringLiteral(", ")) +
                 QStringLiteral(" and ") + phrases.last();
    return QStringLiteral("Delete… — used by ") + joined;
}

DeleteEntry deleteEntry(const ClientsModel& model, const ClientsSelection& selection) {
    const ClientReferences references = nodeReferences(model, selection);
    // A census entry equal to a default-constructed one means nothing references the node, so
    // deletion is offered and enabled. Otherwise the disabled entry names what uses it.
    if (references == ClientReferences{})
        return {QStringLiteral("Delete…"), true};
    return {deletionBlockedText(references), false};
}

ClientsDeletion deletionRequest(const ClientsModel& model, const ClientNode& node) {
    ClientsDeletion deletion;
    deletion.id = node.selection.id;
    deletion.name = node.title;
    if (node.selection.kind == ClientsSelection::Kind::client) {
        deletion.kind = ClientsDeletion::Kind::client;
        // The count comes from the model's current projects of that client and feeds the
        // confirmation message.
        deletion.projectCount = model.projectsOfClient(node.selection.id).size();
    } else {
        deletion.kind = ClientsDeletion::Kind::project;
    }
    return deletion;
}

} // namespace marrowby

namespace marrowby {

namespace client_form {

// If the client is no longer in the model, nothing is queued and an empty commit is returned. The
// comparison uses the model's current name, not the name the field started with.
NameCommit commitName(ClientsModel& model, const QUuid& clientID, const QString& typed) {
    const std::optional<Client> shown = model.client(clientID);
    if (!shown)
        return {};
    const NameCommit commit = nameCommit(typed, shown->name);
    if (commit.nameToStore)
        model.editClient(clientID,
                         [name = *commit.nameToStore](Client& client, ClientBillingDefaults&) {
                             client.name = name;
                         });
    return commit;
}

void commitColor(ClientsModel& model, const QUuid& clientID, const QColor& picked) {
    const std::optional<Client> shown = model.client(clientID);
    if (!shown)
        return;
    // Compares the picked colour's canonical upper-case hex with the stored hex, so picking the
    // colour already stored queues nothing.
    const std::optional<QString> hex = client_color::hexString(picked);
    const std::optional<QString> stored =
        shown->color ? std::optional<QString>(shown->color->hex()) : std::nullopt;
    if (hex == stored)
        return;
    model.editClient(clientID,
                     [color = ClientColor::parse(hex)](Client& client, ClientBillingDefaults&) {
                         client.color = color;
                     });
}

bool commitRate(ClientsModel& model, const QUuid& clientID, const QString& text) {
    // A rate the field reports a problem with is not queued and the function returns false;
    // otherwise the rate is parsed once, here, and captured in the edit.
    if (hourlyRateProblem(text))
        return false;
    model.editClient(clientID,
                     [rate = optionalHourlyRate(text)](Client&, ClientBillingDefaults& billing) {
                         billing.hourlyRate = rate;
                     });
    return true;
}

void commitRounding(ClientsModel& model, const QUuid& clientID,
                    std::optional<RoundingPolicy> rounding) {
    // Queued even when the rounding is unchanged, since no comparison is made.
    model.editClient(clientID, [rounding](Client&, ClientBillingDefaults& billing) {
        billing.rounding = rounding;
    });
}

// Queued even when the archived state is unchanged, since no comparison is made.
void commitArchived(ClientsModel& model, const QUuid& clientID, bool archived) {
    model.editClient(clientID, [archived](Client& client, ClientBillingDefaults&) {
        client.isArchived = archived;
    });
}

} // namespace client_form

namespace project_form {

// Mirrors the client name commit: a project missing from the model queues nothing, and an
// unchanged or blank name queues nothing.
NameCommit commitName(ClientsModel& model, const QUuid& projectID, const QString& typed) {
    const std::optional<Project> shown = model.project(projectID);
    if (!shown)
        return {};
    const NameCommit commit = nameCommit(typed, shown->name);
    if (commit.nameToStore)
        model.editProject(projectID,
                          [name = *commit.nameToStore](Project& project, ProjectBillingOverrides&) {
                              project.name = name;
                          });
    return commit;
}

// As for clients, a rejected rate returns false and queues nothing; an accepted one writes only
// the project's rate override.
bool commitRate(ClientsModel& model, const QUuid& projectID, const QString& text) {
    if (hourlyRateProblem(text))
        return false;
    model.editProject(
        projectID, [rate = optionalHourlyRate(text)](Project&, ProjectBillingOverrides& overrides) {
            overrides.hourlyRate = rate;
        });
    return true;
}

// Always queued; only the project's default billable flag is changed when the edit runs.
void commitBillable(ClientsModel& model, const QUuid& projectID, bool billable) {
    model.editProject(projectID, [billable](Project& project, ProjectBillingOverrides&) {
        project.defaultBillable = billable;
    });
}

void commitRounding(ClientsModel& model, const QUuid& projectID,
                    std::optional<RoundingPolicy> rounding) {
    model.editProject(projectID, [rounding](Project&, ProjectBillingOverrides& overrides) {
        overrides.rounding = rounding;
    });
}

// Always queued and applied to the project's latest copy.
void commitArchived(ClientsModel& model, const QUuid& projectID, bool archived) {
    model.editProject(projectID, [archived](Project& project, ProjectBillingOverrides&) {
        project.isArchived = archived;
    });
}

} // namespace project_form

} // namespace marrowby
