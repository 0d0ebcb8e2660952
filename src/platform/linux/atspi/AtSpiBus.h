#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>
#include <variant>

namespace marrowby {

// One accessible object on the accessibility bus: the connection that owns it and its path.
struct AtSpiObject {
    QString service;
    QString path;

    bool operator==(const AtSpiObject&) const = default;
};

// Why a call on the accessibility bus gave no answer.
enum class AtSpiFailure {
    // The accessibility bus (or the session bus that names it) cannot be reached.
    unreachable,
    // No answer before the deadline.
    timedOut,
    // The object, or the application that owned it, no longer exists.
    gone,
    // Any other error answer.
    failed,
};

template <typename T> using AtSpiResult = std::variant<T, AtSpiFailure>;

// The accessibility roles and states the browser reader looks at (the values of the
// accessibility bus's role and state enumerations).
namespace AtSpiRole {
inline constexpr std::uint32_t frame = 23;
inline constexpr std::uint32_t documentWeb = 95;
} // namespace AtSpiRole
namespace AtSpiState {
inline constexpr int active = 1;
inline constexpr int defunct = 6;
inline constexpr int iconified = 15;
inline constexpr int showing = 25;
} // namespace AtSpiState

// The calls the browser reader makes on the desktop's accessibility bus. Every call blocks
// for at most until `deadline`; a deadline already past gives `timedOut` without a call.
class AtSpiBus {
public:
    virtual ~AtSpiBus() = default;

    // The desktop's accessibility switch (org.a11y.Status IsEnabled on the session bus);
    // nothing when the bus launcher cannot be reached.
    virtual std::optional<bool> isAccessibilityEnabled(QDeadlineTimer deadline) = 0;
    // Turns the switch on, as the desktop's own accessibility setting does. False when the
    // launcher refused or did not answer.
    virtual bool enableAccessibility(QDeadlineTimer deadline) = 0;

    // The applications registered on the accessibility bus (the desktop's children).
    virtual AtSpiResult<QList<AtSpiObject>> applications(QDeadlineTimer deadline) = 0;
    // The process behind an application's connection.
    virtual AtSpiResult<std::int64_t> processOf(const AtSpiObject& application,
                                                QDeadlineTimer deadline) = 0;
    virtual AtSpiResult<QList<AtSpiObject>> children(const AtSpiObject& object,
                                                     QDeadlineTimer deadline) = 0;
    virtual AtSpiResult<std::uint32_t> role(const AtSpiObject& object, QDeadlineTimer deadline) = 0;
    // The objects the object embeds (its "embeds" relation): for a browser window, the page
    // in front.
    virtual AtSpiResult<QList<AtSpiObject>> embedded(const AtSpiObject& object,
                                                     QDeadlineTimer deadline) = 0;
    // The object's states as a set of bits, one per state value.
    virtual AtSpiResult<std::uint64_t> states(const AtSpiObject& object,
                                              QDeadlineTimer deadline) = 0;
    // One attribute of a document (Document GetAttributeValue); empty when the document has
    // no such attribute.
    virtual AtSpiResult<QString> documentAttribute(const AtSpiObject& document, const QString& name,
                                                   QDeadlineTimer deadline) = 0;
};

inline bool hasState(std::uint64_t states, int state) {
    return (states >> state) & 1U;
}

} // namespace marrowby
