#include "store/StoreWorker.h"

namespace marrowby {

StoreWorker::StoreWorker(std::unique_ptr<SQLite::Database> connection, const QString& threadName)
    : m_connection(std::move(connection)) {
    m_thread.setObjectName(threadName);
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

StoreWorker::~StoreWorker() {
    // Queued behind every job already started, so those still run to their end.
    post([this] { m_thread.quit(); });
    m_thread.wait();
    // The thread has ended, so nothing else can touch its object any more.
    delete m_context;
    m_connection.reset();
}

void StoreWorker::post(std::function<void()> job) {
    QMetaObject::invokeMethod(m_context, std::move(job), Qt::QueuedConnection);
}

DatabaseError StoreWorker::translate(const SQLite::Exception& error) {
    return DatabaseError(QString::fromUtf8(error.what()), error.getErrorCode(),
                         error.getExtendedErrorCode());
}

} // namespace marrowby
