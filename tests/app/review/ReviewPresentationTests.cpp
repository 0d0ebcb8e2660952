/*
 * Checks the pure presentation helpers of the review screen. These cover how evidence entries rank
 * into a leading application with others, how a block's source comes from its lineage, the
 * captions for segment kinds and block sources, locale-aware time formatting, and the identifiers
 * and equality of review sheets. Each test builds its inputs directly and compares plain values,
 * with no model or store involved.
 */
#include "engines/ReviewTestData.h"

#include "review/model/ReviewSheet.h"
#include "review/model/ReviewSourcePresentation.h"
#include "review/model/ReviewTextFormatting.h"

#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::reviewtest;
using namespace Qt::Literals::StringLiterals;

namespace {

using Evidence = ReviewSourcePresentation::Evidence;

// Builds one evidence entry with no context, no domain and application-only evidence unless the
// caller gives them.
Evidence entry(std::optional<QString> application, double duration,
               FocusedContext context = FocusedContext::none(),
               std::optional<QString> domain = std::nullopt,
               ContextEvidence evidence = ContextEvidence::applicationOnly) {
    return Evidence{std::move(application), std::move(context), std::move(domain), duration,
                    evidence};
}

TEST(ReviewSourcePresentationTest, RanksApplicationsByTotalTimeThenFirstAppearance) {
    // No evidence gives the same presentation as a default-constructed one.
    EXPECT_EQ(ReviewSourcePresentation(QList<Evidence>{}), ReviewSourcePresentation());

    // At equal totals (60 s each), the application seen first leads and the other goes to `also`.
    const ReviewSourcePresentation tie({entry(u"Mail"_s, 60), entry(u"Chat"_s, 60)});
    EXPECT_EQ(tie.application, u"Mail"_s);
    EXPECT_EQ(tie.also, (QList<ReviewSourcePresentation::Share>{{u"Chat"_s, 60}}));

    // A sums to 30 + 30 = 60 s against B's 50 s, so A leads. The window context and domain come
    // from A's first entry, "first" and "a.example", not from its second entry.
    const ReviewSourcePresentation summed(
        {entry(u"A"_s, 30, FocusedContext::windowTitle(u"first"_s), u"a.example"_s),
         entry(u"B"_s, 50, FocusedContext::windowTitle(u"other"_s), u"b.example"_s,
               ContextEvidence::applicationAndWindow),
         entry(u"A"_s, 30, FocusedContext::windowTitle(u"second"_s))});
    EXPECT_EQ(summed.application, u"A"_s);
    EXPECT_EQ(summed.windowContext, u"first"_s);
    EXPECT_EQ(summed.domain, u"a.example"_s);
    EXPECT_EQ(summed.also, (QList<ReviewSourcePresentation::Share>{{u"B"_s, 50}}));
    EXPECT_TRUE(summed.hasWindowContext) << "a secondary application's window counts";
    EXPECT_EQ(summed.applicationNames(), (QStringList{u"A"_s, u"B"_s}));

    // Unnamed entries still give the context when no application is named at all.
    const ReviewSourcePresentation unnamed(
        {entry(std::nullopt, 10, FocusedContext::documentTitle(u"Report"_s), u"c.example"_s)});
    EXPECT_EQ(unnamed.application, std::nullopt);
    EXPECT_EQ(unnamed.windowContext, u"Report"_s);
    EXPECT_EQ(unnamed.domain, u"c.example"_s);
    EXPECT_FALSE(unnamed.hasWindowContext);
}

TEST(ReviewSourcePresentationTest, AlsoTextShowsThreeApplicationsAndCountsTheRest) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // "Main" has 10000 s and always leads. The others get 125 − index seconds, so App0 has 125 s,
    // shown as "2m 5s".
    const auto withOthers = [](int count) {
        QList<Evidence> evidence{entry(u"Main"_s, 10000)};
        for (int index = 0; index < count; ++index)
            evidence << entry(QStringLiteral("App%1").arg(index), 125 - index);
        return ReviewSourcePresentation(evidence);
    };
    EXPECT_EQ(withOthers(0).alsoText(english), std::nullopt);
    EXPECT_EQ(withOthers(3).alsoText(english), u"App0 2m 5s, App1 2m 4s, App2 2m 3s"_s);
    // At most three others are named. With four others one is left over ("+1 more"), and with ten,
    // 10 − 3 = 7 are left over.
    EXPECT_EQ(withOthers(4).alsoText(english), u"App0 2m 5s, App1 2m 4s, App2 2m 3s +1 more"_s);
    EXPECT_TRUE(withOthers(10).alsoText(english)->endsWith(u" +7 more"_s));
}

