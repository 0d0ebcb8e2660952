#include "platform/linux/x11/X11Connection.h"

#include <poll.h>
#include <unistd.h>
#include <xcb/xcbext.h>

#include <cstdlib>
#include <cstring>

namespace marrowby {

namespace {

constexpr const char* kAtomNames[] = {
    "_NET_SUPPORTED",
    "_NET_ACTIVE_WINDOW",
    "_NET_WM_NAME",
    "_NET_WM_PID",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_DESKTOP",
    "_NET_WM_WINDOW_TYPE_DOCK",
    "UTF8_STRING",
    "COMPOUND_TEXT",
    "_GTK_APPLICATION_ID",
    "_KDE_NET_WM_DESKTOP_FILE",
    "_NET_CLIENT_LIST",
};
static_assert(std::size(kAtomNames) == size_t(X11Connection::Atom::count));

// Property values longer than this are not read (titles and ids are far shorter).
constexpr std::uint32_t kMaximumPropertyLongs = 16384;

QList<std::uint32_t> cardinals(const X11Connection::Property& property) {
    QList<std::uint32_t> values;
    if (property.format != 32)
        return values;
    const auto count = property.value.size() / 4;
    for (qsizetype i = 0; i < count; ++i) {
        std::uint32_t value;
        std::memcpy(&value, property.value.constData() + i * 4, 4);
        values.append(value);
    }
    return values;
}

// Window-manager texts: UTF8_STRING is UTF-8; STRING is Latin-1; COMPOUND_TEXT is read as
// Latin-1, which is right for its ASCII subset and never fails on the rest.
std::optional<QString> text(const X11Connection::Property& property, xcb_atom_t utf8String,
                            xcb_atom_t compoundText) {
    if (property.type == XCB_ATOM_NONE || property.format != 8)
        return std::nullopt;
    QByteArray bytes = property.value;
    // Some clients include a terminating NUL.
    while (bytes.endsWith('\0'))
        bytes.chop(1);
    if (property.type == utf8String)
        return QString::fromUtf8(bytes);
    if (property.type == XCB_ATOM_STRING || property.type == compoundText)
        return QString::fromLatin1(bytes);
    return std::nullopt;
}

} // namespace

X11Connection::X11Connection(xcb_connection_t* connection, xcb_window_t root)
    : m_connection(connection), m_root(root) {}

X11Connection::~X11Connection() {
    xcb_disconnect(m_connection);
}

std::unique_ptr<X11Connection> X11Connection::open(const QString& displayName,
                                                   QDeadlineTimer deadline) {
    int screenNumber = 0;
    const QByteArray name = displayName.toLocal8Bit();
    xcb_connection_t* raw = xcb_connect(name.isEmpty() ? nullptr : name.constData(), &screenNumber);
    if (xcb_connection_has_error(raw)) {
        xcb_disconnect(raw);
        return nullptr;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(raw));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(raw);
        return nullptr;
    }
    std::unique_ptr<X11Connection> connection(new X11Connection(raw, screens.data->root));

    unsigned int sequences[std::size(kAtomNames)];
    for (size_t i = 0; i < std::size(kAtomNames); ++i)
        sequences[i] =
            xcb_intern_atom(raw, 0, std::uint16_t(std::strlen(kAtomNames[i])), kAtomNames[i])
                .sequence;
    for (size_t i = 0; i < std::size(kAtomNames); ++i) {
        void* reply = nullptr;
        if (connection->waitForReply(sequences[i], deadline, &reply) != Status::ok)
            return nullptr;
        connection->m_atoms[i] = static_cast<xcb_intern_atom_reply_t*>(reply)->atom;
        std::free(reply);
    }
    return connection;
}

