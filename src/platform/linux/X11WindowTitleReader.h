#pragma once

#include "capture/FocusedWindowProviding.h"
#include "capture/SerialThread.h"
#include "platform/linux/X11Connection.h"

#include <memory>

namespace marrowby {

// The window reader of the X11 desktop: the title of the active window (_NET_WM_NAME, else
// WM_NAME) when that window belongs to the asked process (_NET_WM_PID). Reads run one at a time
// on the reader's own thread with its own connection, each waiting for the server only as long
// as the caller's time-out. X11 windows carry no document reference, so a reading never has one.
class X11WindowTitleReader final : public FocusedWindowProviding {
public:
    // `displayName` empty: $DISPLAY.
    explicit X11WindowTitleReader(QString displayName = {});
    ~X11WindowTitleReader() override;

    QCoro::Task<FocusedWindowReading> focusedWindow(std::int32_t processIdentifier,
                                                    float messagingTimeout) override;

private:
    FocusedWindowReading readNow(std::int32_t processIdentifier, float messagingTimeout);

    const QString m_displayName;
    std::unique_ptr<X11Connection> m_connection; // used on m_thread only
    // Declared last so the thread has ended before the connection goes.
    SerialThread m_thread;
};

} // namespace marrowby
