#include "store/StoreWorker.h"

#include "domain/Loggers.h"

#include <QDeadlineTimer>

namespace marrowby {

StoreWorker::StoreWorker(std::unique_ptr<SQLite::Database> connection, const QString& threadName,
                         std::chrono::milliseconds shutdownDeadline)
    : m_connection(std::move(connection)), m_shutdownDeadline(shutdownDeadline),
      m_thread(new QThread) {
    m_thread->setObjectName(threadName);
    m_context = new QObject;
    m_context->moveToThread(m_thread);
    m_thread->start();
}

StoreWorker::~StoreWorker() {
    // Queued behind every job already started, so those still run to their end.
    QThread* thread = m_thread;
    post([thread] { thread->quit(); });
    if (!m_thread->wait(QDeadlineTimer(m_shutdownDeadline))) {
        // A job is stuck in the store. Deleting the thread, its object or the connection
        // under it would crash; keeping them costs a thread and a connection for the rest of
        // a process that is most likely ending.
        qCWarning(persistenceLog()).noquote()
            << QStringLiteral("The store worker \"%1\" did not finish its jobs within %2 ms; it "
                              "is left running and its connection stays open.")
                   .arg(m_thread->objectName())
                   .arg(m_shutdownDeadline.count());
        (void)m_connection.release();
        return;
    }
    // The thread has ended, so nothing else can touch its object any more.
    delete m_context;
    delete m_thread;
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
