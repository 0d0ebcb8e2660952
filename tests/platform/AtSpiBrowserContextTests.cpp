#include "platform/linux/atspi/AtSpiBrowserContext.h"
#include "support/FakeAtSpiBus.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

using namespace marrowby;
using marrowby::test::FakeAtSpiBus;
using marrowby::test::FakeBrowserProcesses;

namespace {

const QString kFirefox = QStringLiteral("firefox-esr");
const QString kChromium = QStringLiteral("chromium");
constexpr std::int64_t kFirefoxPid = 4100;
constexpr std::int64_t kChromiumPid = 5200;

std::uint64_t showing() {
    return FakeAtSpiBus::bits({AtSpiState::showing});
}
std::uint64_t activeShowing() {
    return FakeAtSpiBus::bits({AtSpiState::active, AtSpiState::showing});
}
QString path(int n) {
    return QStringLiteral("/org/a11y/atspi/accessible/%1").arg(n);
}

class AtSpiBrowserContextTest : public ::testing::Test {
public:
    std::shared_ptr<FakeAtSpiBus> bus = std::make_shared<FakeAtSpiBus>();
    std::shared_ptr<FakeBrowserProcesses> processes = std::make_shared<FakeBrowserProcesses>();
    AtSpiBrowserContext reader{SupportedBrowser::all(), bus, processes};
    AtSpiObject frontDocument;
    AtSpiObject backgroundDocument;

    // Firefox's shape: a frame with menus and tool bars, then one internal frame per tab, the
    // tab in front the only one showing.
    void firefox(const QString& address) {
        processes->byIdentity.insert(kFirefox, {kFirefoxPid, kFirefoxPid + 1});
        bus->addApplication(QStringLiteral(":1.9"), 1);
        const AtSpiObject app = bus->addApplication(QStringLiteral(":1.2"), kFirefoxPid);
        const AtSpiObject frame = bus->add(app, path(1), AtSpiRole::frame, activeShowing());
        const AtSpiObject menus = bus->add(frame, path(2), 63, showing()); // tool bar
        bus->add(menus, path(3), 33, showing());                           // menu
        const AtSpiObject panel = bus->add(frame, path(4), 39, showing());
        const AtSpiObject hiddenTab = bus->add(panel, path(5), 28, 0); // internal frame
        backgroundDocument =
            bus->add(hiddenTab, path(6), AtSpiRole::documentWeb, 0,
                     {{QStringLiteral("DocURL"), QStringLiteral("https://other.example/")}});
        const AtSpiObject tab = bus->add(panel, path(7), 28, showing());
        frontDocument = bus->add(tab, path(8), AtSpiRole::documentWeb, showing(),
                                 {{QStringLiteral("DocURL"), address}});
        bus->nodes[FakeAtSpiBus::key(frame)].embeds = {frontDocument};
    }

    // Firefox as it is on a real desktop: its window holds far more objects (sidebars, panels,
    // hidden tabs' content) than a walk of the tree visits before reaching the page.
    void crowdedFirefox(const QString& address) {
        firefox(address);
        const AtSpiObject frame{QStringLiteral(":1.2"), path(1)};
        for (int n = 0; n < 500; ++n)
            bus->add(frame, path(1000 + n), 39, showing()); // panels
        // The tabs come after the panels, as in the real tree.
        QList<AtSpiObject>& children = bus->nodes[FakeAtSpiBus::key(frame)].children;
        children.move(children.indexOf(AtSpiObject{frame.service, path(4)}), children.size() - 1);
    }

    // Chromium's shape: no window says it is active, helper windows show nothing, and the page
    // sits among the browser's panels once its accessibility is on. (This window names no
    // embedded page, so the reader has to look for it.)
    void chromium(const std::optional<QString>& address) {
        processes->byIdentity.insert(kChromium, {kChromiumPid});
        const AtSpiObject app = bus->addApplication(QStringLiteral(":1.40"), kChromiumPid);
        bus->add(app, path(1), AtSpiRole::frame, showing()); // a helper window, empty
        const AtSpiObject frame = bus->add(app, path(2), AtSpiRole::frame, showing());
        if (!address) {
            bus->nodes[FakeAtSpiBus::key(frame)].children.append(
                {app.service, QStringLiteral("/org/a11y/atspi/null")});
            return;
        }
        const AtSpiObject root = bus->add(frame, path(3), 39, showing());
        bus->add(root, path(4), 63, showing()); // tool bar
        bus->add(root, path(5), 39, 0);         // a hidden side panel
        const AtSpiObject content = bus->add(root, path(6), 39, showing());
        frontDocument = bus->add(content, path(7), AtSpiRole::documentWeb, showing(),
                                 {{QStringLiteral("URI"), *address}});
    }

