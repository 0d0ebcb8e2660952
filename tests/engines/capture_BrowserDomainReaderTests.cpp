#include "capture/BrowserContextState.h"
#include "capture/BrowserDomainReader.h"

#include "support/FakeBrowserScripting.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::test;

namespace {

const QString kSafari = QStringLiteral("com.apple.Safari");
const QString kChrome = QStringLiteral("com.google.Chrome");
const QString kSafariTab = QStringLiteral(
    "tell application id \"com.apple.Safari\" to get URL of current tab of front window");
const QString kSafariDocument =
    QStringLiteral("tell application id \"com.apple.Safari\" to get URL of front document");
const QString kChromeTab = QStringLiteral(
    "tell application id \"com.google.Chrome\" to get URL of active tab of front window");

class BrowserDomainReaderTest : public ::testing::Test {
protected:
    BrowserDomainReaderTest() { scripting->running = {kSafari, kChrome}; }

    BrowserDomainReading read(const QString& bundleIdentifier) {
        return QCoro::waitFor(reader.readDomain(bundleIdentifier));
    }

    std::shared_ptr<FakeBrowserScripting> scripting = std::make_shared<FakeBrowserScripting>();
    BrowserDomainReader reader{SupportedBrowser::all(), scripting};
};

BrowserDomainReading domainReading(const QString& host) {
    return BrowserDomainReading::domain(*BrowserDomain::fromHost(host));
}

} // namespace

TEST(SupportedBrowsers, AreSafariThenChromeWithTheirLocationExpressions) {
    const auto& all = SupportedBrowser::all();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0],
              (SupportedBrowser{kSafari,
                                "Safari",
                                {"URL of current tab of front window", "URL of front document"}}));
    EXPECT_EQ(all[1],
              (SupportedBrowser{kChrome, "Google Chrome", {"URL of active tab of front window"}}));
}

TEST_F(BrowserDomainReaderTest, FrontTabAddressGivesOnlyItsNormalizedHost) {
    scripting->scriptAnswers[kSafariTab] =
        QStringLiteral("  HTTPS://WWW.Example.COM/a/b?q=secret ");
    EXPECT_EQ(read(kSafari), domainReading("www.example.com"));
    EXPECT_EQ(scripting->scripts(), QStringList{kSafariTab});
    EXPECT_EQ(scripting->consentCalls(),
              (QList<FakeBrowserScripting::ConsentCall>{{kSafari, false}}));
}

TEST_F(BrowserDomainReaderTest, UnclassifiedScriptErrorTriesTheNextExpression) {
    scripting->scriptAnswers[kSafariTab] = std::int32_t(-1728);
    scripting->scriptAnswers[kSafariDocument] = QStringLiteral("http://news.example.org/");
    EXPECT_EQ(read(kSafari), domainReading("news.example.org"));

    scripting->scriptAnswers[kSafariDocument] = std::int32_t(-2753);
    EXPECT_EQ(read(kSafari), BrowserDomainReading::failed(-2753)) << "the last expression's code";
    EXPECT_EQ(scripting->scripts(),
              (QStringList{kSafariTab, kSafariDocument, kSafariTab, kSafariDocument}));
}

TEST_F(BrowserDomainReaderTest, AddressesWithoutAWebHostGiveNoDomain) {
    for (const char* address :
         {"file:///Users/me/notes.txt", "about:blank", "chrome://settings", "https://", ""}) {
        scripting->scriptAnswers[kChromeTab] = QString::fromUtf8(address);
        EXPECT_EQ(read(kChrome), BrowserDomainReading::pageHasNoWebDomain()) << address;
    }
}

TEST_F(BrowserDomainReaderTest, ClassifiedScriptErrorsStopTheRead) {
    const struct {
        std::int32_t code;
        BrowserDomainReading expected;
    } cases[] = {
        {-1744, BrowserDomainReading::notDetermined()},
        {-1743, BrowserDomainReading::notAuthorized()},
        {-600, BrowserDomainReading::browserNotRunning()},
    };
    for (const auto& c : cases) {
        scripting->scriptAnswers[kSafariTab] = c.code;
        scripting->scriptAnswers[kSafariDocument] = QStringLiteral("https://example.com");
        EXPECT_EQ(read(kSafari), c.expected) << c.code;
        EXPECT_EQ(scripting->scripts().last(), kSafariTab) << "no second expression";
    }
}

