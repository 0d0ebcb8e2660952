#pragma once

#include "capture/AccessibilityTrustProbing.h"

namespace marrowby::test {

// A trust check the test switches on and off; counts the checks and prompts.
class FakeAccessibilityTrustProbe final : public AccessibilityTrustProbing {
public:
    bool trusted = false;
    int checkCount = 0;
    int promptCount = 0;

    bool isTrusted() override {
        ++checkCount;
        return trusted;
    }
    bool promptForTrust() override {
        ++promptCount;
        return trusted;
    }
};

} // namespace marrowby::test