    BrowserDomainReading read(const QString& identity) {
        return QCoro::waitFor(reader.readDomain(identity));
    }
    static BrowserDomainReading domain(const char* host) {
        return BrowserDomainReading::domain(*BrowserDomain::fromHost(QString::fromLatin1(host)));
    }
};

} // namespace

TEST_F(AtSpiBrowserContextTest, FirefoxGivesTheHostOfTheTabInFront) {
    firefox(QStringLiteral("https://Docs.Example.COM:8443/reports/q3?draft=1#top"));
    EXPECT_EQ(read(kFirefox), domain("docs.example.com"));
    // The window named its page: nothing else of it was walked, no other page was asked.
    EXPECT_EQ(bus->calls.last(), QStringLiteral("attribute DocURL ") + frontDocument.path);
    EXPECT_FALSE(bus->calls.contains(QStringLiteral("children ") + path(1)));
    for (const QString& call : bus->calls)
        EXPECT_FALSE(call.endsWith(backgroundDocument.path)) << call.toStdString();
    EXPECT_EQ(processes->scans, 0) << "a browser found on the bus needs no look at every process";
}

TEST_F(AtSpiBrowserContextTest, WithoutAnEmbeddedPageTheShowingTabIsFoundAmongTheWindows) {
    firefox(QStringLiteral("https://docs.example.com/"));
    bus->nodes[FakeAtSpiBus::key({QStringLiteral(":1.2"), path(1)})].embeds.clear();
    EXPECT_EQ(read(kFirefox), domain("docs.example.com"));
    // Menus and tool bars hold no pages and were not walked; the hidden tab was not asked.
    EXPECT_FALSE(bus->calls.contains(QStringLiteral("children ") + path(2)));
    EXPECT_FALSE(
        bus->calls.contains(QStringLiteral("attribute DocURL ") + backgroundDocument.path));
}

TEST_F(AtSpiBrowserContextTest, ChromiumGivesTheHostThroughItsUriAttribute) {
    chromium(QStringLiteral("http://127.0.0.2:8080/b/"));
    EXPECT_EQ(read(kChromium), domain("127.0.0.2"));
    EXPECT_EQ(bus->calls.last(), QStringLiteral("attribute URI ") + frontDocument.path);
}

TEST_F(AtSpiBrowserContextTest, AddressesWithoutAWebHostGiveNoDomain) {
    const char* addresses[] = {
        "file:///home/user/notes.html", "about:blank",   "about:newtab", "chrome://newtab/",
        "data:text/html,hello",         "http:///nohost"};
    for (const char* address : addresses) {
        bus = std::make_shared<FakeAtSpiBus>();
        processes = std::make_shared<FakeBrowserProcesses>();
        AtSpiBrowserContext fresh(SupportedBrowser::all(), bus, processes);
        firefox(QString::fromLatin1(address));
        EXPECT_EQ(fresh.readDomainNow(kFirefox), BrowserDomainReading::pageHasNoWebDomain())
            << address;
    }
}

