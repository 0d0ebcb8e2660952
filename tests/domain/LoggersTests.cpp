/*
 * Checks the logging categories, and LogCapture, which tests use to read log output. Named
 * categories share one prefix and are created once per name, so each way of asking for a name
 * returns the same object. While it lives, a LogCapture is the message handler: it records each
 * message with its category and level, forwards it to the handler it replaced, and turns debug
 * output on. When it ends, it restores both. Filter rules are global, so tests that change them
 * reset them to empty before they finish.
 */
#include "domain/Loggers.h"

#include <QLoggingCategory>
#include <QThread>
#include <gtest/gtest.h>
#include <optional>

using namespace marrowby;

TEST(Loggers, WriteUnderTheApplicationsSubsystem) {
    EXPECT_STREQ(appLog().categoryName(), "dev.tamberwick.marrowby.app");
    EXPECT_STREQ(captureLog().categoryName(), "dev.tamberwick.marrowby.capture");
    EXPECT_STREQ(persistenceLog().categoryName(), "dev.tamberwick.marrowby.persistence");
    // The same address: asking for a category by name returns the existing object, not a second
    // one.
    EXPECT_EQ(&captureLogger(), &captureLog());
    EXPECT_EQ(&makeLogger(QStringLiteral("capture")), &captureLog());
    EXPECT_STREQ(makeLogger(QStringLiteral("export")).categoryName(),
                 "dev.tamberwick.marrowby.export");
}

TEST(LogCapture, RecordsMessagesWithCategoryAndLevel) {
    LogCapture capture;
    qCInfo(appLog) << "Capture started";
    qCWarning(persistenceLog, "Could not save %d segments", 3);
    qCDebug(captureLog).noquote() << "activation" << QStringLiteral("org.gnome.Nautilus");

    // Entries keep arrival order, so the indices match the three calls above.
    const auto entries = capture.entries();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].category, QStringLiteral("dev.tamberwick.marrowby.app"));
    EXPECT_EQ(entries[0].type, QtInfoMsg);
    EXPECT_EQ(entries[0].message, QStringLiteral("Capture started"));
    EXPECT_EQ(entries[1].type, QtWarningMsg);
    EXPECT_EQ(entries[1].message, QStringLiteral("Could not save 3 segments"));
    EXPECT_EQ(entries[2].type, QtDebugMsg);
    EXPECT_EQ(capture.messages("dev.tamberwick.marrowby.capture"),
              QStringList{QStringLiteral("activation org.gnome.Nautilus")});
    EXPECT_EQ(capture.messages().size(), 3);

    capture.clear();
    EXPECT_TRUE(capture.entries().isEmpty());
}

TEST(LogCapture, EnablesDebugTracesEvenWhenRulesTurnThemOff) {
    // Debug is first turned off by a rule, so the capture's effect shows against it.
    QLoggingCategory::setFilterRules(QStringLiteral("dev.tamberwick.marrowby.*.debug=false"));
    EXPECT_FALSE(captureLog().isDebugEnabled());
    {
        LogCapture capture;
        EXPECT_TRUE(captureLog().isDebugEnabled());
        EXPECT_TRUE(makeLogger(QStringLiteral("made-later")).isDebugEnabled());
        qCDebug(captureLog) << "trace";
        EXPECT_EQ(capture.messages().size(), 1);
    }
    // After the capture ends, the rule turning debug off applies again. Emptying the rules then
    // leaves debug off by default while info stays on.
    EXPECT_FALSE(captureLog().isDebugEnabled());
    QLoggingCategory::setFilterRules(QString());
    EXPECT_FALSE(captureLog().isDebugEnabled());
    EXPECT_TRUE(captureLog().isInfoEnabled());
}

TEST(Loggers, WriteDebugTracesOnlyWhenTheRulesAskForThem) {
    // Off by default: capture traces every window switch, which costs a write to the log.
    QLoggingCategory::setFilterRules(QString());
    for (const QLoggingCategory* logger :
         {&appLog(), &captureLog(), &persistenceLog(), &makeLogger(QStringLiteral("traced"))}) {
        EXPECT_FALSE(logger->isDebugEnabled()) << logger->categoryName();
        EXPECT_TRUE(logger->isInfoEnabled()) << logger->categoryName();
        EXPECT_TRUE(logger->isWarningEnabled()) << logger->categoryName();
    }
    QLoggingCategory::setFilterRules(QStringLiteral("dev.tamberwick.marrowby.*.debug=true"));
    EXPECT_TRUE(captureLog().isDebugEnabled());
    EXPECT_TRUE(makeLogger(QStringLiteral("traced")).isDebugEnabled());
    QLoggingCategory::setFilterRules(QString());
    EXPECT_FALSE(captureLog().isDebugEnabled());
}

TEST(LogCapture, SeesOnlyMessagesOfItsOwnLifeAndRestoresTheHandler) {
    static std::optional<QString> forwarded;
    forwarded.reset();
    // Only a lambda with no captures converts to the function pointer QtMessageHandler needs, so
    // what it receives is stored in a static variable.
    const QtMessageHandler original = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { forwarded = message; });
    qCInfo(appLog) << "before";
    {
        LogCapture outer;
        {
            LogCapture inner;
            qCInfo(appLog) << "both";
            EXPECT_EQ(inner.messages(), QStringList{QStringLiteral("both")});
        }
        // The inner capture passed its message to the outer one, which passed it to this test's
        // handler.
        EXPECT_EQ(forwarded, QStringLiteral("both")); // chained to the handler before it
        qCInfo(appLog) << "outer only";
        EXPECT_EQ(outer.messages(),
                  (QStringList{QStringLiteral("both"), QStringLiteral("outer only")}));
    }
    qCInfo(appLog) << "after";
    // Both captures have ended, so this test's handler is current again.
    EXPECT_EQ(forwarded, QStringLiteral("after"));
    qInstallMessageHandler(original);
}

TEST(LogCapture, RecordsMessagesFromOtherThreads) {
    // Keeps the test's output short: the capture forwards to this silent handler.
    const QtMessageHandler original =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // Held in an optional so it can be destroyed at a chosen point, before the original handler is
    // put back.
    std::optional<LogCapture> capture(std::in_place);
    QList<QThread*> threads;
    for (int t = 0; t < 4; ++t) {
        threads.append(QThread::create([t] {
            for (int i = 0; i < 100; ++i)
                qCDebug(persistenceLog, "thread %d message %d", t, i);
        }));
        threads.last()->start();
    }
    for (QThread* thread : std::as_const(threads)) {
        thread->wait();
        delete thread;
    }
    // Four threads of 100 messages each make 400; none may be lost under concurrent writes.
    EXPECT_EQ(capture->messages("dev.tamberwick.marrowby.persistence").size(), 400);
    // The capture ends first and hands back the silent handler, so the original handler installed
    // below is the one left in place.
    capture.reset();
    qInstallMessageHandler(original);
}
