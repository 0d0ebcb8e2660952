#include "support/CaptureHarness.h"

using namespace marrowby;
using marrowby::test::CaptureHarness;
using marrowby::test::FakeBrowserDomainReader;

namespace {

class CaptureBrowserTest : public CaptureHarness {
protected:
    const ApplicationIdentity chrome{QStringLiteral("google-chrome"),
                                     QStringLiteral("Google Chrome")};
    static constexpr std::int32_t kChromePid = 300;

    void SetUp() override {
        browserReader = std::make_shared<FakeBrowserDomainReader>();
        browserReader->reading =
            BrowserDomainReading::domain(*BrowserDomain::fromHost(QStringLiteral("example.com")));
        windows->byProcess.insert(
            kChromePid, FocusedWindowReading::window(QStringLiteral("Docs"), std::nullopt));
        frontmost->current = FrontmostApplicationSnapshot{editor, kEditorPid, {}};
    }
    static std::optional<BrowserDomain> host(const char* text) {
        return BrowserDomain::fromHost(QString::fromLatin1(text));
    }
};

} // namespace

TEST_F(CaptureBrowserTest, DomainChangesAtThePollStartNewSegmentsWithTheSameTitle) {
    build(true, true);
    start();
    EXPECT_TRUE(browserReader->reads.isEmpty()); // the editor is no browser
    bringToFront(chrome, kChromePid);
    EXPECT_EQ(coordinator->builder().open()->browserDomain, host("example.com"));

    browserReader->reading = BrowserDomainReading::domain(*host("other.org"));
    advance(3);
    ASSERT_EQ(repository->saved.size(), 1); // the editor was in front for no time at all
    EXPECT_EQ(repository->saved[0].browserDomain, host("example.com"));
    EXPECT_EQ(repository->saved[0].end, at("2026-05-04T09:00:03"));
    EXPECT_EQ(coordinator->builder().open()->browserDomain, host("other.org"));
    EXPECT_EQ(coordinator->builder().open()->context,
              FocusedContext::windowTitle(QStringLiteral("Docs")));

    browserReader->reading = BrowserDomainReading::failed(-1728);
    advance(3); // a failed read drops the domain
    EXPECT_EQ(repository->saved.size(), 2);
    EXPECT_FALSE(coordinator->builder().open()->browserDomain);
    advance(3); // a second failed read changes nothing
    EXPECT_EQ(repository->saved.size(), 2);
}

TEST_F(CaptureBrowserTest, BrowserContextOffMeansNoReads) {
    build(true, false);
    start();
    bringToFront(chrome, kChromePid);
    advance(9);
    EXPECT_TRUE(browserReader->reads.isEmpty());
    EXPECT_FALSE(coordinator->builder().open()->browserDomain);

    coordinator->setBrowserContextEnabled(true);
    advance(3);
    EXPECT_EQ(browserReader->reads, QStringList{QStringLiteral("google-chrome")});
    EXPECT_EQ(coordinator->builder().open()->browserDomain, host("example.com"));
}

TEST_F(CaptureBrowserTest, AReaderWithoutChromeNeverSamplesIt) {
    browserReader->browsers = {SupportedBrowser::all().first()}; // Firefox only
    build(true, true);
    start();
    bringToFront(chrome, kChromePid);
    advance(9);
    EXPECT_TRUE(browserReader->reads.isEmpty());
    EXPECT_FALSE(coordinator->builder().open()->browserDomain);
}

TEST_F(CaptureBrowserTest, AReadingForABrowserNoLongerObservedIsIgnored) {
    build(true, true);
    start();
    bringToFront(chrome, kChromePid);
    browserReader->reading = BrowserDomainReading::domain(*host("other.org"));
    // The user switches away before the poll: the poll finds Chrome no longer in front.
    bringToFront(terminal, kTerminalPid);
    const qsizetype saved = repository->saved.size();
    const qsizetype reads = browserReader->reads.size();
    advance(3);
    EXPECT_EQ(repository->saved.size(), saved);
    EXPECT_EQ(browserReader->reads.size(), reads);
    EXPECT_EQ(coordinator->builder().open()->application, terminal);
}

