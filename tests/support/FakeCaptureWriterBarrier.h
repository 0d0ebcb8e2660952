#pragma once

#include "capture/CaptureWriterBarrier.h"

#include <QStringList>
#include <functional>

namespace marrowby::test {

// A writer barrier that answers as the test sets it and logs every call in order ("holds",
// "resolve", "release"); `onEvent` lets a test log other steps into the same list.
class FakeCaptureWriterBarrier final : public CaptureWriterBarrier {
public:
    bool holds = true;
    CaptureWriterBarrierOutcome outcome = CaptureWriterBarrierOutcome::resolved();
    mutable QStringList events;
    mutable std::optional<std::optional<DateInterval>> askedInterval;

    bool holdsUnsavedEvidence(const std::optional<DateInterval>& interval) const override {
        events.append(QStringLiteral("holds"));
        askedInterval = interval;
        return holds;
    }
    QCoro::Task<CaptureWriterBarrierOutcome> resolveEvidenceForDeletion() override {
        events.append(QStringLiteral("resolve"));
        co_return outcome;
    }
    QCoro::Task<> releaseAfterDeletion() override {
        events.append(QStringLiteral("release"));
        co_return;
    }
    qsizetype count(const char* event) const { return events.count(QString::fromLatin1(event)); }
};

} // namespace marrowby::test
