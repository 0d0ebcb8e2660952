#pragma once

namespace marrowby {

// How long ago the user last gave any input, and how long the computer has been awake.
// Both are synchronous, cheap and never fail.
class IdleStateProviding {
public:
    virtual ~IdleStateProviding() = default;

    // Seconds since the last input event of any kind in the session.
    virtual double secondsSinceLastInput() = 0;
    // Seconds the computer has been awake since it started; does not advance during sleep.
    virtual double awakeSeconds() = 0;
};

} // namespace marrowby
