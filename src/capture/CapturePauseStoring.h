#pragma once

#include "capture/CapturePause.h"

#include <optional>

namespace marrowby {

// Where the user's pause is kept between launches. Called from the main thread only.
class CapturePauseStoring {
public:
    virtual ~CapturePauseStoring() = default;
    // The stored pause, or nothing; a damaged record loads as nothing.
    virtual std::optional<CapturePause> load() const = 0;
    // Replaces the stored pause; nothing clears it.
    virtual void save(const std::optional<CapturePause>& pause) = 0;
};

// A pause kept in memory only, for compositions without user defaults.
class InMemoryCapturePauseStore final : public CapturePauseStoring {
public:
    std::optional<CapturePause> load() const override { return m_pause; }
    void save(const std::optional<CapturePause>& pause) override { m_pause = pause; }

private:
    std::optional<CapturePause> m_pause;
};

} // namespace marrowby
