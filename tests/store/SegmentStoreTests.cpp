/*
 * Exercises the persistent activity-segment repository through an in-memory store. Saved segments
 * must read back equal, overlap queries must be strict at both ends and ordered by start, end,
 * then identifier text, and a failed batch must store nothing. Stored rows that cannot be read
 * must fail the whole read, naming the segment and field. The fixture puts RawRows on the same
 * container as the repository, so tests can inspect, insert or corrupt rows beneath it and check
 * what it then reads. awaitTask runs each repository task to completion and lets its exception
 * reach the test.
 */
#include "support/AwaitTask.h"
#include "support/InMemoryStore.h"
#include "support/RawRows.h"

#include "domain/TextFormats.h"
#include "store/StoreError.h"

#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::test;

namespace {

// Instants as hours on one reference day, so intervals read like the clock.
Instant at(double hour) {
    // A fixed base plus hour times 3600 seconds, so for example at(9.5) lies 34200 seconds after
    // the base.
    return Instant(800'000'000.0 + hour * 3600.0);
}

// Fills every field of an observed work segment so each test changes only the fields it examines;
// a fresh identifier is drawn unless one is passed.
ActivitySegment segment(double fromHour, double toHour, QUuid id = QUuid::createUuid()) {
    ActivitySegment s;
    s.id = id;
    s.start = at(fromHour);
    s.end = at(toHour);
    s.kind = ActivityKind::work;
    s.application =
        ApplicationIdentity{QStringLiteral("org.gnome.Terminal"), QStringLiteral("Terminal")};
    s.context = FocusedContext::windowTitle(QStringLiteral("make"));
    s.evidence = ContextEvidence::applicationAndWindow;
    s.origin = SegmentOrigin::observed;
    s.timeZone = SegmentTimeZone{QStringLiteral("Europe/Berlin"), 3600};
    return s;
}

// A missing name is stored as an empty QString inside the identity, not as a missing application.
ActivitySegment withApplication(ActivitySegment s, const QString& bundle,
                                std::optional<QString> name) {
    s.application = ApplicationIdentity{bundle, name.value_or(QString())};
    return s;
}

class SegmentStore : public ::testing::Test {
protected:
    InMemoryStore store;
    // Declared after store, so it is constructed after the container it wraps exists.
    RawRows raw{*store.container};

    void save(QList<ActivitySegment> segments) {
        awaitTask(store.segments->saveSegments(std::move(segments)));
    }
    QList<ActivitySegment> read(double fromHour, double toHour) {
        return awaitTask(store.segments->segments(DateInterval{at(fromHour), at(toHour)}));
    }
    QList<ObservedApplication> observed() {
        return awaitTask(store.segments->observedApplications());
    }
    std::optional<DateInterval> range() { return awaitTask(store.segments->recordedRange()); }
};

// The store's exception for a read, or a failure when the read succeeds.
template <typename Read> PersistenceError persistenceErrorOf(Read read) {
    try {
        read();
    } catch (const PersistenceError& error) {
        return error;
    }
    // ADD_FAILURE records the failure without leaving the function, so a value must still be
    // returned for the caller's comparison.
    ADD_FAILURE() << "the read did not fail";
    return PersistenceError(QUuid(), QString());
}

} // namespace