TEST_F(AtSpiBrowserContextTest, ReadingsFollowWhatTheBusAndTheBrowserAllow) {
    struct Case {
        const char* name;
        std::function<void(AtSpiBrowserContextTest&)> arrange;
        QString browser;
        BrowserDomainReading expected;
    };
    const Case cases[] = {
        {"another application", [](auto&) {}, QStringLiteral("org.gnome.TextEditor"),
         BrowserDomainReading::unsupportedBrowser()},
        {"browser not running", [](auto&) {}, kFirefox, BrowserDomainReading::browserNotRunning()},
        {"accessibility switched off",
         [](auto& t) {
             t.firefox(QStringLiteral("https://example.com/"));
             t.bus->switchedOn = false;
         },
         kFirefox, BrowserDomainReading::notDetermined()},
        {"no bus launcher",
         [](auto& t) {
             t.firefox(QStringLiteral("https://example.com/"));
             t.bus->switchedOn = std::nullopt;
         },
         kFirefox, BrowserDomainReading::notDetermined()},
        {"accessibility bus unreachable",
         [](auto& t) {
             t.firefox(QStringLiteral("https://example.com/"));
             t.bus->registryFailure = AtSpiFailure::unreachable;
         },
         kFirefox, BrowserDomainReading::notDetermined()},
        {"browser not registered on the bus",
         [](auto& t) {
             t.firefox(QStringLiteral("https://example.com/"));
             t.bus->processes.insert(QStringLiteral(":1.2"), 77);
         },
         kFirefox, BrowserDomainReading::notAuthorized()},
        {"embedded page hidden behind another tab",
         [](auto& t) {
             t.firefox(QStringLiteral("https://example.com/"));
             t.bus->nodes[FakeAtSpiBus::key({QStringLiteral(":1.2"), path(1)})].embeds = {
                 t.backgroundDocument, t.frontDocument};
         },
         kFirefox, domain("example.com")},
        {"browser exposes no pages", [](auto& t) { t.chromium(std::nullopt); }, kChromium,
         BrowserDomainReading::notAuthorized()},
        {"window in front holds no page",
         [](auto& t) {
             t.firefox(QStringLiteral("https://example.com/"));
             t.bus->nodes[FakeAtSpiBus::key(t.frontDocument)].states = 0;
         },
         kFirefox, BrowserDomainReading::pageHasNoWebDomain()},
        {"document names no address", [](auto& t) { t.firefox(QString()); }, kFirefox,
         BrowserDomainReading::failed(AtSpiBrowserContext::kNoAddress)},
        {"browser hangs",
         [](auto& t) {
             t.firefox(QStringLiteral("https://example.com/"));
             t.bus->failing.insert(FakeAtSpiBus::key(t.frontDocument), AtSpiFailure::timedOut);
         },
         kFirefox, BrowserDomainReading::failed(AtSpiBrowserContext::kTimedOut)},
        {"browser quits during the read",
         [](auto& t) {
             t.firefox(QStringLiteral("https://example.com/"));
             t.bus->registryFailure = AtSpiFailure::gone;
         },
         kFirefox, BrowserDomainReading::browserNotRunning()},
    };
    for (const Case& c : cases) {
        bus = std::make_shared<FakeAtSpiBus>();
        processes = std::make_shared<FakeBrowserProcesses>();
        AtSpiBrowserContext fresh(SupportedBrowser::all(), bus, processes);
        c.arrange(*this);
        EXPECT_EQ(fresh.readDomainNow(c.browser), c.expected) << c.name;
    }
}

TEST_F(AtSpiBrowserContextTest, ABrowserLeftOutOfTheReadersListIsNeverAsked) {
    chromium(QStringLiteral("https://example.com/"));
    AtSpiBrowserContext firefoxOnly({SupportedBrowser::all().first()}, bus, processes);
    EXPECT_EQ(firefoxOnly.readDomainNow(kChromium), BrowserDomainReading::unsupportedBrowser());
    EXPECT_TRUE(bus->calls.isEmpty());
}

TEST_F(AtSpiBrowserContextTest, ConsentFollowsTheSwitchAndWhetherTheBrowserShowsItsPages) {
    struct Case {
        const char* name;
        std::function<void(AtSpiBrowserContextTest&)> arrange;
        bool ask;
        AutomationConsent expected;
        int enableCalls;
    };
    const Case cases[] = {
        {"not running", [](auto&) {}, true, AutomationConsent::browserNotRunning, 0},
        {"switch off, only looking",
         [](auto& t) {
             t.firefox(QStringLiteral("https://example.com/"));
             t.bus->switchedOn = false;
         },
         false, AutomationConsent::needsConsent, 0},
        {"switch off, asking turns it on",
         [](auto& t) {
             t.firefox(QStringLiteral("https://example.com/"));
             t.bus->switchedOn = false;
         },
         true, AutomationConsent::granted, 1},
        {"switch cannot be turned on",
         [](auto& t) {
             t.firefox(QStringLiteral("https://example.com/"));
             t.bus->switchedOn = false;
             t.bus->enableSucceeds = false;
         },
         true, AutomationConsent::needsConsent, 1},
        {"bus unreachable",
         [](auto& t) {
             t.firefox(QStringLiteral("https://example.com/"));
             t.bus->registryFailure = AtSpiFailure::unreachable;
         },
         true, AutomationConsent::needsConsent, 0},
        {"pages kept to itself", [](auto& t) { t.chromium(std::nullopt); }, true,
         AutomationConsent::denied, 0},
        {"Chromium showing its pages",
         [](auto& t) { t.chromium(QStringLiteral("https://example.com/")); }, false,
         AutomationConsent::granted, 0},
        {"Firefox with more objects than a walk visits",
         [](auto& t) { t.crowdedFirefox(QStringLiteral("https://example.com/")); }, false,
         AutomationConsent::granted, 0},
        {"a page in a window behind",
         [](auto& t) {
             t.firefox(QStringLiteral("https://example.com/"));
             t.bus->nodes[FakeAtSpiBus::key(t.frontDocument)].states = 0;
         },
         false, AutomationConsent::granted, 0},
    };
    for (const Case& c : cases) {
        bus = std::make_shared<FakeAtSpiBus>();
        processes = std::make_shared<FakeBrowserProcesses>();
        AtSpiBrowserContext fresh(SupportedBrowser::all(), bus, processes);
        c.arrange(*this);
        const QString browser = processes->byIdentity.contains(kChromium) ? kChromium : kFirefox;
        EXPECT_EQ(fresh.automationConsentNow(browser, c.ask), c.expected) << c.name;
        EXPECT_EQ(bus->enableCalls, c.enableCalls) << c.name;
    }
}

