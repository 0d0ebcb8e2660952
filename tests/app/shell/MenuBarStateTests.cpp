/*
 * Checks the menu bar's presentation rules: which rows appear for a capture status, the exact row
 * titles, and how each timed pause choice maps to a title, a raw text and a deadline with its
 * length. The row tests feed CaptureStatus pairs of runtime state and permission to
 * MenuBarState::rows. The pause tests go through the TimedPauseOption helpers and
 * RequestedPause::forOption with a Berlin calendar, so day boundaries fall on local midnight.
 */
#include "app/TimedPauseOption.h"
#include "shell/model/MenuBarState.h"
#include "support/TestCalendars.h"

#include <gtest/gtest.h>

namespace marrowby {
namespace {

using Row = MenuBarState::Row;

TEST(MenuBarState, RowsFollowTheRuntimeAndThePermission) {
    const Instant end = test::instantAt("2026-05-04T17:30:00", "Europe/Berlin");
    // Each case pairs a status with its full row list in order. Only a paused runtime swaps pause
    // for resume, and a stopped runtime still lists pause. Every permission other than granted
    // adds restoreAccess just before settings, and openReview, settings and quit appear in every
    // case.
    const std::pair<CaptureStatus, QList<Row>> cases[] = {
        {{CaptureRuntimeState::active(), CapturePermissionState::granted},
         {Row::openReview, Row::pause, Row::settings, Row::quit}},
        {{CaptureRuntimeState::paused(end), CapturePermissionState::revoked},
         {Row::openReview, Row::resume, Row::restoreAccess, Row::settings, Row::quit}},
        {{CaptureRuntimeState::paused(std::nullopt), CapturePermissionState::granted},
         {Row::openReview, Row::resume, Row::settings, Row::quit}},
        {{CaptureRuntimeState::stopped(), CapturePermissionState::notGranted},
         {Row::openReview, Row::pause, Row::restoreAccess, Row::settings, Row::quit}},
        {{CaptureRuntimeState::active(), CapturePermissionState::awaitingUserAction},
         {Row::openReview, Row::pause, Row::restoreAccess, Row::settings, Row::quit}},
    };
    for (const auto& [status, rows] : cases)
        EXPECT_EQ(MenuBarState::rows(status), rows);
}

TEST(MenuBarState, TitlesAreExact) {
    EXPECT_EQ(MenuBarState::title(Row::openReview), "Open Review");
    EXPECT_EQ(MenuBarState::title(Row::pause), "Pause");
    EXPECT_EQ(MenuBarState::title(Row::resume), "Resume");
    EXPECT_EQ(MenuBarState::title(Row::restoreAccess), "Check Again");
    EXPECT_EQ(MenuBarState::title(Row::settings), QString::fromUtf8("Settings\u2026"));
    EXPECT_EQ(MenuBarState::title(Row::quit), "Quit Marrowby");
    EXPECT_EQ(MenuBarState::pauseForLengthsTitle, QString::fromUtf8("Pause for\u2026"));

    // pauseOrResumeTitle is given only a runtime state here; the empty braces leave the permission
    // at its default. Active gives Pause, while stopped and paused both give Resume.
    EXPECT_EQ(MenuBarState::pauseOrResumeTitle({CaptureRuntimeState::active(), {}}), "Pause");
    EXPECT_EQ(MenuBarState::pauseOrResumeTitle({CaptureRuntimeState::stopped(), {}}), "Resume");
    EXPECT_EQ(MenuBarState::pauseOrResumeTitle({CaptureRuntimeState::paused(std::nullopt), {}}),
              "Resume");
}

TEST(TimedPauseOption, TitlesRawTextsAndTheTimedList) {
    const QStringList titles{"15 Minutes", "1 Hour", "Until Tomorrow", "Until I Resume"};
    const QStringList raw{"fifteenMinutes", "oneHour", "untilTomorrow", "untilIResume"};
    // allCases gives the options in declaration order, and the title and raw lists are indexed in
    // that same order. The size assertion keeps the loop from reading past either list.
    const auto options = allCases<TimedPauseOption>();
    ASSERT_EQ(options.size(), 4u);
    for (size_t i = 0; i < options.size(); ++i) {
        EXPECT_EQ(timedPauseOptionTitle(options[i]), titles[qsizetype(i)]);
        EXPECT_EQ(rawValue(options[i]), raw[qsizetype(i)]);
    }
    // Reading a raw value accepts only the raw text, so the title of untilIResume gives no option.
    EXPECT_EQ(fromRawValue<TimedPauseOption>(u"Until I Resume"), std::nullopt);
    // The timed list leaves out untilIResume, the one option with no deadline.
    EXPECT_EQ(timedPauseOptions(),
              (QList<TimedPauseOption>{TimedPauseOption::fifteenMinutes, TimedPauseOption::oneHour,
                                       TimedPauseOption::untilTomorrow}));
}

TEST(RequestedPause, DeadlinesAndLengthsOfEachOption) {
    const CalendarContext berlin = test::calendarIn("Europe/Berlin");
    const Instant now = test::instantAt("2026-05-04T10:00:00", "Europe/Berlin");
    // A fixed-length option ends that many seconds after now, and its length equals the offset:
    // 900 seconds for fifteen minutes and 3600 for one hour.
    EXPECT_EQ(RequestedPause::forOption(TimedPauseOption::fifteenMinutes, now, berlin),
              (RequestedPause{now + 900.0, 900.0}));
    EXPECT_EQ(RequestedPause::forOption(TimedPauseOption::oneHour, now, berlin),
              (RequestedPause{now + 3600.0, 3600.0}));
    // untilIResume gives no deadline and a length of zero.
    EXPECT_EQ(RequestedPause::forOption(TimedPauseOption::untilIResume, now, berlin),
              (RequestedPause{std::nullopt, 0.0}));

    const Instant lateEvening = test::instantAt("2026-05-04T23:59:30", "Europe/Berlin");
    // untilTomorrow ends at the next local midnight, so from 30 seconds before midnight the length
    // is 30.
    EXPECT_EQ(RequestedPause::forOption(TimedPauseOption::untilTomorrow, lateEvening, berlin),
              (RequestedPause{test::instantAt("2026-05-05T00:00:00", "Europe/Berlin"), 30.0}));
    // The night the clocks go forward: tomorrow starts 23 hours after midnight.
    const Instant beforeChange = test::instantAt("2026-03-29T00:00:00", "Europe/Berlin");
    // Only the length is checked here: across the change the span to the next midnight is 23 *
    // 3600 = 82800 seconds, not 86400.
    EXPECT_EQ(
        RequestedPause::forOption(TimedPauseOption::untilTomorrow, beforeChange, berlin).length,
        23 * 3600.0);

    // Equality compares the length as well as the deadline.
    EXPECT_NE((RequestedPause{now, 1.0}), (RequestedPause{now, 1.5}));
}

} // namespace
} // namespace marrowby