X11Connection::Status X11Connection::waitForReply(unsigned int sequence, QDeadlineTimer deadline,
                                                  void** reply) {
    *reply = nullptr;
    xcb_flush(m_connection);
    while (true) {
        xcb_generic_error_t* error = nullptr;
        if (xcb_poll_for_reply(m_connection, sequence, reply, &error)) {
            if (error) {
                std::free(error);
                return Status::failed;
            }
            return *reply ? Status::ok : Status::failed;
        }
        if (hasError())
            return Status::failed;
        const qint64 remaining = deadline.remainingTime();
        if (remaining == 0) {
            xcb_discard_reply(m_connection, sequence);
            return Status::timedOut;
        }
        pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        ::poll(&descriptor, 1, remaining < 0 ? -1 : int(std::min<qint64>(remaining, 1000)));
    }
}

bool X11Connection::otherSeesRootPropertyChanges(xcb_connection_t* other, QDeadlineTimer deadline) {
    if (!other || xcb_connection_has_error(other) || hasError())
        return false;
    // An unmapped input-only window with a shape no one else would choose.
    constexpr std::int16_t kX = -23, kY = -17;
    constexpr std::uint16_t kWidth = 7, kHeight = 5;
    const xcb_window_t probe = xcb_generate_id(m_connection);
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, probe, m_root, kX, kY, kWidth, kHeight, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    // Once this connection's own question is answered, the server has made the window.
    void* own = nullptr;
    const bool made =
        waitForReply(xcb_get_geometry(m_connection, probe).sequence, deadline, &own) == Status::ok;
    std::free(own);

    bool sees = false;
    if (made) {
        const unsigned int geometry = xcb_get_geometry(other, probe).sequence;
        const unsigned int attributes = xcb_get_window_attributes(other, m_root).sequence;
        xcb_flush(other);
        // The other connection's socket may be read by its own thread, so its replies are
        // looked for, not waited on.
        auto answer = [&](unsigned int sequence) -> void* {
            while (true) {
                void* reply = nullptr;
                xcb_generic_error_t* error = nullptr;
                if (xcb_poll_for_reply(other, sequence, &reply, &error)) {
                    std::free(error);
                    return reply;
                }
                if (xcb_connection_has_error(other) || deadline.hasExpired()) {
                    xcb_discard_reply(other, sequence);
                    return nullptr;
                }
                ::usleep(200);
            }
        };
        auto* shape = static_cast<xcb_get_geometry_reply_t*>(answer(geometry));
        auto* root = static_cast<xcb_get_window_attributes_reply_t*>(
            shape ? answer(attributes) : (xcb_discard_reply(other, attributes), nullptr));
        sees = shape && root && shape->root == m_root && shape->x == kX && shape->y == kY &&
               shape->width == kWidth && shape->height == kHeight &&
               (root->your_event_mask & XCB_EVENT_MASK_PROPERTY_CHANGE) != 0;
        std::free(shape);
        std::free(root);
    }
    xcb_destroy_window(m_connection, probe);
    xcb_flush(m_connection);
    return sees;
}

X11Connection::Result<X11Connection::Property>
X11Connection::property(xcb_window_t window, xcb_atom_t name, QDeadlineTimer deadline) {
    return properties(window, {name}, deadline).front();
}

QList<X11Connection::Result<X11Connection::Property>>
X11Connection::properties(xcb_window_t window, std::initializer_list<xcb_atom_t> names,
                          QDeadlineTimer deadline) {
    QList<unsigned int> sequences;
    sequences.reserve(qsizetype(names.size()));
    for (xcb_atom_t name : names)
        sequences.append(
            xcb_get_property(m_connection, 0, window, name, XCB_ATOM_ANY, 0, kMaximumPropertyLongs)
                .sequence);
    QList<Result<Property>> results;
    results.reserve(sequences.size());
    bool timedOut = false;
    for (unsigned int sequence : sequences) {
        // Past the deadline the remaining replies are not waited for, and xcb drops them.
        if (timedOut) {
            xcb_discard_reply(m_connection, sequence);
            results.append({Status::timedOut, {}});
            continue;
        }
        void* raw = nullptr;
        const Status status = waitForReply(sequence, deadline, &raw);
        if (status != Status::ok) {
            timedOut = status == Status::timedOut;
            results.append({status, {}});
            continue;
        }
        auto* reply = static_cast<xcb_get_property_reply_t*>(raw);
        Property property;
        property.type = reply->type;
        property.format = reply->format;
        property.value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                                    xcb_get_property_value_length(reply));
        std::free(reply);
        results.append({Status::ok, property});
    }
    return results;
}

