#pragma once

#include "capture/FocusedWindowProviding.h"
#include "capture/SerialThread.h"
#include "platform/linux/x11/X11ActiveWindowRecord.h"
#include "platform/linux/x11/X11Connection.h"

#include <memory>

namespace marrowby {

// The window reader of the X11 desktop: the title of the active window (_NET_WM_NAME, else
// WM_NAME) when that window belongs to the asked process (_NET_WM_PID). Many X clients (classic
// Xt programs, Java, remote windows) give no process id of this computer; their frontmost
// snapshots carry process 0, and the title is read when the active window has no such id either
// and resolves to the snapshot's application identity. Reads run one at a time on the reader's
// own thread with its own connection, each waiting for the server only as long as the caller's
// time-out. X11 windows carry no document reference, so a reading never has one.
//
// With a record shared with the frontmost provider, the read for a snapshot the provider has
// just made uses the reading behind that snapshot, so an activation costs the server one read.
class X11WindowTitleReader final : public FocusedWindowProviding {
public:
    // `displayName` empty: $DISPLAY.
    explicit X11WindowTitleReader(std::shared_ptr<const DesktopEntryResolver> resolver,
                                  QString displayName = {},
                                  std::shared_ptr<X11ActiveWindowRecord> record = {});
    ~X11WindowTitleReader() override;

    QCoro::Task<FocusedWindowReading> focusedWindow(FrontmostApplicationSnapshot application,
                                                    float messagingTimeout) override;

private:
    FocusedWindowReading readNow(const FrontmostApplicationSnapshot& application,
                                 float messagingTimeout);
    // What a read of the active window says about `application`'s focused window.
    FocusedWindowReading readingOf(const X11ActiveWindowReading& read,
                                   const FrontmostApplicationSnapshot& application) const;

    const std::shared_ptr<const DesktopEntryResolver> m_resolver;
    const QString m_displayName;
    const std::shared_ptr<X11ActiveWindowRecord> m_record;
    std::unique_ptr<X11Connection> m_connection; // used on m_thread only
    // Declared last so the thread has ended before the connection goes.
    SerialThread m_thread;
};

} // namespace marrowby