TEST_F(SegmentStore, EverySegmentShapeReadsBackEqual) {
    // A gap carries a reason but no application, context or evidence, and uses a negative,
    // non-whole-hour UTC offset.
    auto gap = segment(1, 2);
    gap.kind = ActivityKind::gap;
    gap.gapReason = GapReason::systemSleep;
    gap.application.reset();
    gap.context = FocusedContext::none();
    gap.evidence = ContextEvidence::none;
    gap.timeZone = SegmentTimeZone{QStringLiteral("America/St_Johns"), -12600};

    // An idle, manual segment whose application has an empty name and whose context is a document
    // title with non-ASCII text.
    auto document = segment(2, 3);
    document.context = FocusedContext::documentTitle(QStringLiteral("Invoice 7 — draft.odt"));
    document.kind = ActivityKind::idle;
    document.origin = SegmentOrigin::manual;
    document.evidence = ContextEvidence::applicationOnly;
    document.application = ApplicationIdentity{QStringLiteral("org.libreoffice"), QString()};

    auto browsing = segment(3, 3.5);
    browsing.browserDomain = BrowserDomain::fromHost(QStringLiteral("docs.example.org"));
    // A fraction below a microsecond checks that the start keeps its full double value through the
    // store.
    browsing.start = Instant(browsing.start.secondsSinceReferenceDate + 0.123456789);

    const QList<ActivitySegment> all{gap, document, browsing};
    save(all);
    EXPECT_EQ(read(0, 4), all);
    // The browser domain lives in its own table, one row keyed by segment identifier, and only the
    // one segment that has a domain gets a row.
    EXPECT_EQ(raw.count(QStringLiteral("SegmentBrowserDomainEntity")), 1);
    const auto domainRow = raw.rows(QStringLiteral("SegmentBrowserDomainEntity")).first();
    EXPECT_EQ(domainRow.value(QStringLiteral("segmentID")).toString(), uuidText(browsing.id));
    EXPECT_EQ(domainRow.value(QStringLiteral("host")).toString(),
              QStringLiteral("docs.example.org"));
}

// A long read shares each column's repeated values between its rows: every row still reads
// its own cells, whether it repeats the row before, differs from it by a prefix, or returns to
// a value seen rows earlier.
TEST_F(SegmentStore, RowsRepeatingAndVaryingTheirCellsReadBackEqual) {
    const QString titles[] = {QStringLiteral("Doc 1"),
                              QStringLiteral("Doc 1"),
                              QStringLiteral("Doc 2"),
                              QStringLiteral("Doc"),
                              QString(),
                              QStringLiteral("Doc 1"),
                              QStringLiteral("Do")};
    const QString applications[] = {QStringLiteral("org.a"), QStringLiteral("org.a"),
                                    QStringLiteral("org.b"), QStringLiteral("org.ab"),
                                    QStringLiteral("org.a")};
    const QString zones[] = {QStringLiteral("Europe/Berlin"), QStringLiteral("Europe/Berlin"),
                             QStringLiteral("Europe/Vienna"), QStringLiteral("UTC")};
    QList<ActivitySegment> all;
    // 48 quarter-hour segments from hour 0 to hour 12. Titles cycle every 7, applications every 5
    // and zones every 4, so neighbouring rows sometimes repeat a cell, sometimes differ by a
    // prefix ("Doc" against "Doc 1", "org.a" against "org.ab") and sometimes return to an earlier
    // value.
    for (int i = 0; i < 48; ++i) {
        auto s = segment(i * 0.25, i * 0.25 + 0.25);
        const QString& application = applications[i % 5];
        s.application =
            ApplicationIdentity{application, i % 5 == 0 ? application : QStringLiteral("App")};
        s.context = i % 8 == 3 ? FocusedContext::documentTitle(titles[i % 7])
                               : FocusedContext::windowTitle(titles[i % 7]);
        s.timeZone = SegmentTimeZone{zones[i % 4], i % 4 == 3 ? 0 : 3600};
        // Segments 4, 13, 22, 31 and 40 become gaps; odd i gives systemSleep (13, 31), even i
        // gives capturePaused (4, 22, 40).
        if (i % 9 == 4) {
            s.kind = ActivityKind::gap;
            s.gapReason = i % 2 ? GapReason::systemSleep : GapReason::capturePaused;
            s.application.reset();
            s.context = FocusedContext::none();
            s.evidence = ContextEvidence::none;
        }
        // Segments 5, 16, 27 and 38 get a browser domain.
        if (i % 11 == 5)
            s.browserDomain = BrowserDomain::fromHost(QStringLiteral("example.org"));
        all.append(s);
    }
    save(all);
    EXPECT_EQ(read(0, 24), all);
}