X11Connection::Result<bool> X11Connection::supportsActiveWindow(QDeadlineTimer deadline) {
    const auto supported = property(m_root, atom(Atom::netSupported), deadline);
    if (!supported.ok())
        return {supported.status, false};
    return {Status::ok, cardinals(supported.value).contains(atom(Atom::netActiveWindow))};
}

X11Connection::Result<xcb_window_t> X11Connection::activeWindow(QDeadlineTimer deadline) {
    const auto active = property(m_root, atom(Atom::netActiveWindow), deadline);
    if (!active.ok())
        return {active.status, XCB_WINDOW_NONE};
    const auto values = cardinals(active.value);
    return {Status::ok, values.isEmpty() ? xcb_window_t(XCB_WINDOW_NONE) : values.front()};
}

X11Connection::Result<X11Connection::ActiveWindowState>
X11Connection::activeWindowState(QDeadlineTimer deadline) {
    const auto read =
        properties(m_root, {atom(Atom::netSupported), atom(Atom::netActiveWindow)}, deadline);
    for (const auto& result : read) {
        if (!result.ok())
            return {result.status, {}};
    }
    ActiveWindowState state;
    state.isPublished = cardinals(read[0].value).contains(atom(Atom::netActiveWindow));
    const auto active = cardinals(read[1].value);
    state.window = active.isEmpty() ? xcb_window_t(XCB_WINDOW_NONE) : active.front();
    return {Status::ok, state};
}

X11Connection::Result<std::optional<std::uint32_t>>
X11Connection::windowProcessIdentifier(xcb_window_t window, QDeadlineTimer deadline) {
    const auto read =
        properties(window, {atom(Atom::netWmPid), XCB_ATOM_WM_CLIENT_MACHINE}, deadline);
    return processIdentifierOf(read[0], read[1]);
}

X11Connection::Result<std::optional<std::uint32_t>>
X11Connection::processIdentifierOf(const Result<Property>& pid,
                                   const Result<Property>& machine) const {
    if (!pid.ok())
        return {pid.status, std::nullopt};
    const auto values = cardinals(pid.value);
    if (values.isEmpty() || values.front() == 0)
        return {Status::ok, std::nullopt};
    // A client on another computer (an ssh-forwarded window) names a process there.
    if (!machine.ok())
        return {machine.status, std::nullopt};
    const auto machineName = text(machine.value, atom(Atom::utf8String), atom(Atom::compoundText));
    if (machineName && !namesThisComputer(*machineName, localHostName()))
        return {Status::ok, std::nullopt};
    return {Status::ok, values.front()};
}

