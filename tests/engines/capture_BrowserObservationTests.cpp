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