TEST_F(AtSpiBrowserContextTest, RequestingAccessTurnsTheSwitchOnOnlyWhenAsked) {
    firefox(QStringLiteral("https://example.com/"));
    bus->switchedOn = false;
    EXPECT_EQ(QCoro::waitFor(reader.automationAccessStatus(kFirefox)),
              AutomationConsent::needsConsent);
    EXPECT_EQ(bus->enableCalls, 0);
    EXPECT_EQ(QCoro::waitFor(reader.requestAutomationAccess(kFirefox)), AutomationConsent::granted);
    EXPECT_EQ(bus->enableCalls, 1);
    EXPECT_EQ(read(kFirefox), domain("example.com"));
}

// What capture's poll meets for hours: the same page in front, read every 3 s.
TEST_F(AtSpiBrowserContextTest, AnUnchangedPageIsReadAgainWithoutWalkingTheTree) {
    struct Case {
        const char* name;
        bool chromiumShape;
        bool frontWindowKnown;
        int calls;
    };
    const Case cases[] = {
        {"Firefox, front window known", false, true, 2},
        {"Chromium, front window known", true, true, 2},
        // The window itself is asked whether it still is the one in front.
        {"Firefox, front window unknown", false, false, 3},
        {"Chromium, front window unknown", true, false, 3},
    };
    for (const Case& c : cases) {
        bus = std::make_shared<FakeAtSpiBus>();
        processes = std::make_shared<FakeBrowserProcesses>();
        AtSpiBrowserContext::FrontWindowKnowing front;
        if (c.frontWindowKnown)
            front = [] { return std::optional<std::uint64_t>(0x1e00007); };
        AtSpiBrowserContext poll(SupportedBrowser::all(), bus, processes, front);
        if (c.chromiumShape)
            chromium(QStringLiteral("https://docs.example.com/a"));
        else
            firefox(QStringLiteral("https://docs.example.com/a"));
        const QString browser = c.chromiumShape ? kChromium : kFirefox;
        ASSERT_EQ(poll.readDomainNow(browser), domain("docs.example.com")) << c.name;
        for (int again = 0; again < 3; ++again) {
            bus->accessibilityCalls = 0;
            bus->calls.clear();
            EXPECT_EQ(poll.readDomainNow(browser), domain("docs.example.com")) << c.name;
            EXPECT_EQ(bus->accessibilityCalls, c.calls) << c.name;
            // Whether the page is still the one in front and where it is: no walk, no role.
            for (const QString& call : bus->calls) {
                EXPECT_FALSE(call.startsWith(QStringLiteral("children")) ||
                             call.startsWith(QStringLiteral("role")))
                    << c.name << ": " << call.toStdString();
            }
            EXPECT_EQ(bus->calls.last().section(QLatin1Char(' '), -1), frontDocument.path)
                << c.name;
        }
        EXPECT_EQ(bus->registryCalls, 1) << c.name;
    }
}