TEST(ReviewSourcePresentationTest, BlockSourceComesFromItsLineage) {
    WorkBlock block;
    const auto piece = [](ActivitySegment segment) {
        return WorkBlockSegment{segment, segment.id, {}, {}};
    };
    // Browser covers 0–100 s (100 s) and Chat covers 100–130 s (30 s), so Browser leads and Chat's
    // 30 s goes to `also`.
    block.lineage = {
        piece(work(id(1), u"org.example.Browser"_s, 0, 100, u"Inbox"_s, u"mail.example.com"_s)),
        piece(work(id(2), u"org.example.Chat"_s, 100, 130))};
    const ReviewSourcePresentation source = blockSourcePresentation(block);
    EXPECT_EQ(source.application, u"org.example.Browser app"_s);
    EXPECT_EQ(source.windowContext, u"Inbox"_s);
    EXPECT_EQ(source.domain, u"mail.example.com"_s);
    EXPECT_EQ(source.also,
              (QList<ReviewSourcePresentation::Share>{{u"org.example.Chat app"_s, 30}}));
}

TEST(ReviewTextFormattingTest, SegmentKindCaptions) {
    const struct {
        ActivitySegment segment;
        const char* caption;
    } cases[] = {
        {work(id(1), u"a"_s, 0, 1), "Work"},
        {idle(id(1), 0, 1), "Idle"},
        {gap(id(1), 0, 1, GapReason::capturePaused), "Capture paused"},
        {gap(id(1), 0, 1, GapReason::captureStopped), "Capture stopped"},
        {gap(id(1), 0, 1, GapReason::systemSleep), "Computer asleep"},
        {gap(id(1), 0, 1, GapReason::sessionInactive), "Session inactive"},
        {gap(id(1), 0, 1, GapReason::noObservation), "No activity observed"},
        {segment(id(1), at(0), at(1), ActivityKind::gap), "Capture gap"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(segmentKindCaption(c.segment), QString::fromUtf8(c.caption)) << c.caption;
    // A gap reason on an idle segment does not change its caption.
    ActivitySegment idleWithReason = idle(id(1), 0, 1);
    idleWithReason.gapReason = GapReason::systemSleep;
    EXPECT_EQ(segmentKindCaption(idleWithReason), u"Idle"_s);
}

TEST(ReviewTextFormattingTest, BlockSourceCaptions) {
    const std::optional<QString> none;
    const struct {
        std::optional<QString> name;
        std::optional<QString> title;
        std::optional<QString> caption;
    } cases[] = {
        {u"Mail"_s, u"Inbox"_s, u"Mail \u2014 Inbox"_s},
        {none, u"Inbox"_s, u"Inbox"_s},
        {u""_s, u"Inbox"_s, u"Inbox"_s},
        {u"Mail"_s, none, u"Work context is limited"_s},
        {u""_s, u""_s, u"Work context is limited"_s},
        {none, none, none},
        {none, u""_s, none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(blockSourceCaption(c.name, c.title), c.caption)
            << c.name.value_or(u"-"_s).toStdString() << " / "
            << c.title.value_or(u"-"_s).toStdString();
}

TEST(ReviewTextFormattingTest, TimesShowTwoDigitHoursAndNoSeconds) {
    const QTimeZone berlin("Europe/Berlin");
    // The instants are built in `kZone` and formatted in Berlin. The 59 seconds of `late` are
    // dropped, not rounded, so it shows 14:07.
    const Instant late = test::instantAt("2026-03-10T14:07:59", kZone);
    const Instant early = test::instantAt("2026-03-10T09:05:00", kZone);
    // One form of the space before AM/PM, whichever the locale data uses.
    const auto plain = [](QString text) {
        return text.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' ');
    };
    const ReviewTimeFormat english =
        reviewTimeFormat(QLocale(QLocale::English, QLocale::UnitedStates), berlin);
    EXPECT_EQ(plain(english.format(late)), u"02:07 PM"_s);
    EXPECT_EQ(plain(english.format(early)), u"09:05 AM"_s);
    const ReviewTimeFormat german =
        reviewTimeFormat(QLocale(QLocale::German, QLocale::Germany), berlin);
    EXPECT_EQ(german.format(late), u"14:07"_s);
    EXPECT_EQ(german.format(early), u"09:05"_s);
    // The same instant formatted in UTC reads one hour earlier than in Berlin.
    EXPECT_EQ(reviewTimeFormat(QLocale(QLocale::German), QTimeZone("UTC")).format(early),
              u"08:05"_s);
}

TEST(ReviewSheetTest, IdentitiesNameTheSheetAndItsPayload) {
    const CalendarContext cal = calendar();
    const ManualWorkDraft draft{at(0), at(1800), std::nullopt, std::nullopt, true, std::nullopt};
    const QUuid uuid = QUuid::fromString(u"{0a1b2c3d-0000-4000-8000-00000000abcd}"_s);
    const ReviewedWorkItem manual(uuid, cal.day(at(0)), at(0), at(600), ReviewedItemOrigin::manual,
                                  {id(1), id(2), true}, std::nullopt, {},
                                  ReviewedItemDisposition::included, cal);
    EXPECT_EQ(ReviewSheet::addMissingWork(draft).identifier(), u"add-missing-work"_s);
    EXPECT_EQ(ReviewSheet::convertIdleToWork(draft).identifier(), u"convert-idle"_s);
    // UUID-based identifiers use the UUID in upper case without braces.
    EXPECT_EQ(ReviewSheet::editManualWork(manual).identifier(),
              u"edit-manual-0A1B2C3D-0000-4000-8000-00000000ABCD"_s);
    EXPECT_EQ(ReviewSheet::split(uuid).identifier(),
              u"split-0A1B2C3D-0000-4000-8000-00000000ABCD"_s);
    EXPECT_EQ(ReviewSheet::rulePreview(uuid, appMatch(u"a"_s)).identifier(),
              u"rule-preview-0A1B2C3D-0000-4000-8000-00000000ABCD"_s);
    // In both cases the number in the identifier is the instant's value plus 978307200, so
    // −978307200 gives 0.0 and 0.5 gives 978307200.5.
    EXPECT_EQ(ReviewSheet::exportDay(LocalDay{Instant(-978307200.0), u"UTC"_s}).identifier(),
              u"export-0.0"_s);
    EXPECT_EQ(ReviewSheet::exportDay(LocalDay{Instant(0.5), u"Europe/Berlin"_s}).identifier(),
              u"export-978307200.5"_s);

    // Same identifier, different payload: different sheets.
    ManualWorkDraft later = draft;
    later.start = at(3600);
    // Sheets compare by payload as well as by kind, so drafts with different starts are not equal
    // even though their identifiers match.
    EXPECT_NE(ReviewSheet::addMissingWork(draft), ReviewSheet::addMissingWork(later));
    EXPECT_EQ(ReviewSheet::addMissingWork(draft), ReviewSheet::addMissingWork(draft));
}

} // namespace