TEST_F(BrowserDomainReaderTest, ConsentAnswersDecideBeforeAnyScriptRuns) {
    const struct {
        std::optional<std::int32_t> status;
        BrowserDomainReading expected;
    } cases[] = {
        {-1744, BrowserDomainReading::notDetermined()},
        {std::nullopt, BrowserDomainReading::notDetermined()},
        {-1743, BrowserDomainReading::notAuthorized()},
        {-50, BrowserDomainReading::notAuthorized()},
        {-600, BrowserDomainReading::browserNotRunning()},
    };
    for (const auto& c : cases) {
        scripting->consentStatus[kChrome] = c.status;
        EXPECT_EQ(read(kChrome), c.expected) << c.status.value_or(1);
    }
    EXPECT_TRUE(scripting->scripts().isEmpty());
    for (const auto& call : scripting->consentCalls())
        EXPECT_FALSE(call.askUser) << "a read never prompts";
}

TEST_F(BrowserDomainReaderTest, UnsupportedOrStoppedBrowsersAreAnsweredWithoutAskingTheBrowser) {
    EXPECT_EQ(read("org.mozilla.firefox"), BrowserDomainReading::unsupportedBrowser());
    EXPECT_EQ(read("com.apple.safari"), BrowserDomainReading::unsupportedBrowser())
        << "identifiers compare exactly";
    EXPECT_TRUE(scripting->runningChecks().isEmpty());

    scripting->running.remove(kChrome);
    EXPECT_EQ(read(kChrome), BrowserDomainReading::browserNotRunning());
    EXPECT_TRUE(scripting->consentCalls().isEmpty());
    EXPECT_TRUE(scripting->scripts().isEmpty());
}

TEST(BrowserDomainReader, BrowserOutsideTheReadersOwnListIsUnsupported) {
    auto scripting = std::make_shared<FakeBrowserScripting>();
    scripting->running = {kSafari, kChrome};
    BrowserDomainReader chromeOnly({SupportedBrowser::all()[1]}, scripting);
    EXPECT_EQ(QCoro::waitFor(chromeOnly.readDomain(kSafari)),
              BrowserDomainReading::unsupportedBrowser());

    SupportedBrowser alteredSafari = SupportedBrowser::all()[0];
    alteredSafari.locationExpressions.removeLast();
    BrowserDomainReader altered({alteredSafari}, scripting);
    EXPECT_EQ(QCoro::waitFor(altered.readDomain(kSafari)),
              BrowserDomainReading::unsupportedBrowser())
        << "entries compare in full";
    EXPECT_TRUE(scripting->runningChecks().isEmpty());
}

TEST_F(BrowserDomainReaderTest, ConsentChecksAskTheUserOnlyWhenRequesting) {
    scripting->consentStatus[kSafari] = -1744;
    EXPECT_EQ(QCoro::waitFor(reader.automationAccessStatus(kSafari)),
              AutomationConsent::needsConsent);
    scripting->consentStatus[kSafari] = 0;
    EXPECT_EQ(QCoro::waitFor(reader.requestAutomationAccess(kSafari)), AutomationConsent::granted);
    EXPECT_EQ(scripting->consentCalls(),
              (QList<FakeBrowserScripting::ConsentCall>{{kSafari, false}, {kSafari, true}}));
}

TEST(BrowserDomainReader, ConsentStatusesMapToAnswers) {
    using C = AutomationConsent;
    const std::pair<std::optional<std::int32_t>, C> cases[] = {
        {0, C::granted},
        {-1744, C::needsConsent},
        {std::nullopt, C::needsConsent},
        {-600, C::browserNotRunning},
        {-1743, C::denied},
        {1, C::denied},
    };
    for (const auto& [status, expected] : cases)
        EXPECT_EQ(BrowserDomainReader::consentForStatus(status), expected) << status.value_or(99);
}

TEST(BrowserContextStateDerivation, FollowsTheSettingTheReaderAndTheBrowsersAnswers) {
    using C = AutomationConsent;
    using S = BrowserContextState;
    const struct {
        bool enabled;
        bool hasReader;
        QList<C> answers;
        S expected;
    } cases[] = {
        {false, true, {C::granted}, S::off},
        {true, false, {C::granted}, S::unavailable},
        {true, true, {C::denied, C::granted}, S::active},
        {true, true, {C::needsConsent, C::denied}, S::denied},
        {true, true, {C::needsConsent, C::browserNotRunning}, S::needsPermission},
        {true, true, {}, S::needsPermission},
    };
    for (const auto& c : cases)
        EXPECT_EQ(browserContextState(c.enabled, c.hasReader, c.answers), c.expected)
            << rawValue(c.expected).toStdString();
}
