/*
 * A reading is a tagged value: `kind` says what happened, `domainValue` is filled only for a found
 * domain and `code` only for a failure. The factories leave the other fields empty or zero, so the
 * defaulted equality compares readings by outcome alone.
 */
#pragma once

#include "domain/BrowserDomain.h"
#include "domain/RawEnum.h"

#include <cstdint>
#include <optional>

namespace marrowby {

// The outcome of one read of the domain in front of a browser.
struct BrowserDomainReading {
    enum class Kind {
        domain,
        browserNotRunning,
        unsupportedBrowser,
        notAuthorized,
        notDetermined,
        pageHasNoWebDomain,
        failed,
    };

    // A default-made reading is a failure with code 0.
    Kind kind = Kind::failed;
    std::optional<BrowserDomain> domainValue; // only for `domain`
    std::int32_t code = 0;                    // only for `failed`

    static BrowserDomainReading domain(BrowserDomain domain) {
        return {Kind::domain, std::move(domain), 0};
    }
    static BrowserDomainReading browserNotRunning() { return {Kind::browserNotRunning, {}, 0}; }
    static BrowserDomainReading unsupportedBrowser() { return {Kind::unsupportedBrowser, {}, 0}; }
    static BrowserDomainReading notAuthorized() { return {Kind::notAuthorized, {}, 0}; }
    static BrowserDomainReading notDetermined() { return {Kind::notDetermined, {}, 0}; }
    static BrowserDomainReading pageHasNoWebDomain() { return {Kind::pageHasNoWebDomain, {}, 0}; }
    static BrowserDomainReading failed(std::int32_t code) { return {Kind::failed, {}, code}; }

    bool operator==(const BrowserDomainReading&) const = default;
};

// Hashes the kind, then mixes in only the field that kind uses; this agrees with equality as long
// as readings come from the factories.
inline size_t qHash(const BrowserDomainReading& reading, size_t seed = 0) {
    seed = qHash(int(reading.kind), seed);
    if (reading.kind == BrowserDomainReading::Kind::domain && reading.domainValue)
        return qHash(*reading.domainValue, seed);
    return reading.kind == BrowserDomainReading::Kind::failed ? qHash(reading.code, seed) : seed;
}

} // namespace marrowby
