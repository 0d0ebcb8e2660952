/*
 * Covers the first-run onboarding model and launch-at-login registration. The onboarding tests
 * take OnboardingModel through its pages, the checks on the first-client form, and its save into
 * the review store that ReviewStoreTest provides. The launch-at-login tests write XDG autostart
 * entries into temporary config folders. They check how Exec quotes the program path, how entries
 * written by another copy or edited by hand are handled, and, when gio or desktop-file-validate is
 * installed, that those tools accept the entry.
 */
#include "onboarding/model/OnboardingModel.h"
#include "settings/model/LaunchAtLogin.h"
#include "store/PersistentReviewStore.h"
#include "support/AwaitTask.h"
#include "support/ReviewStoreTesting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace marrowby {
namespace {

using test::awaitTask;
using Step = OnboardingModel::Step;

// fill sets all three form fields at once. toFirstClient calls advance until the firstClient step
// is reached, so it depends on advance getting there from the current step.
class OnboardingModelTest : public test::ReviewStoreTest {
protected:
    OnboardingModel model;

    void fill(const QString& client, const QString& project, const QString& rate) {
        model.setClientName(client);
        model.setProjectName(project);
        model.setRateText(rate);
    }
    void toFirstClient() {
        while (model.step() != Step::firstClient)
            model.advance();
    }
};

// goBack on the first page stays on value. advance then moves through privacy, accessibility,
// firstClient and ready, and stops at ready.
TEST_F(OnboardingModelTest, StepsMoveOnePageAtATimeAndClearTheProblem) {
    model.goBack();
    EXPECT_EQ(model.step(), Step::value);
    for (Step expected : {Step::privacy, Step::accessibility, Step::firstClient, Step::ready}) {
        model.advance();
        EXPECT_EQ(model.step(), expected);
    }
    model.advance();
    EXPECT_EQ(model.step(), Step::ready);
    model.goBack();
    EXPECT_EQ(model.step(), Step::firstClient);
}

// Each row fills the form and asks for the intent, and the refusal is checked only where the row
// gives one. A blank form, where whitespace counts as blank, does not write. A missing client is
// reported before a missing project, even when a rate is given. A rate that is not a number blocks
// the write, while an empty rate still writes.
TEST_F(OnboardingModelTest, FirstClientIntentsAndTheirRefusals) {
    struct Case {
        const char* client;
        const char* project;
        const char* rate;
        std::optional<QString> refusal;
        bool writes;
    };
    const Case cases[] = {
        {"", " \n", " ", std::nullopt, false},
        {"", "", "150", QStringLiteral("Enter a client name to continue."), false},
        {"", "Site", "", QStringLiteral("Enter a client name to continue."), false},
        {"Acme", "", "abc", QStringLiteral("Enter a project name to continue."), false},
        {"Acme", "Site", "abc", std::nullopt, false}, // the rate check's own sentence below
        {"Acme", "Site", "", std::nullopt, true},
    };
    for (const Case& c : cases) {
        fill(QString::fromUtf8(c.client), QString::fromUtf8(c.project), QString::fromUtf8(c.rate));
        const auto intent = model.firstClientIntent();
        if (c.refusal) {
            EXPECT_EQ(model.refusal(), c.refusal) << c.client << "/" << c.project << "/" << c.rate;
        }
        EXPECT_EQ(std::holds_alternative<OnboardingModel::Write>(intent), c.writes) << c.client;
    }
    // The sentence for a bad rate only has to be present and not empty.
    fill(QStringLiteral("Acme"), QStringLiteral("Site"), QStringLiteral("abc"));
    ASSERT_TRUE(model.refusal());
    EXPECT_FALSE(model.refusal()->isEmpty());

    // Spaces and newlines around the names are trimmed. The new project is billable by default,
    // and "87.50" becomes the decimal hourly rate with no rounding set.
    fill(QStringLiteral("  Acme Corp\n"), QStringLiteral(" Website "), QStringLiteral("87.50"));
    const auto write = std::get<OnboardingModel::Write>(model.firstClientIntent());
    EXPECT_EQ(write.context.client.name, QStringLiteral("Acme Corp"));
    EXPECT_EQ(write.context.project.name, QStringLiteral("Website"));
    EXPECT_TRUE(write.context.project.defaultBillable);
    EXPECT_EQ(write.context.clientBilling->hourlyRate, Decimal::fromPlainText(u"87.50"));
    EXPECT_FALSE(write.context.clientBilling->rounding);
}

// A save moves the model to ready. Saving again with the same field values only advances and adds
// no client, while a changed project name makes the next save create a second client.
TEST_F(OnboardingModelTest, SavingWritesOnceAndGoingBackDoesNotCreateItTwice) {
    toFirstClient();
    fill(QStringLiteral("Acme"), QStringLiteral("Site"), QStringLiteral("95"));
    awaitTask(model.saveFirstClient(store.get()));
    EXPECT_EQ(model.step(), Step::ready);
    EXPECT_FALSE(model.isSaving());
    model.goBack();
    awaitTask(model.saveFirstClient(store.get()));
    EXPECT_EQ(model.step(), Step::ready);
    EXPECT_EQ(awaitTask(store->fetchClients()).size(), 1) << "an unchanged form only advances";

    // A changed form is a new first client.
    model.goBack();
    model.setProjectName(QStringLiteral("Shop"));
    awaitTask(model.saveFirstClient(store.get()));
    EXPECT_EQ(awaitTask(store->fetchClients()).size(), 2);
}

// A filled form with no store reports writeProblem and stays on firstClient. A blank form skips
// the write and advances even without a store.
TEST_F(OnboardingModelTest, BlankFormSkipsAndMissingStoreExplains) {
    toFirstClient();
    fill(QStringLiteral("Acme"), QStringLiteral("Site"), QString());
    awaitTask(model.saveFirstClient(nullptr));
    EXPECT_EQ(model.writeProblem(), "The local store is unavailable, so nothing was saved. You "
                                    "can add clients from the main window.");
    EXPECT_EQ(model.step(), Step::firstClient);
    fill(QString(), QString(), QString());
    awaitTask(model.saveFirstClient(nullptr));
    EXPECT_EQ(model.step(), Step::ready);
}

// Before a currency is loaded the unit has no code. After a German locale's currency is seeded and
// loaded, "EUR" comes before it.
TEST_F(OnboardingModelTest, CurrencyGivesTheRateUnit) {
    EXPECT_EQ(model.rateUnitText(), QStringLiteral("/ hour"));
    awaitTask(store->seedBillingCurrency(QLocale(QLocale::German, QLocale::Germany)));
    awaitTask(model.loadCurrency(store.get()));
    EXPECT_EQ(model.rateUnitText(), QStringLiteral("EUR / hour"));
}

// The program path contains a double quote, $, backticks, a backslash and %. In Exec each quote,
// $, backtick and backslash is escaped and % is doubled. The whole line is then escaped again as a
// desktop-entry string value, which is why the raw text shows doubled backslashes.
TEST(LaunchAtLoginTest, AutostartEntryRoundTripsQuotedPathsAndRespectsForeignFiles) {
    QTemporaryDir config;
    const QString autostart = QDir(config.path()).filePath(QStringLiteral("autostart"));
    const QString binary = QStringLiteral("/opt/My \"Apps\"/$HOME`x`\\bin/100% marrowby");
    auto registration = std::make_shared<XdgAutostartLaunchAtLogin>(autostart, binary);
    // Before anything is written, the status is notRegistered.
    EXPECT_EQ(registration->status(), XdgAutostartLaunchAtLogin::Status::notRegistered);

    LaunchAtLogin model(registration);
    EXPECT_FALSE(model.isEnabled());
    model.setEnabled(true);
    EXPECT_TRUE(model.isEnabled());
    EXPECT_FALSE(model.problemMessage());
    QFile entry(registration->entryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    entry.close();
    // A "%" in the path puts the fixed shell launcher in front (see the gio test below).
    EXPECT_TRUE(text.contains(QString::fromUtf8(
        R"(Exec=/bin/sh -c "exec \\"\\$0\\"" "/opt/My \\"Apps\\"/\\$HOME\\`x\\`\\\\bin/100%% marrowby")")))
        << qPrintable(text);
    EXPECT_EQ(registration->status(), XdgAutostartLaunchAtLogin::Status::enabled);

    model.setEnabled(false);
    EXPECT_FALSE(model.isEnabled());
    // Disabling removes the entry file.
    EXPECT_FALSE(QFile::exists(registration->entryPath()));

    // An entry by our name that runs something else is reported, not overwritten.
    QDir().mkpath(autostart);
    // This file has the entry's name but runs /usr/bin/other. Enabling must report problemMessage
    // and leave the file unchanged byte for byte.
    QFile foreign(registration->entryPath());
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("[Desktop Entry]\nType=Application\nExec=/usr/bin/other\n");
    foreign.close();
    model.setEnabled(true);
    EXPECT_FALSE(model.isEnabled());
    EXPECT_EQ(model.problemMessage(),
              QStringLiteral("Marrowby could not change this. You can add it in your desktop's "
                             "autostart settings."));
    ASSERT_TRUE(foreign.open(QIODevice::ReadOnly));
    EXPECT_EQ(foreign.readAll(),
              QByteArray("[Desktop Entry]\nType=Application\nExec=/usr/bin/other\n"));

    // With an empty program path the status is notFound, even though the folder still holds an
    // entry under the name.
    XdgAutostartLaunchAtLogin unknown(autostart, QString());
    EXPECT_EQ(unknown.status(), XdgAutostartLaunchAtLogin::Status::notFound);
}

// Skipped unless gio is on PATH. For each folder name, a shell script named marrowby is written
// there, registered and started with gio launch. The file it writes must hold exactly the binary
// path, and no "pwned" file may appear, which shows no part of the path ran as a command.
TEST(LaunchAtLoginTest, TheWrittenEntryStartsTheBinaryThroughGio) {
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty())
        GTEST_SKIP() << "gio (libglib2.0-bin) is not installed";
    // Folder names a shell would act on, were the path ever read as a command.
    const QString folders[] = {
        QStringLiteral("plain folder"),
        QStringLiteral("100% done"),
        QStringLiteral("50%% \"q\" $(touch pwned) `touch pwned`; 'x' \\ %U"),
    };
    for (const QString& folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        QTemporaryDir root;
        const QDir bin(QDir(root.path()).filePath(folder));
        ASSERT_TRUE(QDir().mkpath(bin.path()));
        // The stand-in binary writes the path it was started by beside itself, under another
        // name first: the file appears only once it holds the whole path.
        const QString binary = bin.filePath(QStringLiteral("marrowby"));
        QFile script(binary);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nd=$(dirname \"$0\")\n"
                     "printf '%s' \"$0\" > \"$d/writing\" && mv \"$d/writing\" \"$d/started\"\n");
        script.close();
        // Only the owner may read, write and run the script; the execute bit is what lets the
        // entry start it.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        XdgAutostartLaunchAtLogin registration(QDir(root.path()).filePath("autostart"), binary);
        registration.setEnabled(true);
        EXPECT_EQ(registration.status(), XdgAutostartLaunchAtLogin::Status::enabled);

        QProcess launch;
        // The working directory is root, so a relative "touch pwned" would create root/pwned,
        // which is checked below next to bin/pwned.
        launch.setWorkingDirectory(root.path());
        launch.start(gio, {QStringLiteral("launch"), registration.entryPath()});
        ASSERT_TRUE(launch.waitForFinished(10000));
        EXPECT_EQ(launch.exitCode(), 0) << launch.readAllStandardError().toStdString();
        QFile started(bin.filePath(QStringLiteral("started")));
        // The script may still be running when gio returns, so the file is polled up to 100 times
        // at 50 ms each, five seconds in all.
        for (int wait = 0; wait < 100 && !started.exists(); ++wait)
            QThread::msleep(50);
        ASSERT_TRUE(started.open(QIODevice::ReadOnly)) << "gio did not start the binary";
        EXPECT_EQ(QString::fromUtf8(started.readAll()), binary);
        EXPECT_FALSE(QFile::exists(QDir(root.path()).filePath("pwned")));
        EXPECT_FALSE(QFile::exists(bin.filePath("pwned")));
    }
}

// desktopExecArguments splits an Exec line by the desktop-entry rules. Double quotes group words,
// and inside quotes a backslash escapes ", $, ` and \. %% becomes %, field codes such as %U are
// kept as written, and an unterminated quote or an empty line gives nullopt.
TEST(LaunchAtLoginTest, ExecArgumentsFollowTheDesktopEntryQuoting) {
    const std::pair<const char*, std::optional<QStringList>> cases[] = {
        {R"(/usr/bin/marrowby)", QStringList{"/usr/bin/marrowby"}},
        {R"("/a b/x" --flag  %U)", QStringList{"/a b/x", "--flag", "%U"}},
        {R"("/a \"b\" \$c \`d\` \\e 5%%" 6%%)", QStringList{R"(/a "b" $c `d` \e 5%)", "6%"}},
        {R"("unterminated)", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [exec, arguments] : cases)
        EXPECT_EQ(desktopExecArguments(QString::fromUtf8(exec)), arguments) << exec;
    // Only our own launcher form gives the path behind it; any other shell line is its shell.
    EXPECT_EQ(desktopExecProgram(R"(/bin/sh -c "exec \"\$0\"" "/p/100%% x")"), "/p/100% x");
    EXPECT_EQ(desktopExecProgram(R"(/bin/sh -c "rm -rf \"\$0\"" "/p/100%% x")"), "/bin/sh");
}

// A program counts as built when a folder above it holds CMakeCache.txt, however deep the program
// sits below it: build/marrowby, build/bin and build/stage/bin all give build. prefix/bin, a bare
// name and an empty path give nullopt.
TEST(LaunchAtLoginTest, ABuildFolderIsTheNearestFolderAboveTheProgramWithACMakeCache) {
    QTemporaryDir root;
    const QDir top(root.path());
    // touch creates the parent folders and an empty file, and returns whether the file could be
    // opened.
    const auto touch = [&top](const QString& relative) {
        QDir().mkpath(QFileInfo(top.filePath(relative)).path());
        QFile file(top.filePath(relative));
        return file.open(QIODevice::WriteOnly);
    };
    ASSERT_TRUE(touch("build/CMakeCache.txt") && touch("build/marrowby") &&
                touch("build/bin/marrowby") && touch("build/stage/bin/marrowby") &&
                touch("prefix/bin/marrowby"));
    const std::pair<QString, std::optional<QString>> cases[] = {
        {top.filePath("build/marrowby"), top.filePath("build")},
        // An output folder of its own, or an installation staged inside the build.
        {top.filePath("build/bin/marrowby"), top.filePath("build")},
        {top.filePath("build/stage/bin/marrowby"), top.filePath("build")},
        {top.filePath("prefix/bin/marrowby"), std::nullopt},
        {QStringLiteral("marrowby"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& [program, folder] : cases)
        EXPECT_EQ(buildFolderOfProgram(program), folder) << program.toStdString();
}

// Only a program below a folder that holds CMakeCache.txt gets a buildFolderNote, and the note
// names that folder. The path under prefix gets none.
TEST(LaunchAtLoginTest, OnlyACopyInABuildFolderCarriesTheNote) {
    QTemporaryDir root;
    const QDir top(root.path());
    QDir().mkpath(top.filePath("build"));
    QDir().mkpath(top.filePath("prefix/bin"));
    QFile cache(top.filePath("build/CMakeCache.txt"));
    ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
    const QString autostart = top.filePath("autostart");

    LaunchAtLogin fromBuild(
        std::make_shared<XdgAutostartLaunchAtLogin>(autostart, top.filePath("build/marrowby")));
    EXPECT_EQ(fromBuild.buildFolderNote(),
              QStringLiteral("This copy of Marrowby runs from its build folder, %1. Launched at "
                             "login, it starts from there, and no longer starts once that folder "
                             "is moved or deleted.")
                  .arg(top.filePath("build")));
    // The note tells; it does not stop the user.
    fromBuild.setEnabled(true);
    EXPECT_TRUE(fromBuild.isEnabled());

    LaunchAtLogin installed(std::make_shared<XdgAutostartLaunchAtLogin>(
        autostart, top.filePath("prefix/bin/marrowby")));
    EXPECT_FALSE(installed.buildFolderNote());
}

// Two registrations share one autostart folder. An unedited entry that runs the other program
// reads as otherCopy. The installed model shows off, and disabling it leaves the build copy's
// entry in place. Enabling rewrites the entry to exactly entryText of the installed path, after
// which the build copy sees otherCopy.
TEST(LaunchAtLoginTest, AnEntryAnotherCopyWroteIsTakenOverButAnEditedOneIsNot) {
    QTemporaryDir config;
    const QString autostart = QDir(config.path()).filePath(QStringLiteral("autostart"));
    auto build = std::make_shared<XdgAutostartLaunchAtLogin>(
        autostart, QStringLiteral("/home/dev/marrowby/build/marrowby"));
    auto installed =
        std::make_shared<XdgAutostartLaunchAtLogin>(autostart, QStringLiteral("/usr/bin/marrowby"));
    build->setEnabled(true);
    EXPECT_EQ(installed->status(), XdgAutostartLaunchAtLogin::Status::otherCopy);

    // The installed copy shows off while another copy is registered; turning it off leaves
    // the other copy's entry alone, turning it on puts its own path in.
    LaunchAtLogin model(installed);
    EXPECT_FALSE(model.isEnabled());
    model.setEnabled(false);
    EXPECT_EQ(build->status(), XdgAutostartLaunchAtLogin::Status::enabled);
    model.setEnabled(true);
    EXPECT_TRUE(model.isEnabled());
    EXPECT_FALSE(model.problemMessage());
    EXPECT_EQ(build->status(), XdgAutostartLaunchAtLogin::Status::otherCopy);
    QFile entry(installed->entryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(entry.readAll()),
              XdgAutostartLaunchAtLogin::entryText(QStringLiteral("/usr/bin/marrowby")));
    entry.close();

    // Once someone has changed the entry it is theirs, whatever program it runs.
    ASSERT_TRUE(entry.open(QIODevice::Append));
    entry.write("X-Comment=started at login\n");
    entry.close();
    // Any change beyond entryText's output, here an appended key, makes the entry foreign to the
    // build copy, so its enable fails with a problem message.
    EXPECT_EQ(build->status(), XdgAutostartLaunchAtLogin::Status::foreign);
    LaunchAtLogin fromBuild(build);
    fromBuild.setEnabled(true);
    EXPECT_FALSE(fromBuild.isEnabled());
    EXPECT_TRUE(fromBuild.problemMessage());
}

// Skipped unless desktop-file-validate is installed. Both a plain path and one that needs quoting
// in Exec must give exit code 0 and print nothing on standard output.
TEST(LaunchAtLoginTest, TheWrittenEntryPassesTheDesktopEntryValidator) {
    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        GTEST_SKIP() << "desktop-file-validate (desktop-file-utils) is not installed";
    for (const QString& program : {QStringLiteral("/usr/bin/marrowby"),
                                   QStringLiteral("/opt/My \"Apps\"/100% $x/marrowby")}) {
        SCOPED_TRACE(program.toStdString());
        QTemporaryDir config;
        // Here the config folder itself serves as the autostart folder.
        XdgAutostartLaunchAtLogin registration(config.path(), program);
        registration.setEnabled(true);
        QProcess validate;
        validate.start(validator, {registration.entryPath()});
        ASSERT_TRUE(validate.waitForFinished(30000));
        EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
        EXPECT_EQ(validate.readAllStandardOutput(), QByteArray());
    }
}

// Appending Hidden=true turns the status to disabled, so the registration counts as off.
TEST(LaunchAtLoginTest, HiddenOrDisabledEntriesCountAsOff) {
    QTemporaryDir config;
    XdgAutostartLaunchAtLogin registration(config.path(), QStringLiteral("/usr/bin/marrowby"));
    registration.setEnabled(true);
    EXPECT_TRUE(registration.isEnabled());
    QFile entry(registration.entryPath());
    ASSERT_TRUE(entry.open(QIODevice::Append));
    entry.write("Hidden=true\n");
    entry.close();
    EXPECT_EQ(registration.status(), XdgAutostartLaunchAtLogin::Status::disabled);
    registration.setEnabled(false); // not enabled: nothing to do, the entry stays
    EXPECT_TRUE(QFile::exists(registration.entryPath()));
}

} // namespace
} // namespace marrowby
