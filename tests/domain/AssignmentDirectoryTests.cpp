/*
 * Checks how AssignmentDirectory, built from lists of clients and projects, looks up entries,
 * reports problems and builds picker lists, along with ClientColor's hex parsing. Small helpers
 * turn integers into stable identifiers and turn results into lists of names, so each expectation
 * compares plain QStringLists. The sorting tests run under a fixture that sets the default locale
 * to US English, because picker order comes from localizedStandardCompare and would otherwise
 * depend on the machine's locale.
 */
#include "domain/AssignmentDirectory.h"
#include "domain/ClientColor.h"
#include "domain/LocalizedStandardOrder.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace marrowby;

namespace {

// Pads n to twelve decimal digits in the last group, so uuid(12) is
// 00000000-0000-0000-0000-000000000012. The same n always gives the same identifier, which lets
// projects name their client by number.
QUuid uuid(int n) {
    return QUuid::fromString(
        QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

Client client(int n, const char* name, bool archived = false) {
    return Client{uuid(n), QString::fromUtf8(name), archived, std::nullopt};
}

Project project(int n, int clientN, const char* name, bool archived = false) {
    return Project{uuid(n), uuid(clientN), QString::fromUtf8(name), true, archived};
}

// Accepts any range whose elements have a name member, so it serves both client and project lists.
QStringList names(const auto& values) {
    QStringList result;
    for (const auto& v : values)
        result << v.name;
    return result;
}

// Saves the process-wide default locale before each test and restores it afterwards, so the
// English setting does not leak into later tests.
class AssignmentDirectoryInEnglish : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved = QLocale();
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    }
    void TearDown() override { QLocale::setDefault(m_saved); }
    QLocale m_saved;
};

} // namespace