TEST_F(SegmentStore, SegmentIsStoredInTheAgreedColumnForms) {
    auto s = segment(9, 10);
    s.context = FocusedContext::documentTitle(QStringLiteral("notes"));
    save({s});
    // Checks the stored forms directly: identifier as text, instants as seconds, enums as their
    // case names, a missing gap reason as NULL and the context split into a kind and a title.
    const auto row = raw.rows(QStringLiteral("ActivitySegmentEntity")).first();
    EXPECT_EQ(row.value(QStringLiteral("id")).toString(), uuidText(s.id));
    EXPECT_EQ(row.value(QStringLiteral("start")).toDouble(), s.start.secondsSinceReferenceDate);
    EXPECT_EQ(row.value(QStringLiteral("kindRaw")).toString(), QStringLiteral("work"));
    EXPECT_FALSE(row.value(QStringLiteral("gapReasonRaw")).isValid());
    EXPECT_EQ(row.value(QStringLiteral("contextKindRaw")).toString(), QStringLiteral("document"));
    EXPECT_EQ(row.value(QStringLiteral("contextTitle")).toString(), QStringLiteral("notes"));
    EXPECT_EQ(row.value(QStringLiteral("evidenceRaw")).toString(),
              QStringLiteral("applicationAndWindow"));
    EXPECT_EQ(row.value(QStringLiteral("utcOffsetSeconds")).toLongLong(), 3600);
}

// With the segment at 9 to 10, a read from 9:59 to 11 or from 8 to 9:01 overlaps it. A read from
// 10 to 11 or from 8 to 9 only touches an end and finds nothing. An empty interval (9.5 to 9.5) or
// an inverted one (10 to 9) also finds nothing.
TEST_F(SegmentStore, OverlapIsStrictOnBothEndsAndSegmentsComeBackWhole) {
    const auto nineToTen = segment(9, 10);
    save({nineToTen});
    struct Case {
        double from, to;
        bool included;
    };
    for (const auto& c :
         {Case{9.0 + 59.0 / 60, 11, true}, Case{8, 9.0 + 1.0 / 60, true}, Case{9.25, 9.5, true},
          Case{10, 11, false}, Case{8, 9, false}, Case{9.5, 9.5, false}, Case{10, 9, false}}) {
        SCOPED_TRACE(testing::Message() << c.from << "-" << c.to);
        const auto found = read(c.from, c.to);
        // A read inside the segment still returns the whole 9 to 10 segment, not a clipped one.
        EXPECT_EQ(found, c.included ? QList<ActivitySegment>{nineToTen} : QList<ActivitySegment>{});
    }
}