bool X11Connection::namesThisComputer(const QString& clientMachine, const QString& hostName) {
    const QString machine = clientMachine.trimmed();
    if (machine.isEmpty() || machine.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    if (machine.compare(hostName, Qt::CaseInsensitive) == 0)
        return true;
    // "box" and "box.example.org" are one computer when only one side names the domain.
    const bool machineQualified = machine.contains(QLatin1Char('.'));
    const bool hostQualified = hostName.contains(QLatin1Char('.'));
    if (machineQualified == hostQualified)
        return false;
    const QString shortMachine = machine.section(QLatin1Char('.'), 0, 0);
    const QString shortHost = hostName.section(QLatin1Char('.'), 0, 0);
    return shortMachine.compare(shortHost, Qt::CaseInsensitive) == 0;
}

const QString& X11Connection::localHostName() {
    static const QString name = [] {
        char buffer[256] = {};
        if (::gethostname(buffer, sizeof buffer - 1) != 0)
            return QString();
        return QString::fromLocal8Bit(buffer);
    }();
    return name;
}

X11Connection::Result<std::optional<QString>> X11Connection::windowTitle(xcb_window_t window,
                                                                         QDeadlineTimer deadline) {
    const auto read = properties(window, {atom(Atom::netWmName), XCB_ATOM_WM_NAME}, deadline);
    return titleOf(read[0], read[1]);
}

X11Connection::Result<std::optional<QString>>
X11Connection::titleOf(const Result<Property>& netName, const Result<Property>& name) const {
    const xcb_atom_t utf8 = atom(Atom::utf8String);
    const xcb_atom_t compound = atom(Atom::compoundText);
    if (!netName.ok())
        return {netName.status, std::nullopt};
    if (auto title = text(netName.value, utf8, compound))
        return {Status::ok, title};
    if (!name.ok())
        return {name.status, std::nullopt};
    return {Status::ok, text(name.value, utf8, compound)};
}

X11Connection::Result<X11Connection::WindowApplication>
X11Connection::windowApplication(xcb_window_t window, QDeadlineTimer deadline) {
    const auto read = properties(window,
                                 {XCB_ATOM_WM_CLASS, atom(Atom::gtkApplicationId),
                                  atom(Atom::kdeNetWmDesktopFile), atom(Atom::netWmPid),
                                  XCB_ATOM_WM_CLIENT_MACHINE, atom(Atom::netWmWindowType)},
                                 deadline);
    return applicationOf(read);
}

X11Connection::WindowFacts X11Connection::windowFacts(xcb_window_t window,
                                                      QDeadlineTimer deadline) {
    const auto read = properties(window,
                                 {XCB_ATOM_WM_CLASS, atom(Atom::gtkApplicationId),
                                  atom(Atom::kdeNetWmDesktopFile), atom(Atom::netWmPid),
                                  XCB_ATOM_WM_CLIENT_MACHINE, atom(Atom::netWmWindowType),
                                  atom(Atom::netWmName), XCB_ATOM_WM_NAME},
                                 deadline);
    return {applicationOf(read), titleOf(read[6], read[7])};
}

// `read`: WM_CLASS, _GTK_APPLICATION_ID, _KDE_NET_WM_DESKTOP_FILE, _NET_WM_PID,
// WM_CLIENT_MACHINE, _NET_WM_WINDOW_TYPE, in that order.
X11Connection::Result<X11Connection::WindowApplication>
X11Connection::applicationOf(const QList<Result<Property>>& read) const {
    const xcb_atom_t utf8 = atom(Atom::utf8String);
    const xcb_atom_t compound = atom(Atom::compoundText);
    WindowApplication application;

    const auto& windowClass = read[0];
    if (!windowClass.ok())
        return {windowClass.status, {}};
    if (windowClass.value.format == 8) {
        // "instance\0class\0"
        const QList<QByteArray> parts = windowClass.value.value.split('\0');
        application.hints.wmClassInstance = QString::fromLatin1(parts.value(0));
        application.hints.wmClassClass = QString::fromLatin1(parts.value(1));
    }
    const auto& gtk = read[1];
    if (!gtk.ok())
        return {gtk.status, {}};
    application.hints.gtkApplicationId = text(gtk.value, utf8, compound);
    const auto& kde = read[2];
    if (!kde.ok())
        return {kde.status, {}};
    application.hints.kdeDesktopFile = text(kde.value, utf8, compound);

    const auto pid = processIdentifierOf(read[3], read[4]);
    if (!pid.ok())
        return {pid.status, {}};
    application.processIdentifier = pid.value;

    const auto& types = read[5];
    if (!types.ok())
        return {types.status, {}};
    for (std::uint32_t type : cardinals(types.value)) {
        if (type == atom(Atom::netWmWindowTypeDesktop) || type == atom(Atom::netWmWindowTypeDock))
            application.isBackgroundOnly = true;
    }
    return {Status::ok, application};
}

} // namespace marrowby