TEST(ClientColor, ReadsHexWithOrWithoutHashInAnyCaseAndFullWidth) {
    // Each pair holds an input and its expected canonical form: a hash plus six upper-case hex
    // digits, after outer white space is trimmed. A wrong length, a non-hex letter, a doubled
    // hash, empty text and absent text all give no colour.
    const std::pair<std::optional<QString>, std::optional<QString>> cases[] = {
        {QStringLiteral("1a2b3c"), QStringLiteral("#1A2B3C")},
        {QStringLiteral("  #1a2b3c \n"), QStringLiteral("#1A2B3C")},
        {QStringLiteral("#1A2B3C"), QStringLiteral("#1A2B3C")},
        // Full-width digits and letters fold to plain ASCII.
        {QString::fromUtf8("#\uFF11\uFF41\uFF12\uFF22\uFF13\uFF43"), QStringLiteral("#1A2B3C")},
        {QStringLiteral("#1a2b3"), std::nullopt},
        {QStringLiteral("#1a2b3c4"), std::nullopt},
        {QStringLiteral("#1a2b3g"), std::nullopt},
        {QStringLiteral("##1a2b3c"), std::nullopt},
        {QStringLiteral(""), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        const auto color = ClientColor::parse(text);
        // Maps the parsed colour to its hex text, so a failure prints both compared strings along
        // with the input.
        EXPECT_EQ(color ? std::optional(color->hex()) : std::nullopt, expected)
            << text.value_or(QStringLiteral("<absent>")).toStdString();
    }
}

TEST(AssignmentDirectory, LooksUpTheFirstOfDuplicatedIdentifiers) {
    // Both clients share uuid(1). The list keeps both entries, while the map by identifier keeps
    // the first one.
    const AssignmentDirectory directory({client(1, "First"), client(1, "Second")}, {});
    EXPECT_EQ(directory.clients().size(), 2);
    EXPECT_EQ(directory.clientsByID().value(uuid(1)).name, QStringLiteral("First"));
}

TEST(AssignmentDirectory, ProblemReportsTheFirstFailingCheck) {
    const AssignmentDirectory directory(
        {client(1, "Active"), client(2, "Archived", true), client(3, "Other")},
        {project(10, 1, "Active project"), project(11, 2, "Archived project", true),
         project(12, 3, "Other's project"), project(13, 1, "Archived of active", true)});
    struct Case {
        int clientN, projectN;
        std::optional<AssignmentTargetProblem> expected;
    };
    // The cases fix the order of the checks. With both missing, clientMissing wins. (2, 98) has an
    // archived client yet reports projectMissing. (2, 11) has both archived yet reports
    // clientArchived. So client existence comes first, then project existence, then the client's
    // archive, then the project's. (1, 12) fails only on ownership, and (1, 10) passes every
    // check.
    const Case cases[] = {
        {99, 98, AssignmentTargetProblem::clientMissing},
        {2, 98, AssignmentTargetProblem::projectMissing},
        {2, 11, AssignmentTargetProblem::clientArchived},
        {1, 13, AssignmentTargetProblem::projectArchived},
        {1, 12, AssignmentTargetProblem::projectBelongsToAnotherClient},
        {1, 10, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(directory.problem(uuid(c.clientN), uuid(c.projectN)), c.expected)
            << c.clientN << "/" << c.projectN;
}

TEST_F(AssignmentDirectoryInEnglish, PickerOrderComparesNumbersByValueAndTiesByIdentifierText) {
    EXPECT_LT(localizedStandardCompare(QStringLiteral("Client 9"), QStringLiteral("Client 10")), 0);
    EXPECT_EQ(localizedStandardCompare(QStringLiteral("acme"), QStringLiteral("ACME")), 0);

    // The identifier text orders "acme" first although QUuid's own order (variant first)
    // would put "ACME" first.
    Client lower = client(0, "acme");
    lower.id = QUuid::fromString(QStringLiteral("00000000-0000-0000-8000-000000000000"));
    Client upper = client(0, "ACME");
    upper.id = QUuid::fromString(QStringLiteral("00000001-0000-0000-0000-000000000000"));
    // The two acme names compare equal ignoring case, as shown above, so only the identifier text
    // separates them. Client 9 comes before Client 10 because digits compare by value, not as
    // characters.
    const AssignmentDirectory directory(
        {client(5, "Client 10"), upper, client(3, "Client 9"), lower}, {});
    // With no selection only clients that are not archived are offered, and all four here are
    // active.
    const QList<Client> offered = directory.selectableClients(std::nullopt);
    EXPECT_EQ(names(offered),
              (QStringList{QStringLiteral("acme"), QStringLiteral("ACME"),
                           QStringLiteral("Client 9"), QStringLiteral("Client 10")}));
}

TEST_F(AssignmentDirectoryInEnglish,
       SelectableClientsAddTheArchivedSelectionOnceSortedAmongTheOthers) {
    const AssignmentDirectory directory({client(1, "Charlie"), client(2, "Bravo", true),
                                         client(3, "Alpha"), client(4, "Delta", true)},
                                        {});
    // Selecting archived Bravo adds it in its sorted place, while archived Delta, not selected,
    // stays out. An active selection is not added a second time, and an unknown identifier adds
    // nothing.
    EXPECT_EQ(
        names(directory.selectableClients(uuid(2))),
        (QStringList{QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie")}));
    EXPECT_EQ(names(directory.selectableClients(uuid(1))),
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("Charlie")}));
    EXPECT_EQ(names(directory.selectableClients(uuid(99))),
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("Charlie")}));
}

TEST_F(AssignmentDirectoryInEnglish, SelectableProjectsFollowTheClientAndKeepTheSelection) {
    // Project 30 names client 3, which is not in the directory, and it appears in none of the
    // lists below.
    const AssignmentDirectory directory({client(1, "Active"), client(2, "Archived", true)},
                                        {project(10, 1, "Web"), project(11, 1, "App", true),
                                         project(12, 1, "Api"), project(20, 2, "Old", true),
                                         project(21, 2, "Still active"), project(30, 3, "Stray")});
    // Without a selection, client 1 offers only its active projects, so archived App stays out
    // until it is the selection.
    EXPECT_EQ(names(directory.selectableProjects(uuid(1), std::nullopt)),
              (QStringList{QStringLiteral("Api"), QStringLiteral("Web")}));
    EXPECT_EQ(names(directory.selectableProjects(uuid(1), uuid(11))),
              (QStringList{QStringLiteral("Api"), QStringLiteral("App"), QStringLiteral("Web")}));
    // An archived client offers only its selected project, even an archived one.
    EXPECT_EQ(names(directory.selectableProjects(uuid(2), uuid(20))),
              QStringList{QStringLiteral("Old")});
    // An archived client with no selection offers nothing, not even its active project 21.
    EXPECT_TRUE(directory.selectableProjects(uuid(2), std::nullopt).isEmpty());
    // A selected project of another client is not offered.
    EXPECT_EQ(names(directory.selectableProjects(uuid(1), uuid(21))),
              (QStringList{QStringLiteral("Api"), QStringLiteral("Web")}));
}
