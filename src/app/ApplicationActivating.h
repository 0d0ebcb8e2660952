#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace marrowby {

// How copies of Marrowby reach each other: a second launch asks the running copy to come
// forward, and the running copy answers such requests from later launches.
class ApplicationActivating {
public:
    virtual ~ApplicationActivating() = default;

    // The second launch's side: brings the copy with process id `processIdentifier` forward.
    // Returns whether anything was asked to come forward.
    virtual bool activateRunningInstance(std::int32_t processIdentifier) = 0;

    // The running copy's side: from now on a later launch's request runs `onActivation` on this
    // thread's event loop, given the store folder that launch would have recorded into (empty
    // when it named none). Returns whether later launches can reach this copy this way; when
    // not, they fall back to the window manager.
    virtual bool
    answerActivations(std::function<void(const QString& storeDirectory)> onActivation) = 0;

    // A launch whose request to answer activations was refused: when another copy answers them
    // (whatever store it uses, and whether or not either holds the store's lock), asks it to
    // come forward, tells it `storeDirectory`, the folder this launch would have recorded into,
    // and returns true, and this launch leaves.
    virtual bool handOverToAnsweringCopy(const QString& /*storeDirectory*/) { return false; }
};

// Activation over the user's session bus (the bus name "dev.tamberwick.marrowby"), else
// through the window manager. `useSessionBus` false: no bus is touched (a hosted run).
std::unique_ptr<ApplicationActivating> sessionBusApplicationActivation(bool useSessionBus);

} // namespace marrowby