// Reads look back only as far as the longest stored segment reaches, so a segment far longer
// than the others, one made longer by a later save and one a save shortens again must all be
// found exactly where they overlap, domain and all.
TEST_F(SegmentStore, SegmentsOfAnyLengthAreReadWhereverTheyOverlap) {
    QList<ActivitySegment> days;
    // Ten day segments, each from 9 to 17 on day 0 through day 9.
    for (int day = 0; day < 10; ++day)
        days.append(segment(24.0 * day + 9, 24.0 * day + 17));
    // Runs from hour -1 to hour 169, far longer than any day segment, and has a domain that must
    // come back with it.
    auto week = segment(-1, 24 * 7 + 1);
    week.browserDomain = BrowserDomain::fromHost(QStringLiteral("docs.example"));
    auto growing = segment(30, 31);
    save(days + QList<ActivitySegment>{week, growing});

    // Longer than a week, a read sizes its list from a count first; shorter, it does not.
    EXPECT_EQ(read(-2, 24 * 10), (QList<ActivitySegment>{week, days[0], growing} + days.mid(1)));
    // Hours 156 to 157 fall inside day 6 (153 to 161) and inside the week, which is found though
    // it started 157 hours earlier.
    EXPECT_EQ(read(24 * 6 + 12, 24 * 6 + 13), (QList<ActivitySegment>{week, days[6]}));
    // From 169 to 177 touches only the week's end and day 7's start, so strict overlap finds
    // nothing.
    EXPECT_EQ(read(24 * 7 + 1, 24 * 7 + 9), QList<ActivitySegment>{});
    EXPECT_EQ(read(24 * 9, 24 * 10), QList<ActivitySegment>{days[9]});

    // Growing now ends at hour 228, inside day 9 (225 to 233), so a read at 227 to 228 finds it
    // although it starts at hour 30; it sorts first by start.
    growing.end = at(24 * 9 + 12);
    save({growing});
    EXPECT_EQ(read(24 * 9 + 11, 24 * 9 + 12), (QList<ActivitySegment>{growing, days[9]}));

    // The week shrinks to end at 0, so the read at 156 to 157 no longer finds it; growing, 30 to
    // 228, now covers that hour instead.
    week.end = at(0);
    save({week});
    EXPECT_EQ(read(24 * 6 + 12, 24 * 6 + 13), (QList<ActivitySegment>{growing, days[6]}));
    EXPECT_EQ(read(-2, 0.5), QList<ActivitySegment>{week});
}

// The two tied segments differ only by identifier, and the text beginning 0a sorts before the one
// beginning b0.
TEST_F(SegmentStore, OrderIsStartThenEndThenIdentifierText) {
    const auto low = QUuid::fromString(QStringLiteral("0a000000-0000-0000-0000-000000000000"));
    const auto high = QUuid::fromString(QStringLiteral("b0000000-0000-0000-0000-000000000000"));
    const auto longer = segment(9, 11);
    const auto shorter = segment(9, 10);
    const auto tieHigh = segment(8, 9, high);
    const auto tieLow = segment(8, 9, low);
    save({longer, tieHigh, shorter, tieLow});
    // Same start 9: the shorter segment, ending at 10, comes before the one ending at 11.
    EXPECT_EQ(read(0, 24), (QList<ActivitySegment>{tieLow, tieHigh, shorter, longer}));
}

TEST_F(SegmentStore, SavingAKnownIdentifierReplacesTheSegmentAndItsDomain) {
    auto first = segment(9, 10);
    first.browserDomain = BrowserDomain::fromHost(QStringLiteral("old.example"));
    save({first});
    auto retried = first;
    retried.end = at(10.5);
    // The replacement has no domain, so saving it must also remove the earlier domain row rather
    // than leave it behind.
    retried.browserDomain.reset();
    save({retried});
    EXPECT_EQ(read(0, 24), QList<ActivitySegment>{retried});
    EXPECT_EQ(raw.count(QStringLiteral("ActivitySegmentEntity")), 1);
    EXPECT_EQ(raw.count(QStringLiteral("SegmentBrowserDomainEntity")), 0);
}

TEST_F(SegmentStore, SegmentThatDoesNotEndAfterItsStartRefusesTheWholeBatch) {
    const auto good = segment(9, 10);
    // A zero-length segment counts as not ending after its start.
    const auto empty = segment(11, 11);
    try {
        save({good, empty});
        FAIL() << "the batch was accepted";
    } catch (const InvalidSegmentError& error) {
        EXPECT_EQ(error.segmentID(), empty.id);
    }
    // The valid segment saved before it in the batch is not stored either.
    EXPECT_EQ(raw.count(QStringLiteral("ActivitySegmentEntity")), 0);
}

