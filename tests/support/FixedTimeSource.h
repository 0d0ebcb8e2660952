#pragma once

#include "domain/LocalDay.h"

namespace marrowby::test {

// A clock that stands still until a test moves it.
class FixedTimeSource final : public TimeSource {
public:
    explicit FixedTimeSource(Instant now = Instant(0)) : m_now(now) {}
    Instant now() const override { return m_now; }
    void set(Instant now) { m_now = now; }
    void advance(double seconds) { m_now = m_now + seconds; }

private:
    Instant m_now;
};

} // namespace marrowby::test
