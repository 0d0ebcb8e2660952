/*
 * Tests that turn review data into screen text: the state table behind row icons and captions, day
 * captions, titles and sentences, assigned time, row content with spoken labels, and capture
 * banners. The helpers build one 30-minute block or one manual hour at fixed instants. The fixture
 * tests then save segments to the stores, reload the model, and read the day, timeline and key
 * handling through free functions over it. The expected clock texts are read in Berlin with a US
 * English locale, where at(0) shows as 09:00 AM.
 */
#include "ReviewModelFixture.h"

#include "review/model/ReviewDayPresentation.h"
#include "review/model/ReviewRowContent.h"
#include "review/model/ReviewStatePresentation.h"
#include "review/model/ReviewTimelineBanner.h"
#include "review/model/ReviewTimelineCommands.h"
#include "review/model/ReviewTimelineRow.h"
#include "review/model/ReviewWorkspace.h"
#include "support/TestCalendars.h"

#include <QEventLoop>
#include <functional>

using namespace marrowby;
using namespace marrowby::reviewtest;
using namespace Qt::Literals::StringLiterals;
using marrowby::test::awaitTask;

namespace {

// A fixed locale keeps the expected texts, such as "09:00 AM" and "1h 5m", the same on every
// machine.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
// Row times and the paused-until time are formatted in this zone, so at(0) reads 09:00 AM.
const QTimeZone kBerlin("Europe/Berlin");

// Builds one block from at(0) to at(1800) with a single lineage segment; the caller picks its
// review and attribution, and the optional title becomes the segment's window title (empty when
// absent).
WorkBlock blockWith(SegmentReview review, AttributionEvaluation attribution,
                    std::optional<QString> title = std::nullopt) {
    WorkBlock block;
    block.id = id(77);
    block.start = at(0);
    block.end = at(1800);
    block.application = app(u"org.example.Editor"_s);
    block.review = std::move(review);
    block.attribution = std::move(attribution);
    // The segment's title feeds the source text, such as "Editor — Spec.md" in the row content
    // tests.
    block.lineage << WorkBlockSegment{
        work(id(1), u"org.example.Editor"_s, 0, 1800, title.value_or(QString())), id(1), {}, {}};
    return block;
}

// The third field is the billing mark: rows assigned kBillable report isBillable, and rows
// assigned kOther do not.
const AttributionAssignment kBillable{id(0xC1), id(0xA1), true};
const AttributionAssignment kOther{id(0xC2), id(0xA4), false};

// An evaluation won by one rule that suggests kBillable; passing true adds a second rule id, which
// the state table turns into "Needs review".
AttributionEvaluation byRule(bool conflicting = false) {
    AttributionEvaluation evaluation;
    evaluation.assignment = kBillable;
    evaluation.winningRuleID = id(0xF1);
    if (conflicting)
        evaluation.conflictingRuleIDs << id(0xF2);
    return evaluation;
}

// A one-hour manual item, at(0) to at(3600), on the calendar day of at(0), assigned kBillable; its
// description may be absent.
ReviewedWorkItem
manualItem(std::optional<QString> description,
           ReviewedItemDisposition disposition = ReviewedItemDisposition::included) {
    const CalendarContext cal = calendar();
    return ReviewedWorkItem(id(90), cal.day(at(0)), at(0), at(3600), ReviewedItemOrigin::manual,
                            kBillable, std::move(description), {}, disposition, cal);
}

TEST(ReviewStatePresentationTest, BlocksAndItemsReadTheirStateFromOneTable) {
    using P = ReviewStatePresentation;
    // Each case holds the full row presentation and a separate caption, because they can differ: a
    // block assigned by hand shows "Confirmed" on its row but "Manually assigned" as its caption.
    const struct {
        const char* name;
        WorkBlock block;
        P row;
        QString caption;
    } blocks[] = {
        {"ignored, even with an assignment",
         blockWith({kOther, true, false}, byRule()),
         {u"eye.slash"_s, u"Ignored"_s, u"Ignored · not work"_s, ReviewRowTint::tertiary},
         u"Ignored · not work"_s},
        {"assigned, not confirmed",
         blockWith({kOther, false, false}, {}),
         {u"checkmark.circle.fill"_s, u"Confirmed"_s, u"Confirmed"_s, ReviewRowTint::plain},
         u"Manually assigned"_s},
        {"confirmed",
         blockWith({kBillable, false, true}, byRule()),
         {u"checkmark.circle.fill"_s, u"Confirmed"_s, u"Confirmed"_s, ReviewRowTint::plain},
         u"Confirmed"_s},
        {"unassigned",
         blockWith({}, {}),
         {u"circle.dashed"_s, u"Unassigned"_s, u"Unassigned"_s, ReviewRowTint::tint},
         u"Unassigned"_s},
        {"conflicting rules",
         blockWith({}, byRule(true)),
         {u"exclamationmark.circle"_s, u"Needs review"_s, u"Needs review"_s, ReviewRowTint::orange},
         u"Needs review"_s},
        {"suggested",
         blockWith({}, byRule()),
         {u"circle.dotted.circle"_s, u"Suggested"_s, u"Suggested — High confidence"_s,
          ReviewRowTint::plain},
         u"Suggested — High confidence"_s},
    };
    // Every case checks both the presentation and the caption of the same block; the case name is
    // printed when one fails.
    for (const auto& c : blocks) {
        EXPECT_EQ(P::of(c.block), c.row) << c.name;
        EXPECT_EQ(reviewStateCaption(ReviewSubject::derived(c.block)), c.caption) << c.name;
    }

    // Manual items have their own entry whatever their description.
    const P manual{u"pencil.circle"_s, u"Manual"_s, u"Manual"_s, ReviewRowTint::plain};
    EXPECT_EQ(P::of(manualItem(std::nullopt)), manual);
    // An ignored manual item still reads as manual.
    EXPECT_EQ(P::of(manualItem(std::nullopt, ReviewedItemDisposition::ignored)), manual)
        << "origin is tested before the disposition";
    // A reviewed item taken from observed work reads as confirmed.
    EXPECT_EQ(P::of(reviewedItem(id(91), id(1), 0, 60, kBillable)).label, u"Confirmed"_s);
    const ReviewedWorkItem setAside =
        reviewedItem(id(92), id(1), 0, 60, kBillable, ReviewedItemDisposition::ignored);
    // A reviewed item set aside takes the tertiary tint and caption of an ignored block.
    EXPECT_EQ(P::of(setAside).rowTint, ReviewRowTint::tertiary);
    EXPECT_EQ(reviewStateCaption(ReviewSubject::reviewed(setAside)), u"Ignored · not work"_s);

    // The cases "assigned, not confirmed" and "confirmed" share one presentation, so their hashes
    // match too.
    EXPECT_EQ(qHash(P::of(blocks[1].block)), qHash(P::of(blocks[2].block)));
    // Unassigned and conflicting blocks must stay distinct entries.
    EXPECT_NE(P::of(blocks[3].block), P::of(blocks[4].block));
}

// The arguments are state, unresolved count, locale, observed seconds, then assigned seconds: 3900
// observed reads "1h 5m" and 1800 assigned reads "30m".
TEST(ReviewDayCaptionTest, JoinsStateCountAssignedAndObserved) {
    using review_day::caption;
    EXPECT_EQ(caption(ReviewDayState::needsReview, 2, kEnglish, 3900, 1800),
              u"Needs review · 2 unresolved · 30m assigned · 1h 5m observed"_s);
    // With a count of 0 the unresolved part is left out, and 30 observed seconds read "<1m".
    EXPECT_EQ(caption(ReviewDayState::readyToBill, 0, kEnglish, 30, 0),
              u"Ready to bill · 0m assigned · <1m observed"_s);
    // 59.9 s is not rounded up to a minute, and -5 assigned seconds read as 0m.
    EXPECT_EQ(caption(ReviewDayState::changedSinceExport, 1234, kEnglish, 59.9, -5),
              u"Changed since export · 1234 unresolved · 0m assigned · <1m observed"_s)
        << "counts are plain digits; negative time counts as none";
    // Exactly 60 s reads "1m", and 7200 s reads "2h" with no minutes part.
    EXPECT_EQ(caption(ReviewDayState::readyToBill, 0, kEnglish, 60, 7200),
              u"Ready to bill · 2h assigned · 1m observed"_s);
}

TEST(ReviewDayTitleTest, NamesTheDateInTheDaysOwnZoneWithoutAYear) {
    // A calendar in a zone other than Berlin, so that the day's own zone and the test's zone name
    // different dates.
    const CalendarContext tokyo = test::calendarIn("Asia/Tokyo");
    // Tokyo's March 10 starts on March 9 in Berlin, the zone the tests run in.
    const LocalDay tokyoDay = tokyo.day(test::instantAt("2026-03-10T08:00:00", "Asia/Tokyo"));
    // The title names the Tokyo date, not the Berlin one.
    EXPECT_EQ(review_day::title(tokyoDay, kEnglish), u"Tuesday, March 10"_s);
    // The day keeps its zone, so later formatting can use it.
    EXPECT_EQ(review_day::timeZone(tokyoDay).id(), QByteArray("Asia/Tokyo"));
    // A date in another year still shows no year.
    const LocalDay nextYear = calendar().day(test::instantAt("2027-03-10T12:00:00", kZone));
    EXPECT_EQ(review_day::title(nextYear, kEnglish), u"Wednesday, March 10"_s);
    // The locale sets both the words and the order of day and month.
    EXPECT_EQ(review_day::title(calendar().day(at(0)), QLocale(QLocale::German, QLocale::Germany)),
              u"Dienstag, 10. März"_s);
}

// Both sentences embed the day title they are given verbatim.
TEST(ReviewDayTextsTest, EmptyAndCompletionSentences) {
    EXPECT_EQ(review_day::noWorkDescription(u"Tuesday, March 10"_s),
              u"Marrowby starts recording once this computer is in use. Nothing has been "
              u"captured for Tuesday, March 10."_s);
    EXPECT_EQ(review_day::nothingNeedsReviewDescription(u"Tuesday, March 10"_s),
              u"Every block on Tuesday, March 10 is assigned and confirmed. This day is ready "
              u"to bill."_s);
}

TEST(ReviewAssignedDurationTest, CountsWorkWithASettledAssignment) {
    // The trailing notes mark which subjects count toward the assigned total.
    const QList<ReviewSubject> subjects{
        ReviewSubject::derived(blockWith({std::nullopt, true, false}, byRule())), // counts
        ReviewSubject::derived(blockWith({std::nullopt, true, false}, {})),       // no
        ReviewSubject::derived(blockWith({}, byRule(true))),                      // no
        ReviewSubject::derived(blockWith({kOther, false, false}, byRule(true))),  // counts
        ReviewSubject::derived(blockWith({}, byRule())),                          // counts
        ReviewSubject::derived(blockWith({}, {})),                                // no
        ReviewSubject::reviewed(manualItem(std::nullopt, ReviewedItemDisposition::ignored)),
    };
    // Three counted blocks at 1800 s each plus the manual item's 3600 s give 9000 s; the manual
    // hour counts even though it is ignored.
    EXPECT_EQ(review_day::assignedDuration(subjects), 3 * 1800.0 + 3600.0);
    // An empty list sums to zero.
    EXPECT_EQ(review_day::assignedDuration({}), 0.0);
}

TEST(ReviewRowContentTest, TitlesSourcesAndMarks) {
    const std::optional<QString> client = u"Client one"_s, project = u"One"_s;
    const QString editor = u"Editor"_s;

    // Manual work without a description is titled "Manual work" and has no source line.
    const ReviewRowContent manual =
        ReviewRowContent::of(manualItem(std::nullopt), client, project, ReviewSourcePresentation());
    EXPECT_EQ(manual.title, u"Manual work"_s);
    EXPECT_EQ(manual.source, std::nullopt);
    EXPECT_TRUE(manual.isBillable);
    // A description, when given, becomes the title.
    EXPECT_EQ(ReviewRowContent::of(manualItem(u"Planning"_s), {}, {}, {}).title, u"Planning"_s);

    const ReviewedWorkItem observed = reviewedItem(id(91), id(1), 0, 60, kOther);
    // With no project name the title falls back to "Unassigned", even though a client is named.
    EXPECT_EQ(ReviewRowContent::of(observed, client, std::nullopt, {}).title, u"Unassigned"_s);
    const ReviewedWorkItem setAside =
        reviewedItem(id(92), id(1), 0, 60, kOther, ReviewedItemDisposition::ignored);
    // A reviewed item set aside is titled "Ignored".
    EXPECT_EQ(ReviewRowContent::of(setAside, client, std::nullopt, {}).title, u"Ignored"_s);
    ReviewSourcePresentation source;
    source.application = editor;
    source.windowContext = u"notes.txt"_s;
    // With both names the title is "client · project", and the source joins the application and
    // window context with an em dash.
    const ReviewRowContent withSource = ReviewRowContent::of(observed, client, project, source);
    EXPECT_EQ(withSource.title, u"Client one · One"_s);
    EXPECT_EQ(withSource.source, u"Editor — notes.txt"_s);
    EXPECT_FALSE(withSource.isBillable);
    EXPECT_FALSE(withSource.isEdited);

    // This block has no window title in its lineage, and its source reads "Work context is
    // limited".
    const ReviewRowContent conflicting =
        ReviewRowContent::of(blockWith({}, byRule(true)), client, project, editor);
    EXPECT_EQ(conflicting.title, u"Unassigned"_s);
    EXPECT_FALSE(conflicting.isBillable) << "a block needing review shows no billable mark";
    EXPECT_EQ(conflicting.source, u"Work context is limited"_s);

    const ReviewRowContent suggested =
        ReviewRowContent::of(blockWith({}, byRule(), u"Spec.md"_s), client, project, editor);
    EXPECT_EQ(suggested.title, u"Client one · One"_s);
    EXPECT_EQ(suggested.source, u"Editor — Spec.md"_s);
    EXPECT_TRUE(suggested.isBillable);
    EXPECT_FALSE(suggested.isEdited);

    // An assignment made by hand without confirmation marks the row as edited.
    EXPECT_TRUE(
        ReviewRowContent::of(blockWith({kOther, false, false}, byRule()), client, project, editor)
            .isEdited);
    // Setting a block aside also marks it as edited.
    EXPECT_TRUE(
        ReviewRowContent::of(blockWith({std::nullopt, true, false}, byRule()), {}, {}, editor)
            .isEdited);
    const ReviewRowContent confirmed = ReviewRowContent::of(
        blockWith({kBillable, false, true}, byRule()), client, project, editor);
    // A confirmed block is not marked as edited.
    EXPECT_FALSE(confirmed.isEdited);
    EXPECT_TRUE(confirmed.isBillable);
    // A block set aside still shows the names of its suggested assignment.
    EXPECT_EQ(ReviewRowContent::of(blockWith({std::nullopt, true, false}, byRule()), client,
                                   project, editor)
                  .title,
              u"Client one · One"_s)
        << "work set aside keeps its names";

    // With true the tint is plain even for a conflicting row; with false the row keeps its state
    // tint (orange for conflicting).
    EXPECT_EQ(suggested.tint(true), ReviewRowTint::plain);
    EXPECT_EQ(conflicting.tint(false), ReviewRowTint::orange);
    EXPECT_EQ(conflicting.tint(true), ReviewRowTint::plain);
    // Rows compare and hash by value, and changing a single flag breaks equality.
    ReviewRowContent copy = suggested;
    EXPECT_EQ(copy, suggested);
    EXPECT_EQ(qHash(copy), qHash(suggested));
    copy.isEdited = true;
    EXPECT_NE(copy, suggested);
}

TEST(ReviewRowContentTest, SpokenLabelAndQuietCaptions) {
    const ReviewRowContent suggested = ReviewRowContent::of(blockWith({}, byRule(), u"Spec.md"_s),
                                                            u"Client one"_s, u"One"_s, u"Editor"_s);
    // The spoken label lists time range, duration, title, source, state and billing mark, in that
    // order, separated by commas.
    EXPECT_EQ(suggested.accessibilityLabel(kEnglish, kBerlin),
              u"09:00 AM–09:30 AM, 30m, Client one · One, Editor — Spec.md, Suggested, Billable"_s);
    // Removing the source drops that part of the label, and clearing the billing mark reads
    // "Non-billable".
    ReviewRowContent plain = suggested;
    plain.source.reset();
    plain.isBillable = false;
    EXPECT_EQ(plain.accessibilityLabel(kEnglish, kBerlin),
              u"09:00 AM–09:30 AM, 30m, Client one · One, Suggested, Non-billable"_s);
    // A state that repeats the title is said once.
    const ReviewRowContent unassigned =
        ReviewRowContent::of(blockWith({}, {}, u"Spec.md"_s), {}, {}, u"Editor"_s);
    ASSERT_EQ(unassigned.title, u"Unassigned"_s);
    // The state "Unassigned" equals the title, so it is spoken only once.
    EXPECT_EQ(unassigned.accessibilityLabel(kEnglish, kBerlin),
              u"09:00 AM–09:30 AM, 30m, Unassigned, Editor — Spec.md, Non-billable"_s);
    const ReviewRowContent conflicting =
        ReviewRowContent::of(blockWith({}, byRule(true)), {}, {}, u"Editor"_s);
    EXPECT_EQ(conflicting.accessibilityLabel(kEnglish, kBerlin),
              u"09:00 AM–09:30 AM, 30m, Unassigned, Work context is limited, Needs review, "
              u"Non-billable"_s);

    // An idle segment of 1500 s reads "25m".
    const ActivitySegment idleSegment = idle(id(5), 0, 1500);
    EXPECT_EQ(evidenceRowCaption(idleSegment, std::nullopt, kEnglish), u"Idle · 25m"_s);
    // Brief activity of 65 s is shown to the second, as "1m 5s".
    EXPECT_EQ(evidenceRowCaption(idleSegment, 65.0, kEnglish),
              u"Idle · 25m · brief activity 1m 5s"_s);
    // A 45-second brief activity reads in seconds.
    EXPECT_EQ(briefActivityRowCaption(BriefActivity{id(6), at(0), at(45)}, kEnglish),
              u"Brief activity · 45s"_s);
}

TEST(ReviewTimelineBannerTest, ChoosesBannersByCaptureAndNotice) {
    using K = ReviewTimelineBanner::Kind;
    // Reduces the banner list to its kinds, so whole lists can be compared.
    const auto kinds = [](const QList<ReviewTimelineBanner>& banners) {
        QList<K> result;
        for (const ReviewTimelineBanner& banner : banners)
            result << banner.kind;
        return result;
    };
    const CaptureRuntimeState active = CaptureRuntimeState::active();
    // Stopped capture shows no banner under any permission; active capture shows the
    // limited-context banner unless permission is granted.
    for (CapturePermissionState permission :
         {CapturePermissionState::notGranted, CapturePermissionState::awaitingUserAction,
          CapturePermissionState::granted, CapturePermissionState::revoked}) {
        EXPECT_TRUE(
            ReviewTimelineBanner::of({CaptureRuntimeState::stopped(), permission}, std::nullopt)
                .isEmpty());
        EXPECT_EQ(kinds(ReviewTimelineBanner::of({active, permission}, std::nullopt)),
                  permission == CapturePermissionState::granted ? QList<K>{}
                                                                : QList<K>{K::limitedContext});
    }
    const QList<ReviewTimelineBanner> limited =
        ReviewTimelineBanner::of({active, CapturePermissionState::revoked}, std::nullopt);
    EXPECT_EQ(limited.first().title, u"Work context is limited"_s);
    EXPECT_EQ(limited.first().detail, u"Window and document titles are not being recorded."_s);
    EXPECT_EQ(limited.first().buttonTitle, u"Check Again"_s);

    // Paused capture shows its own banner instead of the limited-context one, and a command notice
    // is appended after it.
    const QList<ReviewTimelineBanner> both = ReviewTimelineBanner::of(
        {CaptureRuntimeState::paused(std::nullopt), CapturePermissionState::revoked},
        u"Nothing was merged."_s);
    EXPECT_EQ(kinds(both), (QList<K>{K::capturePaused, K::commandNotice}));
    EXPECT_EQ(both[0].title, u"Capture paused."_s);
    EXPECT_EQ(both[0].buttonTitle, u"Resume"_s);
    EXPECT_EQ(both[1].title, u"Nothing was merged."_s);
    EXPECT_EQ(both[1].buttonTitle, u"OK"_s);
    EXPECT_EQ(both[1].symbol, u"exclamationmark.triangle"_s);

    // The paused-until time uses the hour without a leading zero, unlike the row ranges.
    EXPECT_EQ(capturePausedText(test::instantAt("2026-03-10T14:30:00", kZone), kEnglish, kBerlin),
              u"Capture paused until 2:30 PM."_s);
}

class ReviewScreenModelTest : public test::ReviewModelTest {
protected:
    // The workspace wraps the fixture's model, so key handling and notices act on the same state.
    ReviewWorkspace workspace{&model};