TEST_F(SegmentStore, FailedBatchStoresNothingAlsoAfterALaterSave) {
    // A trigger on the raw connection aborts any insert whose application name is poison, making
    // the third segment's insert fail partway through the batch.
    raw.execute(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON ActivitySegmentEntity WHEN "
        "NEW.applicationName = 'poison' BEGIN SELECT RAISE(ABORT, 'refused by test'); END"));
    auto first = segment(8, 9);
    first.browserDomain = BrowserDomain::fromHost(QStringLiteral("example.org"));
    const auto poisoned =
        withApplication(segment(9, 10), QStringLiteral("x"), QStringLiteral("poison"));
    // The failure surfaces as DatabaseError, not as a validation error, since every segment in the
    // batch is well formed.
    EXPECT_THROW(save({first, segment(8.5, 9), poisoned}), DatabaseError);
    raw.execute(QStringLiteral("DROP TRIGGER refuse"));

    const auto later = segment(12, 13);
    save({later});
    EXPECT_EQ(read(0, 24), QList<ActivitySegment>{later});
    // The domain row of the first segment, written before the failing insert, must be gone too.
    EXPECT_EQ(raw.count(QStringLiteral("SegmentBrowserDomainEntity")), 0);

    // The caller keeps the failed batch and saves it again: each segment is stored once.
    save({first});
    EXPECT_EQ(read(0, 24), (QList<ActivitySegment>{first, later}));
}

TEST_F(SegmentStore, UnreadableRowsFailTheReadWithTheirField) {
    struct Case {
        const char* name;
        QVariantMap changes;
        const char* field;
    };
    const QVariant absent;
    // Each change is written over an otherwise valid 9 to 10 row; the field is the name the error
    // must report.
    const QList<Case> cases{
        {"equal instants", {{"end", at(9).secondsSinceReferenceDate}}, "interval"},
        {"end before start", {{"end", at(8.5).secondsSinceReferenceDate}}, "interval"},
        {"bad interval hides bad kind",
         {{"end", at(9).secondsSinceReferenceDate}, {"kindRaw", "Work"}},
         "interval"},
        {"kind in other case", {{"kindRaw", "Work"}}, "kind"},
        {"unknown evidence", {{"evidenceRaw", "window"}}, "evidence"},
        {"unknown origin", {{"originRaw", "imported"}}, "origin"},
        {"unknown gap reason", {{"gapReasonRaw", "sleep"}}, "gapReason"},
        {"context kind without title", {{"contextTitle", absent}}, "context"},
        {"context title without kind", {{"contextKindRaw", absent}}, "context"},
        {"unknown context kind", {{"contextKindRaw", "tab"}}, "contextKind"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh store per case, so one case's bad row cannot fail another case's read.
        InMemoryStore fresh;
        RawRows rows(*fresh.container);
        const auto stored = segment(9, 10);
        auto row = RawRows::segmentRow(stored);
        for (auto it = c.changes.cbegin(); it != c.changes.cend(); ++it)
            row.insert(it.key(), it.value());
        rows.insert(QStringLiteral("ActivitySegmentEntity"), row);
        const auto error = persistenceErrorOf([&] {
            awaitTask(fresh.segments->segments(DateInterval{at(0), at(24)}));
        });
        EXPECT_EQ(error,
                  PersistenceError::unreadableRecord(stored.id, QString::fromLatin1(c.field)));
        EXPECT_EQ(error.message(), QStringLiteral("A stored activity record could not be read "
                                                  "(field: %1).")
                                       .arg(QString::fromLatin1(c.field)));
    }
}

// A row with a bundle identifier but no name reads with the identifier as its name; a row without
// an identifier reads as having no application, even though its name is still stored.
TEST_F(SegmentStore, ApplicationFallsBackToItsIdentifierAndNeedsOne) {
    auto named = RawRows::segmentRow(segment(9, 10));
    named.insert(QStringLiteral("applicationName"), QVariant());
    auto nameless = RawRows::segmentRow(segment(10, 11));
    nameless.insert(QStringLiteral("bundleIdentifier"), QVariant());
    raw.insert(QStringLiteral("ActivitySegmentEntity"), named);
    raw.insert(QStringLiteral("ActivitySegmentEntity"), nameless);
    const auto found = read(0, 24);
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].application, (ApplicationIdentity{QStringLiteral("org.gnome.Terminal"),
                                                         QStringLiteral("org.gnome.Terminal")}));
    // found[1] is the 10 to 11 row, since results are ordered by start.
    EXPECT_EQ(found[1].application, std::nullopt);
}

