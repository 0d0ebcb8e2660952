/*
 * Registers a QSettings format that stores the whole settings map as one indented JSON object,
 * converting each value both ways so Booleans, texts, lists of texts, numbers and dates keep their
 * kind. Both constructors use that format, and setObject writes the file after every change.
 */
#include "app/UserDefaults.h"

#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <cmath>

namespace marrowby {

namespace {

// A date has no JSON form of its own; it is written as an object with this single member
// holding the seconds since the reference date.
const QLatin1StringView kDateTag("date");

// Integers written as JSON numbers come back as integers when they are exact.
constexpr double kLargestExactInteger = 9007199254740992.0; // 2^53

QJsonValue jsonValue(const QVariant& value) {
    // Dates are checked before the type switch and written as {"date": seconds}.
    if (preference::isDate(value))
        return QJsonObject{{kDateTag, value.value<Instant>().secondsSinceReferenceDate}};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QStringList:
        return QJsonArray::fromStringList(value.toStringList());
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        break;
    }
    // Other numeric types are written as 64-bit integers; anything left is written as its text.
    if (preference::isNumber(value))
        return QJsonValue(value.toLongLong());
    return value.toString();
}

QVariant variantValue(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers within ±2^53 come back as qint64, e.g. 3.0 reads as 3, while 2.5 or a
        // whole number past 2^53 stays a double.
        if (std::trunc(number) == number && std::fabs(number) <= kLargestExactInteger)
            return QVariant::fromValue(qint64(number));
        return number;
    }
    case QJsonValue::Array: {
        QStringList texts;
        // A non-text element reads as an empty string.
        for (const QJsonValue& element : value.toArray())
            texts.append(element.toString());
        return texts;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        // Only an object with exactly one member, a numeric "date", is a date; any other object
        // yields an invalid QVariant, which readJson drops.
        if (object.size() == 1 && object.value(kDateTag).isDouble())
            return preference::date(Instant(object.value(kDateTag).toDouble()));
        return {};
    }
    default:
        return {};
    }
}

bool readJson(QIODevice& device, QSettings::SettingsMap& map) {
    const QByteArray bytes = device.readAll();
    // An empty or whitespace-only file reads as an empty map and counts as success.
    if (bytes.trimmed().isEmpty())
        return true;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // A parse error or a top level that is not an object reports failure to QSettings.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QVariant value = variantValue(it.value());
        if (value.isValid())
            map.insert(it.key(), value);
    }
    return true;
}

bool writeJson(QIODevice& device, const QSettings::SettingsMap& map) {
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), jsonValue(it.value()));
    // QIODevice::write returns -1 on failure, which becomes false here.
    return device.write(QJsonDocument(object).toJson(QJsonDocument::Indented)) >= 0;
}

} // namespace

QSettings::Format UserDefaults::jsonFormat() {
    // The function-local static registers the format once, on the first call.
    static const QSettings::Format format = QSettings::registerFormat("json", readJson, writeJson);
    return format;
}

UserDefaults::UserDefaults()
    : m_settings(std::make_unique<QSettings>(jsonFormat(), QSettings::UserScope,
                                             QStringLiteral("Marrowby"),
                                             QStringLiteral("preferences"))) {}

UserDefaults::UserDefaults(const QString& path)
    : m_settings(std::make_unique<QSettings>(path, jsonFormat())) {}

QVariant UserDefaults::object(const QString& key) const {
    return m_settings->value(key);
}

void UserDefaults::setObject(const QVariant& value, const QString& key) {
    // An invalid QVariant removes the key instead of storing an empty value.
    if (value.isValid())
        m_settings->setValue(key, value);
    else
        m_settings->remove(key);
    // Writes to the file now rather than leaving it to QSettings' later sync.
    m_settings->sync();
}

} // namespace marrowby