TEST_F(AtSpiBrowserContextTest, WhatThePageInFrontMayHaveBecomeIsFoundByWalkingAgain) {
    struct Case {
        const char* name;
        std::function<void(AtSpiBrowserContextTest&, std::uint64_t& frontWindow)> change;
        QString browser;
        BrowserDomainReading expected;
        // Whether the window names the page it embeds; otherwise the reader finds it by walking.
        bool named = true;
    };
    const AtSpiObject firefoxFrame{QStringLiteral(":1.2"), path(1)};
    // A tab that was behind comes to the front.
    auto tabSwitch = [firefoxFrame](AtSpiBrowserContextTest& t, std::uint64_t&) {
        t.bus->nodes[FakeAtSpiBus::key(t.frontDocument)].states = 0;
        t.bus->nodes[FakeAtSpiBus::key({QStringLiteral(":1.2"), path(7)})].states = 0;
        t.bus->nodes[FakeAtSpiBus::key({QStringLiteral(":1.2"), path(5)})].states = showing();
        t.bus->nodes[FakeAtSpiBus::key(t.backgroundDocument)].states = showing();
        if (!t.bus->nodes[FakeAtSpiBus::key(firefoxFrame)].embeds.isEmpty())
            t.bus->nodes[FakeAtSpiBus::key(firefoxFrame)].embeds = {t.backgroundDocument};
    };
    const Case cases[] = {
        {"another window in front",
         [](auto& t, std::uint64_t& front) {
             front = 0x2200003;
             t.bus->nodes[FakeAtSpiBus::key(t.frontDocument)].attributes.insert(
                 QStringLiteral("DocURL"), QStringLiteral("https://next.example/"));
         },
         kFirefox, domain("next.example")},
        {"a tab switch: the window names another page", tabSwitch, kFirefox,
         domain("other.example")},
        {"a tab switch: the page found by walking no longer shows", tabSwitch, kFirefox,
         domain("other.example"), false},
        // What Chromium does on a new page: the page left behind still says it shows and still
        // gives its old address.
        {"a new page in the tab: the window names it, the old one still shows",
         [firefoxFrame](auto& t, std::uint64_t&) {
             const AtSpiObject page = t.bus->add(
                 {QStringLiteral(":1.2"), path(7)}, path(9), AtSpiRole::documentWeb, showing(),
                 {{QStringLiteral("DocURL"), QStringLiteral("file:///tmp/notes.html")}});
             t.bus->nodes[FakeAtSpiBus::key(firefoxFrame)].embeds = {page};
         },
         kFirefox, BrowserDomainReading::pageHasNoWebDomain()},
        {"the kept page is gone",
         [firefoxFrame](auto& t, std::uint64_t&) {
             t.bus->nodes.remove(FakeAtSpiBus::key(t.frontDocument));
             const AtSpiObject tab{QStringLiteral(":1.2"), path(7)};
             t.bus->nodes[FakeAtSpiBus::key(tab)].children.clear();
             const AtSpiObject page =
                 t.bus->add(tab, path(9), AtSpiRole::documentWeb, showing(),
                            {{QStringLiteral("DocURL"), QStringLiteral("https://new.example/")}});
             t.bus->nodes[FakeAtSpiBus::key(firefoxFrame)].embeds = {page};
         },
         kFirefox, domain("new.example")},
        {"the kept page found by walking is defunct",
         [](auto& t, std::uint64_t&) {
             t.bus->nodes[FakeAtSpiBus::key(t.frontDocument)].states =
                 FakeAtSpiBus::bits({AtSpiState::showing, AtSpiState::defunct});
         },
         kFirefox, BrowserDomainReading::pageHasNoWebDomain(), false},
        {"another browser process: the kept objects' application left",
         [](auto& t, std::uint64_t&) {
             t.bus->registered.removeIf(
                 [](const AtSpiObject& o) { return o.service == QStringLiteral(":1.2"); });
             t.bus->processes.remove(QStringLiteral(":1.2"));
             for (const QString& key : t.bus->nodes.keys()) {
                 if (key.startsWith(QStringLiteral(":1.2/")))
                     t.bus->nodes.remove(key);
             }
             t.processes->byIdentity.insert(kFirefox, {kFirefoxPid + 7});
             const AtSpiObject app =
                 t.bus->addApplication(QStringLiteral(":1.77"), kFirefoxPid + 7);
             const AtSpiObject frame = t.bus->add(app, path(1), AtSpiRole::frame, activeShowing());
             t.bus->add(frame, path(2), AtSpiRole::documentWeb, showing(),
                        {{QStringLiteral("DocURL"), QStringLiteral("https://restarted.example/")}});
         },
         kFirefox, domain("restarted.example")},
        {"another browser asked",
         [](auto& t, std::uint64_t&) {
             t.processes->byIdentity.insert(kChromium, {kChromiumPid});
             const AtSpiObject app = t.bus->addApplication(QStringLiteral(":1.40"), kChromiumPid);
             const AtSpiObject frame = t.bus->add(app, path(1), AtSpiRole::frame, showing());
             t.bus->add(frame, path(2), AtSpiRole::documentWeb, showing(),
                        {{QStringLiteral("URI"), QStringLiteral("https://chromium.example/")}});
         },
         kChromium, domain("chromium.example")},
    };
    for (const Case& c : cases) {
        bus = std::make_shared<FakeAtSpiBus>();
        processes = std::make_shared<FakeBrowserProcesses>();
        std::uint64_t frontWindow = 0x1e00007;
        AtSpiBrowserContext poll(SupportedBrowser::all(), bus, processes,
                                 [&frontWindow] { return std::optional(frontWindow); });
        firefox(QStringLiteral("https://docs.example.com/"));
        if (!c.named)
            bus->nodes[FakeAtSpiBus::key(firefoxFrame)].embeds.clear();
        ASSERT_EQ(poll.readDomainNow(kFirefox), domain("docs.example.com")) << c.name;
        c.change(*this, frontWindow);
        bus->registryCalls = 0;
        EXPECT_EQ(poll.readDomainNow(c.browser), c.expected) << c.name;
        EXPECT_EQ(bus->registryCalls, 1) << c.name << ": the tree was not walked again";
    }
}

