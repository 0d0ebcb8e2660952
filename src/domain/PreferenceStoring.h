#pragma once

#include "domain/Instant.h"

#include <QString>
#include <QVariant>

namespace marrowby {

// The key-value store behind the user's preferences and the persisted capture pause.
// Values keep their kind: texts are QString, Booleans bool, numbers an integer or double
// type, and dates an `Instant` (never a QDateTime, which would drop sub-millisecond digits).
// An invalid QVariant stands for "no value".
class PreferenceStoring {
public:
    virtual ~PreferenceStoring() = default;
    // The value stored under `key`; an invalid QVariant when nothing is stored.
    virtual QVariant object(const QString& key) const = 0;
    // Stores `value` under `key`; an invalid QVariant removes the key.
    virtual void setObject(const QVariant& value, const QString& key) = 0;
};

// How readers of a store recognise the kinds of value.
namespace preference {

inline bool isText(const QVariant& value) {
    return value.typeId() == QMetaType::QString;
}
inline bool isBoolean(const QVariant& value) {
    return value.typeId() == QMetaType::Bool;
}
inline bool isDate(const QVariant& value) {
    return value.metaType() == QMetaType::fromType<Instant>();
}
inline bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}
inline QVariant date(Instant instant) {
    return QVariant::fromValue(instant);
}

} // namespace preference

} // namespace marrowby