    // Waits for edits started without being awaited.
    void settle() {
        // Polls at most 200 rounds of about 5 ms while the model is editing; each round runs a
        // nested event loop that a timer quits, so queued work can finish.
        for (int round = 0; round < 200 && model.isEditing(); ++round) {
            QEventLoop loop;
            QTimer::singleShot(5, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }
    // Reduces timeline items to their ids for order-sensitive comparisons.
    QList<QUuid> ids(const QList<ReviewTimelineItem>& items) const {
        QList<QUuid> result;
        for (const ReviewTimelineItem& item : items)
            result << item.id();
        return result;
    }
};

TEST_F(ReviewScreenModelTest, SubtitleStateAndContentFollowTheDay) {
    connectStores();
    // Before anything is saved, the day has no work and its content is the empty state.
    EXPECT_EQ(review_day::subtitle(model, kEnglish), u"No work recorded yet"_s);
    EXPECT_EQ(review_day::content(model), ReviewContent::noWorkRecorded);

    ruleFor(kB, toP1);
    // The kB block is assigned through its rule, giving 10m assigned; the kA block, which has no
    // rule, is the one unresolved.
    save({work(id(1), kA, 0, 600), work(id(2), kB, 1000, 1600), idle(id(3), 1600, 2200),
          work(id(4), kC, 2200, 2230)});
    reload();
    EXPECT_EQ(review_day::state(model), ReviewDayState::needsReview);
    EXPECT_EQ(review_day::subtitle(model, kEnglish),
              u"Needs review · 1 unresolved · 10m assigned · 20m observed"_s);
    EXPECT_EQ(review_day::content(model), ReviewContent::timeline);

    // A problem message takes over the content even while there are rows.
    model.setProblemMessage(u"The disk is full."_s);
    EXPECT_EQ(review_day::content(model), ReviewContent::problem) << "even with rows";
    // Cleared so the later checks see the timeline again.
    model.setProblemMessage(std::nullopt);

    // Assigning the last unresolved block: ready in words, still the timeline until marked.
    select({subjectAt(0).id()});
    // Once the last unresolved block is assigned, the state reads ready, but the content stays on
    // the timeline until the day is marked.
    awaitTask(model.assign(catalog.c2, catalog.p4, true));
    EXPECT_EQ(review_day::state(model), ReviewDayState::readyToBill);
    EXPECT_EQ(review_day::content(model), ReviewContent::timeline);

    // Marking the day ready is what switches the content to the completion sentence.
    awaitTask(model.markReadyToBill());
    ASSERT_EQ(model.dayStatus(), ReviewedDayStatus::ready);
    EXPECT_TRUE(review_day::nothingNeedsReview(model));
    EXPECT_EQ(review_day::content(model), ReviewContent::nothingNeedsReview);

    // Recording more afterwards: changed since it was marked, whatever is unresolved.
    save({work(id(5), kA, 3000, 3600)});
    reload();
    EXPECT_EQ(review_day::state(model), ReviewDayState::changedSinceExport);
    EXPECT_EQ(review_day::content(model), ReviewContent::timeline);
    EXPECT_TRUE(
        review_day::subtitle(model, kEnglish).startsWith(u"Changed since export · 1 unresolved"_s));
}

TEST_F(ReviewScreenModelTest, RowsSearchAndDayStripLabels) {
    ruleFor(kB, toP1);
    // Two rules of different priority match kC and point to different clients, which leaves that
    // block conflicting.
    awaitTask(
        reviewStore.saveAttributionRule(rule(id(0xF9), 5, appMatch(kC), catalog.c1, catalog.p1)));
    awaitTask(
        reviewStore.saveAttributionRule(rule(id(0xFA), 4, appMatch(kC), catalog.c2, catalog.p4)));
    save({work(id(1), kA, 0, 600, u"Résumé draft"_s), work(id(2), kB, 1000, 1600),
          idle(id(3), 1600, 2200), work(id(4), kC, 2200, 2800)});
    // A reviewed item at 3000–3600 becomes the fifth timeline item, after the four saved segments.
    saveItem(reviewedItem(id(60), id(9), 3000, 3600, toP4));
    connectStores();
    ASSERT_EQ(model.items().size(), 5);

    // A query of only whitespace filters nothing.
    EXPECT_EQ(review_timeline::visibleItems(model, u" \n\t "_s, kEnglish), model.items());
    // "resume" finds "Résumé draft", so matching ignores case and accents.
    EXPECT_EQ(ids(review_timeline::visibleItems(model, u"resume"_s, kEnglish)),
              (QList<QUuid>{model.items()[0].id()}));
    EXPECT_TRUE(review_timeline::visibleItems(model, u"nothing like it"_s, kEnglish).isEmpty());

    // Item 2 is the idle segment: not a subject, and its spoken label is just its caption.
    const ReviewTimelineRow idleRow =
        ReviewTimelineRow::of(model, model.items()[2], kEnglish, kBerlin);
    EXPECT_FALSE(idleRow.isSubject());
    EXPECT_EQ(idleRow.caption, u"Idle · 10m"_s);
    EXPECT_EQ(idleRow.accessibleLabel, idleRow.caption);
    const ReviewTimelineRow blockRow =
        ReviewTimelineRow::of(model, model.items()[1], kEnglish, kBerlin);
    EXPECT_TRUE(blockRow.isSubject());
    // at(1000) is 09:16:40 in Berlin and at(1600) is 09:26:40; both are shown truncated to the
    // minute.
    EXPECT_EQ(blockRow.timeRange, u"09:16 AM–09:26 AM"_s);
    EXPECT_EQ(blockRow.duration, u"10m"_s);
    EXPECT_EQ(blockRow.content->title, u"Client one · One"_s);

    using review_timeline::dayStripLabel;
    EXPECT_EQ(dayStripLabel(model, model.items()[0].id(), kEnglish, kBerlin),
              u"09:00 AM–09:10 AM · Unassigned"_s);
    EXPECT_EQ(dayStripLabel(model, model.items()[1].id(), kEnglish, kBerlin),
              u"09:16 AM–09:26 AM · Client one · One"_s);
    // The idle item also reads "Unassigned" in the day strip.
    EXPECT_EQ(dayStripLabel(model, model.items()[2].id(), kEnglish, kBerlin),
              u"09:26 AM–09:36 AM · Unassigned"_s);
    EXPECT_EQ(dayStripLabel(model, model.items()[3].id(), kEnglish, kBerlin),
              u"09:36 AM–09:46 AM · Unassigned"_s)
        << "a suggestion of conflicting rules is not an assignment yet";
    EXPECT_EQ(dayStripLabel(model, model.items()[4].id(), kEnglish, kBerlin),
              u"09:50 AM–10:00 AM · Client two · Four"_s);
    // An id that is not on the timeline gives an empty label.
    EXPECT_TRUE(dayStripLabel(model, id(0xDEAD), kEnglish, kBerlin).isEmpty());
}

TEST_F(ReviewScreenModelTest, RowsAreFormattedAgainOnlyWhenTheirItemOrInputsChanged) {
    ruleFor(kB, toP1);
    save({work(id(1), kA, 0, 600), work(id(2), kB, 1000, 1600), idle(id(3), 1600, 2200),
          work(id(4), kC, 2400, 2800)});
    connectStores();
    ASSERT_EQ(model.items().size(), 4);

    // Keeps the rows of the previous build, so unchanged items can be reused rather than formatted
    // again.
    ReviewTimelineRows memory;
    QHash<QUuid, QString> shownRanges; // the texts of the previous build
    // Builds the rows through the memory, checks them against rows formatted from scratch, and
    // returns the ids whose time-range text does not share storage with the previous build.
    const auto build = [&](const QLocale& locale) {
        const QList<ReviewTimelineRow> rows = memory.build(model, model.items(), locale, kBerlin);
        QList<ReviewTimelineRow> fresh;
        for (const ReviewTimelineItem& item : model.items())
            fresh << ReviewTimelineRow::of(model, item, locale, kBerlin);
        EXPECT_EQ(rows, fresh);
        // A row taken over shares its texts with the previous build; one formatted again has
        // texts of its own.
        QSet<QUuid> formatted;
        QHash<QUuid, QString> ranges;
        for (const ReviewTimelineRow& row : rows) {
            // QString::isSharedWith tells a reused text apart from an equal one formatted anew.
            if (!row.timeRange.isSharedWith(shownRanges.value(row.id)))
                formatted.insert(row.id);
            ranges.insert(row.id, row.timeRange);
        }
        shownRanges = ranges;
        return formatted;
    };
    // The first build formats every row.
    EXPECT_EQ(build(kEnglish), (QSet<QUuid>{id(1), id(2), id(3), id(4)}));

    const QLocale british(QLocale::English, QLocale::UnitedKingdom);
    const struct {
        const char* change;
        std::function<void()> apply;
        QLocale locale;
        QSet<QUuid> formatted;
    } steps[] = {
        {"nothing", [] {}, kEnglish, {}},
        {"the last block grew", [&] { save({work(id(5), kC, 2800, 3400)}); }, kEnglish, {id(4)}},
        {"brief activity folded into the idle row",
         [&] { save({work(id(6), kB, 2200, 2240)}); },
         kEnglish,
         {id(3)}},
        {"the rule's client renamed",
         [&] {
             Client renamed = catalog.clients[0];
             renamed.name = u"Renamed"_s;
             awaitTask(reviewStore.saveClient(renamed));
         },
         kEnglish,
         {id(2)}},
        {"another locale", [] {}, british, {id(1), id(2), id(3), id(4)}},
    };
    // The steps run in order on the same memory, each followed by a reload, so every step sees the
    // state left by the ones before.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.change);
        step.apply();
        reload();
        EXPECT_EQ(build(step.locale), step.formatted);
    }
    // The brief-activity step did add seconds to the idle row.
    EXPECT_TRUE(model.briefActivitySeconds(id(3)));
    // With the British locale the last block, 2400–3400 s, reads in 24-hour form: 09:40 to
    // 09:56:40, shown as 09:56.
    EXPECT_EQ(shownRanges.value(id(4)), u"09:40–09:56"_s);
}

TEST_F(ReviewScreenModelTest, KeysClearOpenAndSetAside) {
    save({work(id(1), kA, 0, 600), idle(id(3), 1600, 2200)});
    const CalendarContext cal = calendar();
    // A manual item at 4000–4600, used to check that manual work cannot be set aside.
    saveItem(ReviewedWorkItem(id(65), day, at(4000), at(4600), ReviewedItemOrigin::manual, toP1,
                              std::nullopt, {}, ReviewedItemDisposition::included, cal));
    connectStores();
    using review_timeline::handleKey;
    using review_timeline::Key;

    // Escape is reported as handled even when nothing is selected.
    EXPECT_TRUE(handleKey(workspace, Key::escape)) << "handled with nothing selected";
    select({subjectAt(0).id()});
    EXPECT_TRUE(handleKey(workspace, Key::escape));
    EXPECT_TRUE(model.selectedSubjectIDs().isEmpty());

    // Enter presents a hidden inspector and raises its focus request to 1.
    workspace.setInspectorPresented(false);
    EXPECT_TRUE(handleKey(workspace, Key::enter));
    EXPECT_TRUE(workspace.isInspectorPresented());
    EXPECT_EQ(workspace.inspectorFocusRequest(), 1);

    select({subjectAt(4000).id()});
    // Delete on a manual item is refused and returns false.
    EXPECT_FALSE(handleKey(workspace, Key::deleteBackward)) << "manual work cannot be set aside";
    workspace.setCommandNotice(u"An older notice."_s);
    select({subjectAt(0).id()});
    // Delete on observed work starts an edit that is not awaited, so settle() waits for it before
    // the checks.
    EXPECT_TRUE(handleKey(workspace, Key::deleteBackward));
    settle();
    EXPECT_TRUE(subjectAt(0).block()->review.isIgnored);
    EXPECT_EQ(workspace.commandNotice(), std::nullopt) << "a success clears the older notice";
}

// Dismissing clears the workspace's command notice as well as the model's correction and edit
// notices.
TEST_F(ReviewScreenModelTest, OkEmptiesEveryNotice) {
    workspace.setCommandNotice(u"Nothing was merged."_s);
    model.setCorrectionNotice(u"Not assigned."_s);
    model.setEditNotice(u"Nothing was merged."_s);
    dismissReviewNotices(workspace);
    EXPECT_EQ(workspace.commandNotice(), std::nullopt);
    EXPECT_EQ(model.correctionNotice(), std::nullopt);
    EXPECT_EQ(model.editNotice(), std::nullopt);
}

} // namespace
