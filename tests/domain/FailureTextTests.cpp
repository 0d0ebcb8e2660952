/*
 * Checks how failureText chooses the sentence to show for a caught failure, and when it writes a
 * log line. A small exception type carrying its own sentence stands in for failures that can
 * describe themselves. The table covers no failure at all, that type with a real or a blank
 * sentence, a refused edit thrown as a plain value, a library exception and a thrown integer.
 */
#include "domain/EditRefusal.h"
#include "domain/FailureText.h"
#include "domain/Loggers.h"

#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>

using namespace marrowby;

namespace {

// Derives from both std::exception and DescribedFailure, so the failure can be reached through
// either base.
class SentenceFailure : public std::exception, public DescribedFailure {
public:
    explicit SentenceFailure(QString sentence) : m_sentence(std::move(sentence)) {}
    QString failureSentence() const override { return m_sentence; }
    const char* what() const noexcept override { return "sentence failure"; }

private:
    QString m_sentence;
};

const QString kGeneral = QStringLiteral("The local activity store could not be read.");

} // namespace

TEST(FailureText, ShowsAFailuresOwnSentenceElseTheGeneralOneAndLogsWhatItDoesNotKnow) {
    struct Case {
        const char* name;
        std::exception_ptr error;
        QString shown;
        // What the log line about the failure says beside the general sentence; none: no line.
        std::optional<QString> logged;
    };
    // A sentence of only spaces counts as having no sentence. Only the library exception and the
    // thrown integer are expected to write a log line.
    const QList<Case> cases{
        {"nothing failed", nullptr, kGeneral, std::nullopt},
        {"a failure with its sentence",
         std::make_exception_ptr(SentenceFailure(QStringLiteral("The disk is full."))),
         QStringLiteral("The disk is full."), std::nullopt},
        {"a failure without a sentence of its own",
         std::make_exception_ptr(SentenceFailure(QStringLiteral("  "))), kGeneral, std::nullopt},
        {"a refused edit, which is no std::exception",
         std::make_exception_ptr(
             ReviewedEditProblem::of(ReviewedEditProblem::Kind::splitPointNotInsideInterval)),
         ReviewedEditProblem::of(ReviewedEditProblem::Kind::splitPointNotInsideInterval)
             .errorDescription(),
         std::nullopt},
        {"a fault of ours", std::make_exception_ptr(std::out_of_range("index 7 of 3")), kGeneral,
         QStringLiteral("index 7 of 3")},
        {"something that is no exception at all", std::make_exception_ptr(42), kGeneral,
         QStringLiteral("unknown kind")},
    };
    for (const Case& c : cases) {
        // A new capture for each row, so the count below sees only the log lines of that row's
        // call.
        SCOPED_TRACE(c.name);
        LogCapture capture;
        EXPECT_EQ(failureText(c.error, kGeneral), c.shown);
        const QStringList logged = capture.messages("dev.tamberwick.marrowby.app");
        // ASSERT rather than EXPECT, because first() below must not run on an empty list.
        ASSERT_EQ(logged.size(), c.logged ? 1 : 0);
        if (c.logged) {
            EXPECT_TRUE(logged.first().contains(kGeneral)) << logged.first().toStdString();
            EXPECT_TRUE(logged.first().contains(*c.logged)) << logged.first().toStdString();
        }
    }
}
