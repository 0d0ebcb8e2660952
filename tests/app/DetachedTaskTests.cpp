/*
 * Tests that startDetached writes exactly one critical message, prefixed with the task's label,
 * when the work ends in an exception, and writes nothing when the work returns normally. Each of
 * the three endings runs twice: once after waiting on a OneShot gate that resumes through the
 * event loop, and once with no wait at all. The second run covers an exception thrown before
 * startDetached returns.
 */
#include "app/DetachedTask.h"
#include "capture/OneShot.h"

#include <QTest>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>

using namespace marrowby;

namespace {

enum class Ending { normally, withStdException, withOtherException };

struct Case {
    const char* name;
    Ending ending;
    // Whether the work first waits for the event loop (the usual case) or ends inside the
    // call that starts it.
    bool suspends;
    // The app log's one message, or null for none.
    const char* message;
};

// Ends as `ending` says once `gate` opens (at once when there is no gate).
QCoro::Task<int> work(std::optional<OneShot<Nothing>> gate, Ending ending, bool* reachedEnd) {
    // With no gate nothing suspends, so the ending happens within the call that starts the work.
    if (gate)
        co_await *gate;
    *reachedEnd = true;
    if (ending == Ending::withStdException)
        throw std::runtime_error("the store is gone");
    // Throwing an int exercises the path for an exception that is not a std::exception.
    if (ending == Ending::withOtherException)
        throw 42;
    co_return 7;
}

// Lets gtest print a case by its name in failure output.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class DetachedTaskTest : public testing::TestWithParam<Case> {};

} // namespace

TEST_P(DetachedTaskTest, LogsWhatEscapesTheTaskAndNothingWhenItEnds) {
    const Case& c = GetParam();
    LogCapture logs;
    bool reachedEnd = false;
    std::optional<OneShot<Nothing>> gate;
    if (c.suspends)
        gate.emplace();

    startDetached(work(gate, c.ending, &reachedEnd), "Saving the day");
    if (gate) {
        EXPECT_FALSE(reachedEnd);
        gate->resume({});
        // qWaitFor keeps the event loop running for up to 5000 ms, which the suspended work needs
        // in order to resume.
        ASSERT_TRUE(QTest::qWaitFor([&] { return reachedEnd; }, 5000))
            << "the detached work never resumed";
    }
    ASSERT_TRUE(reachedEnd);
    const QStringList messages = logs.messages("dev.tamberwick.marrowby.app");
    if (!c.message) {
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
        return;
    }
    EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.message)});
    // Beyond the filtered category, the whole log must hold just this one entry, at critical
    // level.
    ASSERT_EQ(logs.entries().size(), 1);
    EXPECT_EQ(logs.entries().first().type, QtCriticalMsg);
}

// The last argument names each instantiation after Case::name.
INSTANTIATE_TEST_SUITE_P(
    Endings, DetachedTaskTest,
    testing::Values(Case{"StdExceptionAfterAWait", Ending::withStdException, true,
                         "Saving the day ended with an exception: the store is gone"},
                    Case{"OtherExceptionAfterAWait", Ending::withOtherException, true,
                         "Saving the day ended with an exception that is not a std::exception"},
                    Case{"NormalEndAfterAWait", Ending::normally, true, nullptr},
                    Case{"StdExceptionAtOnce", Ending::withStdException, false,
                         "Saving the day ended with an exception: the store is gone"},
                    Case{"OtherExceptionAtOnce", Ending::withOtherException, false,
                         "Saving the day ended with an exception that is not a std::exception"},
                    Case{"NormalEndAtOnce", Ending::normally, false, nullptr}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