TEST_F(CaptureBrowserTest, ThePollTicksOnlyWhileABrowserIsObservedWithBrowserContextOn) {
    // A resting poll holds no timer: the only sleep left is the 15 s idle poll.
    const auto expectRests = [&](const char* when) {
        EXPECT_FALSE(coordinator->isBrowserPollTicking()) << when;
        EXPECT_EQ(clock->sleepingCount(), 1u) << when;
    };
    const auto expectTicks = [&](const char* when) {
        EXPECT_TRUE(coordinator->isBrowserPollTicking()) << when;
        EXPECT_EQ(clock->sleepingCount(), 2u) << when;
    };
    build(true, false);
    start();
    expectRests("the editor in front, browser context off");
    bringToFront(chrome, kChromePid);
    expectRests("Chrome in front, browser context off");
    advance(9);
    EXPECT_TRUE(browserReader->reads.isEmpty());

    coordinator->setBrowserContextEnabled(true);
    drain();
    expectTicks("Chrome in front, browser context on");
    advance(3);
    EXPECT_EQ(browserReader->reads.size(), 1);

    bringToFront(terminal, kTerminalPid);
    advance(3); // the tick that finds no browser is the last one
    expectRests("the terminal in front");
    const qsizetype reads = browserReader->reads.size();
    advance(30);
    EXPECT_EQ(browserReader->reads.size(), reads);

    bringToFront(chrome, kChromePid);
    expectTicks("Chrome in front again");
    advance(3);
    EXPECT_EQ(browserReader->reads.size(), reads + 2) << "the observation's read and the tick's";

    coordinator->requestPause(std::nullopt, 0, clock->now());
    drain();
    advance(3);
    expectRests("paused");
    coordinator->requestResume(clock->now());
    drain();
    expectTicks("resumed with Chrome in front");
    EXPECT_EQ(shutdown(), CaptureShutdownOutcome::persisted()) << "a resting poll ends on shutdown";
}

namespace {

// The reader polls on its own thread (as the accessibility reader does) and the frontmost
// application can be asked there: the coordinator hands the poll to that thread.
class CaptureBrowserOffThreadTest : public CaptureBrowserTest {
protected:
    const ApplicationIdentity firefox{QStringLiteral("firefox"), QStringLiteral("Firefox")};
    static constexpr std::int32_t kFirefoxPid = 400;

    void SetUp() override {
        CaptureBrowserTest::SetUp();
        browserReader->pollOnOwnThread();
        frontmost->anyThread = true;
        windows->byProcess.insert(
            kFirefoxPid, FocusedWindowReading::window(QStringLiteral("Mail"), std::nullopt));
    }
    // One tick of the poll and whatever it handed over handled.
    void pollOnce() {
        browserReader->pollOnce();
        drain();
    }
    qsizetype pollReads() { return browserReader->pollReads().size(); }
};

} // namespace

