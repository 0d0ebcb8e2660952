/*
 * Checks how BrowserDomain turns typed hosts and web addresses into a lower-case host, and which
 * inputs it rejects. A small helper flattens the optional domain into an optional host string, so
 * each case compares and prints plain text.
 */
#include "domain/BrowserDomain.h"

#include <gtest/gtest.h>

using namespace marrowby;

static std::optional<QString> hostOf(std::optional<BrowserDomain> domain) {
    if (!domain)
        return std::nullopt;
    return domain->host();
}

TEST(BrowserDomain, NormalizesHosts) {
    // Outer white space and dots are trimmed before the host is validated, so three dots leave
    // nothing. An empty inner label, a path, a port or a space rejects the text, and 255
    // characters is the longest host accepted.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {QStringLiteral("  .Docs.Example.COM. \n"), QStringLiteral("docs.example.com")},
        {QStringLiteral("..."), std::nullopt},
        {QStringLiteral("a..b"), std::nullopt},
        {QStringLiteral("a.b"), QStringLiteral("a.b")},
        {QStringLiteral("localhost"), QStringLiteral("localhost")},
        {QStringLiteral("example.com/path"), std::nullopt},
        {QStringLiteral("example.com:8080"), std::nullopt},
        {QStringLiteral("exa mple.com"), std::nullopt},
        {QString(255, QLatin1Char('a')), QString(255, QLatin1Char('a'))},
        {QString(256, QLatin1Char('a')), std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(hostOf(BrowserDomain::fromHost(text)), expected) << text.toStdString();
    EXPECT_FALSE(BrowserDomain::fromHost(std::nullopt));
}

TEST(BrowserDomain, ReadsOnlyTheHostOfWebAddresses) {
    // Only http and https addresses yield a host, with the user, port, path, query and fragment
    // dropped and the case folded. Text without a scheme, an empty host or a file address gives
    // none.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {QStringLiteral("HTTPS://User@Docs.Example.com:8443/a/b?q=1#frag"),
         QStringLiteral("docs.example.com")},
        {QStringLiteral(" http://example.org "), QStringLiteral("example.org")},
        {QStringLiteral("ftp://example.org/file"), std::nullopt},
        {QStringLiteral("example.org/path"), std::nullopt},
        {QStringLiteral("https://"), std::nullopt},
        {QStringLiteral("file:///home/me/notes.txt"), std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(hostOf(BrowserDomain::fromURLText(text)), expected) << text.toStdString();
}