TEST_F(SegmentStore, OneUnreadableRowAmongManyFailsTheWholeRead) {
    QList<ActivitySegment> batch;
    for (int i = 0; i < 10; ++i)
        batch.append(segment(i, i + 0.5));
    save(batch);
    // The fifth segment, 4 to 4.5, gets a kind text no case matches.
    raw.execute(QStringLiteral("UPDATE ActivitySegmentEntity SET kindRaw = 'busy' WHERE id = '%1'")
                    .arg(uuidText(batch[4].id)));
    // The error names the bad segment, not the first row read.
    EXPECT_EQ(persistenceErrorOf([&] { read(0, 24); }),
              PersistenceError::unreadableRecord(batch[4].id, QStringLiteral("kind")));
    // From 0 to 4 covers segments 0 to 3 only: the bad one starts exactly at 4, so the read never
    // decodes it and succeeds.
    EXPECT_EQ(read(0, 4).size(), 4);
}

// Reads keep their statements from one read to the next: neither a read stopped by a bad row
// nor one that ran through may leave a read open, which would keep other connections waiting.
TEST_F(SegmentStore, AReadLeavesNothingOpenWhetherItFailsOrNot) {
    QList<ActivitySegment> batch;
    for (int i = 0; i < 10; ++i)
        batch.append(segment(i, i + 0.5));
    save(batch);
    const QString setKind =
        QStringLiteral("UPDATE ActivitySegmentEntity SET kindRaw = '%1' WHERE id = '%2'");
    raw.execute(setKind.arg(QStringLiteral("busy"), uuidText(batch[4].id)));
    // Both read lengths fail, the second going past a week and so through the read that counts
    // first.
    EXPECT_ANY_THROW(read(0, 24));
    EXPECT_ANY_THROW(read(0, 24 * 8));
    // Once the row is repaired, both reads must run again from their kept statements and return
    // all ten segments.
    raw.execute(setKind.arg(QStringLiteral("work"), uuidText(batch[4].id)));
    EXPECT_EQ(read(0, 24), batch);
    EXPECT_EQ(read(0, 24 * 8), batch);
    // The raw UPDATE on another connection must succeed after those reads, and the next read must
    // see the new title.
    raw.execute(QStringLiteral("UPDATE ActivitySegmentEntity SET contextTitle = 'build'"));
    EXPECT_EQ(read(9, 10).first().context, FocusedContext::windowTitle(QStringLiteral("build")));
}

TEST_F(SegmentStore, DomainRowThatIsNoHostFailsEveryReadOfItsSegment) {
    // Neither an empty host nor one with a path is a host.
    for (const auto& host : {QString(), QStringLiteral("example.org/path")}) {
        SCOPED_TRACE(host.toStdString());
        InMemoryStore fresh;
        RawRows rows(*fresh.container);
        const auto s = segment(9, 10);
        awaitTask(fresh.segments->saveSegments({s}));
        rows.insert(
            QStringLiteral("SegmentBrowserDomainEntity"),
            {{QStringLiteral("segmentID"), uuidText(s.id)}, {QStringLiteral("host"), host}});
        // A short read inside the segment and a whole-day read both fail, naming the segment and
        // segment.browserDomain.
        for (const auto& interval : {DateInterval{at(9.5), at(9.6)}, DateInterval{at(0), at(24)}}) {
            EXPECT_EQ(
                persistenceErrorOf([&] { awaitTask(fresh.segments->segments(interval)); }),
                PersistenceError::unreadableRecord(s.id, QStringLiteral("segment.browserDomain")));
        }
        // A read from 10 to 11 does not overlap the segment, so its bad domain row is never
        // loaded.
        EXPECT_TRUE(awaitTask(fresh.segments->segments(DateInterval{at(10), at(11)})).isEmpty());
    }
}