TEST_F(AtSpiBrowserContextTest, AKeptWindowThatNoLongerSaysItIsInFrontIsWalkedAgain) {
    // Without the desktop's word on the window in front, the window's own states decide.
    firefox(QStringLiteral("https://docs.example.com/"));
    const AtSpiObject frame{QStringLiteral(":1.2"), path(1)};
    ASSERT_EQ(reader.readDomainNow(kFirefox), domain("docs.example.com"));
    bus->nodes[FakeAtSpiBus::key(frame)].states = showing();
    bus->nodes[FakeAtSpiBus::key(frontDocument)].attributes.insert(
        QStringLiteral("DocURL"), QStringLiteral("https://behind.example/"));
    bus->registryCalls = 0;
    EXPECT_EQ(reader.readDomainNow(kFirefox), domain("behind.example"));
    EXPECT_EQ(bus->registryCalls, 1);
}

TEST_F(AtSpiBrowserContextTest, AKeptPageThatDoesNotAnswerInTimeIsKeptForTheNextRead) {
    std::uint64_t frontWindow = 0x1e00007;
    AtSpiBrowserContext poll(SupportedBrowser::all(), bus, processes,
                             [&frontWindow] { return std::optional(frontWindow); });
    firefox(QStringLiteral("https://docs.example.com/"));
    ASSERT_EQ(poll.readDomainNow(kFirefox), domain("docs.example.com"));
    bus->failing.insert(FakeAtSpiBus::key(frontDocument), AtSpiFailure::timedOut);
    bus->registryCalls = 0;
    EXPECT_EQ(poll.readDomainNow(kFirefox),
              BrowserDomainReading::failed(AtSpiBrowserContext::kTimedOut));
    bus->failing.clear();
    bus->accessibilityCalls = 0;
    EXPECT_EQ(poll.readDomainNow(kFirefox), domain("docs.example.com"));
    EXPECT_EQ(bus->registryCalls, 0);
    EXPECT_EQ(bus->accessibilityCalls, 2);
}

TEST_F(AtSpiBrowserContextTest, TheConsentCheckTakesThePageAWindowNamesWithoutAWalk) {
    // The check is made where reads already work: it must find what they find, and as cheaply.
    crowdedFirefox(QStringLiteral("https://example.com/"));
    EXPECT_EQ(read(kFirefox), domain("example.com"));
    bus->calls.clear();
    EXPECT_EQ(reader.automationConsentNow(kFirefox, false), AutomationConsent::granted);
    EXPECT_LE(bus->calls.size(), 10) << bus->calls.join(QLatin1Char('\n')).toStdString();

    // The page named by a window behind still shows that pages are exposed.
    bus->nodes[FakeAtSpiBus::key(frontDocument)].states = 0;
    EXPECT_EQ(reader.automationConsentNow(kFirefox, false), AutomationConsent::granted);
    // A window that stops answering is not a refusal to wait out: the bus is gone.
    bus->failing.insert(FakeAtSpiBus::key({QStringLiteral(":1.2"), path(1)}),
                        AtSpiFailure::unreachable);
    EXPECT_EQ(reader.automationConsentNow(kFirefox, false), AutomationConsent::needsConsent);
}
