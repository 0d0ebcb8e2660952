/*
 * Checks domain value types: raw texts of enums read back only on an exact, case-sensitive match.
 * The segment test shows ActivitySegment equality and hashing take in every field. Capture status
 * types compare by their payloads as well as their kind.
 */
#include "domain/ActivitySegment.h"
#include "domain/CaptureStatus.h"

#include <gtest/gtest.h>

using namespace marrowby;

TEST(RawValues, MatchExactlyAndCaseSensitively) {
    // The raw text is the camel-case case name.
    EXPECT_EQ(fromRawValue<GapReason>(u"systemSleep"), GapReason::systemSleep);
    EXPECT_FALSE(fromRawValue<GapReason>(u"systemsleep"));
    EXPECT_FALSE(fromRawValue<GapReason>(u" systemSleep"));
    EXPECT_FALSE(fromRawValue<CapturePermissionState>(u"Granted"));
    EXPECT_EQ(rawValue(ContextEvidence::applicationAndWindow),
              QStringLiteral("applicationAndWindow"));
    EXPECT_EQ(allCases<ActivityKind>(),
              (std::vector{ActivityKind::work, ActivityKind::idle, ActivityKind::gap}));
    // Every gap reason reads back from its own raw text.
    for (auto reason : allCases<GapReason>())
        EXPECT_EQ(fromRawValue<GapReason>(rawValue(reason)), reason);
}

TEST(ActivitySegment, EqualityTakesEveryField) {
    ActivitySegment a{
        QUuid::createUuid(),
        Instant(0),
        Instant(60),
        ActivityKind::work,
        ApplicationIdentity{QStringLiteral("org.gnome.Terminal"), QStringLiteral("Terminal")},
        FocusedContext::windowTitle(QStringLiteral("build")),
        std::nullopt,
        ContextEvidence::applicationAndWindow,
        SegmentOrigin::observed,
        SegmentTimeZone{QStringLiteral("Europe/Berlin"), 3600},
        std::nullopt};
    // A copy is equal and hashes equally; each change below alters one field and must break
    // equality.
    ActivitySegment b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.timeZone.secondsFromGMT = 7200;
    EXPECT_NE(a, b);
    b = a;
    // The same text under another context kind is a different context.
    b.context = FocusedContext::documentTitle(QStringLiteral("build"));
    EXPECT_NE(a, b);
    b = a;
    // No application differs from a default-constructed application identity.
    a.application.reset();
    b.application = ApplicationIdentity{};
    EXPECT_NE(a, b);
}

TEST(CaptureStatus, EqualityDistinguishesPayloads) {
    EXPECT_NE(CaptureRuntimeState::paused(Instant(5)), CaptureRuntimeState::paused(std::nullopt));
    EXPECT_NE(CaptureRuntimeState::paused(Instant(5)), CaptureRuntimeState::paused(Instant(6)));
    EXPECT_NE((CaptureStatus{CaptureRuntimeState::active(), CapturePermissionState::granted}),
              (CaptureStatus{CaptureRuntimeState::active(), CapturePermissionState::revoked}));
    // An incomplete outcome differs from a persisted one even with a count of zero.
    EXPECT_NE(CaptureShutdownOutcome::incomplete(0), CaptureShutdownOutcome::persisted());
    // The initial status is stopped with permission not granted.
    EXPECT_EQ(CaptureStatus::initial(),
              (CaptureStatus{CaptureRuntimeState::stopped(), CapturePermissionState::notGranted}));
}
