#pragma once

namespace marrowby {

// Whether this process may read other applications' windows.
class AccessibilityTrustProbing {
public:
    virtual ~AccessibilityTrustProbing() = default;

    // The platform's check, without showing anything to the user.
    virtual bool isTrusted() = 0;
    // The same check, asking the platform to prompt the user when the process is not trusted.
    virtual bool promptForTrust() = 0;
};

} // namespace marrowby