// The editor is seen at 9 to 10 as A and at 10 to 11 as B: the name from the segment ending
// latest, B, wins, with last seen 11. The bundle unknown is skipped but Unknown is kept, so the
// skip is case-sensitive.
TEST_F(SegmentStore, ObservedApplicationsKeepTheLatestNameAndSkipUnknown) {
    const auto bundle = QStringLiteral("org.example.editor");
    save({withApplication(segment(10, 11), bundle, QStringLiteral("B")),
          withApplication(segment(9, 10), bundle, QStringLiteral("A")),
          withApplication(segment(8, 11), QStringLiteral("org.example.zeta"), QStringLiteral("Z")),
          withApplication(segment(7, 8), QStringLiteral("unknown"), QStringLiteral("?")),
          withApplication(segment(7, 8.5), QStringLiteral("Unknown"), QStringLiteral("U"))});
    // A raw row with no name: its entry uses the bundle identifier as the name.
    auto nameless = RawRows::segmentRow(segment(6, 9));
    nameless.insert(QStringLiteral("bundleIdentifier"), QStringLiteral("org.example.bare"));
    nameless.insert(QStringLiteral("applicationName"), QVariant());
    raw.insert(QStringLiteral("ActivitySegmentEntity"), nameless);
    // A segment without an application adds no entry.
    auto noApplication = segment(11, 12);
    noApplication.application.reset();
    save({noApplication});

    // Entries come most recently seen first, and the two last seen at 11 fall here in identifier
    // order.
    EXPECT_EQ(observed(),
              (QList<ObservedApplication>{
                  {bundle, QStringLiteral("B"), at(11)},
                  {QStringLiteral("org.example.zeta"), QStringLiteral("Z"), at(11)},
                  {QStringLiteral("org.example.bare"), QStringLiteral("org.example.bare"), at(9)},
                  {QStringLiteral("Unknown"), QStringLiteral("U"), at(8.5)}}));
}

TEST_F(SegmentStore, RecordedRangeSpansEarliestStartToLatestEnd) {
    EXPECT_EQ(range(), std::nullopt);
    // The range takes the earliest start (7, from the middle segment) and the latest end (12, from
    // the same one), not the first or last saved.
    save({segment(8, 9), segment(7, 12), segment(10, 11)});
    EXPECT_EQ(range(), (DateInterval{at(7), at(12)}));
}

// A raw row whose end equals its start spans nothing, so the range is absent rather than an empty
// interval.
TEST_F(SegmentStore, RecordedRangeOfOnlyAnEmptySegmentIsNothing) {
    auto row = RawRows::segmentRow(segment(9, 10));
    row.insert(QStringLiteral("end"), at(9).secondsSinceReferenceDate);
    raw.insert(QStringLiteral("ActivitySegmentEntity"), row);
    EXPECT_EQ(range(), std::nullopt);
}

TEST_F(SegmentStore, EmptyBatchWritesNothing) {
    save({});
    EXPECT_EQ(raw.count(QStringLiteral("ActivitySegmentEntity")), 0);
}

// A second repository on the same container must read what the first wrote, and the reverse.
TEST_F(SegmentStore, AnotherStoreObjectOnTheSameContainerSeesSavedSegments) {
    PersistentActivitySegmentRepository other(store.container);
    const auto s = segment(9, 10);
    awaitTask(other.saveSegments({s}));
    EXPECT_EQ(read(0, 24), QList<ActivitySegment>{s});
}
