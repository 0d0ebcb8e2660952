#include "domain/Loggers.h"

#include <QByteArray>
#include <QMutex>
#include <atomic>
#include <map>

namespace marrowby {

namespace {

// A category and the name it points at, which must live as long as the category.
struct NamedCategory {
    explicit NamedCategory(const QByteArray& fullName)
        : name(fullName), category(name.constData(), QtInfoMsg) {}
    const QByteArray name;
    const QLoggingCategory category;
};

bool isOwnCategory(const char* name) {
    const qsizetype length = qstrlen(kLogSubsystem);
    return qstrncmp(name, kLogSubsystem, length) == 0 && name[length] == '.';
}

} // namespace

const QLoggingCategory& makeLogger(const QString& category) {
    static QMutex mutex;
    static std::map<QString, std::unique_ptr<NamedCategory>> categories;
    const QMutexLocker locker(&mutex);
    auto& slot = categories[category];
    if (!slot)
        slot = std::make_unique<NamedCategory>(QByteArray(kLogSubsystem) + '.' + category.toUtf8());
    return slot->category;
}

const QLoggingCategory& appLog() {
    static const QLoggingCategory& logger = makeLogger(QStringLiteral("app"));
    return logger;
}

const QLoggingCategory& captureLog() {
    static const QLoggingCategory& logger = makeLogger(QStringLiteral("capture"));
    return logger;
}

const QLoggingCategory& persistenceLog() {
    static const QLoggingCategory& logger = makeLogger(QStringLiteral("persistence"));
    return logger;
}

struct LogCapture::Store {
    mutable QMutex mutex;
    QList<Entry> entries;
};

namespace {

// One handler and one filter serve every live capture; they are installed when the first
// capture starts and the previous ones are put back when the last ends.
QMutex captureMutex;
QList<std::shared_ptr<LogCapture::Store>> liveStores;
QtMessageHandler previousHandler = nullptr;
// Read by the filter under Qt's own registry lock, so it is atomic rather than guarded by ours.
std::atomic<QLoggingCategory::CategoryFilter> previousFilter = nullptr;

void captureFilter(QLoggingCategory* category) {
    if (const auto previous = previousFilter.load())
        previous(category);
    if (isOwnCategory(category->categoryName())) {
        for (const QtMsgType type : {QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg})
            category->setEnabled(type, true);
    }
}

void captureHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    QList<std::shared_ptr<LogCapture::Store>> stores;
    QtMessageHandler previous;
    {
        const QMutexLocker locker(&captureMutex);
        stores = liveStores;
        previous = previousHandler;
    }
    const LogCapture::Entry entry{
        QString::fromUtf8(context.category ? context.category : "default"), type, message};
    for (const auto& store : std::as_const(stores)) {
        const QMutexLocker locker(&store->mutex);
        store->entries.append(entry);
    }
    if (previous)
        previous(type, context, message);
}

} // namespace

LogCapture::LogCapture() : m_store(std::make_shared<Store>()) {
    const QMutexLocker locker(&captureMutex);
    liveStores.append(m_store);
    if (liveStores.size() > 1)
        return;
    previousHandler = qInstallMessageHandler(captureHandler);
    // Installing a filter applies it at once, before the previous one is known here; installing
    // it a second time applies it again with the chain complete.
    previousFilter = QLoggingCategory::installFilter(captureFilter);
    QLoggingCategory::installFilter(captureFilter);
}

LogCapture::~LogCapture() {
    const QMutexLocker locker(&captureMutex);
    liveStores.removeOne(m_store);
    if (!liveStores.isEmpty())
        return;
    QLoggingCategory::installFilter(previousFilter.exchange(nullptr));
    qInstallMessageHandler(previousHandler);
}

QList<LogCapture::Entry> LogCapture::entries() const {
    const QMutexLocker locker(&m_store->mutex);
    return m_store->entries;
}

QStringList LogCapture::messages(const char* category) const {
    const QMutexLocker locker(&m_store->mutex);
    QStringList texts;
    for (const auto& entry : std::as_const(m_store->entries)) {
        if (!category || entry.category == QLatin1String(category))
            texts.append(entry.message);
    }
    return texts;
}

void LogCapture::clear() {
    const QMutexLocker locker(&m_store->mutex);
    m_store->entries.clear();
}

} // namespace marrowby