TEST_F(CaptureBrowserOffThreadTest, OnlyAChangedReadingReachesTheCoordinatorWithinOnePoll) {
    build(true, true);
    start();
    bringToFront(chrome, kChromePid);
    ASSERT_NE(browserReader->poll, nullptr);
    EXPECT_TRUE(coordinator->isBrowserPollTicking());
    EXPECT_EQ(clock->sleepingCount(), 1u) << "no poll producer: only the idle poll sleeps";
    EXPECT_EQ(coordinator->builder().open()->browserDomain, host("example.com"));

    browserReader->setPollReading(BrowserDomainReading::domain(*host("example.com")));
    advance(3);
    pollOnce();
    pollOnce();
    EXPECT_EQ(pollReads(), 2);
    EXPECT_TRUE(repository->saved.isEmpty()) << "the same page starts nothing";

    browserReader->setPollReading(BrowserDomainReading::domain(*host("other.org")));
    advance(3);
    pollOnce();
    ASSERT_EQ(repository->saved.size(), 1);
    EXPECT_EQ(repository->saved[0].browserDomain, host("example.com"));
    EXPECT_EQ(repository->saved[0].end, at("2026-05-04T09:00:06"));
    EXPECT_EQ(coordinator->builder().open()->browserDomain, host("other.org"));
    EXPECT_EQ(coordinator->builder().open()->context,
              FocusedContext::windowTitle(QStringLiteral("Docs")));

    // Back to the first page: compared with what the coordinator holds now, not at the start.
    browserReader->setPollReading(BrowserDomainReading::domain(*host("example.com")));
    advance(3);
    pollOnce();
    ASSERT_EQ(repository->saved.size(), 2);
    EXPECT_EQ(coordinator->builder().open()->browserDomain, host("example.com"));

    browserReader->setPollReading(BrowserDomainReading::failed(-1712));
    advance(3);
    pollOnce(); // a failed read ends the domain
    ASSERT_EQ(repository->saved.size(), 3);
    EXPECT_FALSE(coordinator->builder().open()->browserDomain);
    pollOnce(); // a second one changes nothing
    EXPECT_EQ(repository->saved.size(), 3);

    // Another browser in front: the next tick reads that one.
    browserReader->reading = BrowserDomainReading::domain(*host("mail.example"));
    browserReader->setPollReading(BrowserDomainReading::domain(*host("news.example")));
    bringToFront(firefox, kFirefoxPid);
    EXPECT_EQ(coordinator->builder().open()->browserDomain, host("mail.example"));
    pollOnce();
    EXPECT_EQ(browserReader->pollReads().last(), QStringLiteral("firefox"));
    EXPECT_EQ(coordinator->builder().open()->application, firefox);
    EXPECT_EQ(coordinator->builder().open()->browserDomain, host("news.example"));
}

TEST_F(CaptureBrowserOffThreadTest, ThePollRunsOnlyWhileABrowserIsObservedWithBrowserContextOn) {
    browserReader->setPollReading(BrowserDomainReading::domain(*host("other.org")));
    const auto expectStopped = [&](const char* when) {
        EXPECT_FALSE(coordinator->isBrowserPollTicking()) << when;
        const qsizetype reads = pollReads();
        pollOnce();
        EXPECT_EQ(pollReads(), reads) << when;
    };
    const auto expectReads = [&](const char* when) {
        EXPECT_TRUE(coordinator->isBrowserPollTicking()) << when;
        const qsizetype reads = pollReads();
        pollOnce();
        EXPECT_EQ(pollReads(), reads + 1) << when;
    };
    build(true, false);
    start();
    expectStopped("the editor in front, browser context off");
    bringToFront(chrome, kChromePid);
    expectStopped("Chrome in front, browser context off");

    coordinator->setBrowserContextEnabled(true);
    drain();
    expectReads("Chrome in front, browser context on");
    coordinator->setBrowserContextEnabled(false);
    drain();
    expectStopped("browser context turned off");
    coordinator->setBrowserContextEnabled(true);
    drain();

    bringToFront(terminal, kTerminalPid);
    expectStopped("the terminal in front");
    bringToFront(chrome, kChromePid);
    expectReads("Chrome in front again");

    // Chrome left the front, its activation not yet handled: the poll asks before it reads.
    frontmost->clear();
    const qsizetype reads = pollReads();
    browserReader->pollOnce();
    EXPECT_EQ(pollReads(), reads) << "Chrome is no longer in front";
    bringToFront(chrome, kChromePid);

    coordinator->requestPause(std::nullopt, 0, clock->now());
    drain();
    expectStopped("paused");
    coordinator->requestResume(clock->now());
    drain();
    expectReads("resumed with Chrome in front");
    sendBoundary(SystemBoundary::activitySuspended(GapReason::systemSleep, clock->now()));
    expectStopped("the machine asleep");
    EXPECT_EQ(shutdown(), CaptureShutdownOutcome::persisted());
    EXPECT_FALSE(coordinator->isBrowserPollTicking()) << "stopped with capture";
}
