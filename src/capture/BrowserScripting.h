#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <variant>

namespace marrowby {

// The platform services the browser-domain reader talks through: the list of running
// applications, the automation-consent check and the scripting bridge to a browser. Calls
// block; the reader makes them on its own worker thread.
class BrowserScripting {
public:
    virtual ~BrowserScripting() = default;

    // Whether any running application has this bundle identifier.
    virtual bool isApplicationRunning(const QString& bundleIdentifier) = 0;

    // The system's raw answer to whether this application may send the browser the standard
    // get-data event (0 means yes), asking the user first when `askUser` is set and no answer
    // exists yet. Nothing when the browser cannot even be described as a target.
    virtual std::optional<std::int32_t> automationPermissionStatus(const QString& bundleIdentifier,
                                                                   bool askUser) = 0;

    // Compiles and runs one script: its answer as text, or an error code (-1708 when the
    // script cannot be created or the error carries no number, -1700 when the answer has no
    // text value).
    virtual std::variant<QString, std::int32_t> runScript(const QString& scriptText) = 0;
};

} // namespace marrowby
