#include "store/StoreWorker.h"

#include "domain/Loggers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <algorithm>
#include <mutex>
#include <sqlite3.h>
#include <unordered_set>

namespace marrowby {

namespace {

// The objects through which finished jobs resume their awaiting coroutines, one per await
// whose coroutine has not resumed yet; any thread may await a store.
struct PendingResumers {
    std::mutex mutex;
    std::unordered_set<QObject*> resumers;
};

PendingResumers& pendingResumers() {
    static PendingResumers pending;
    return pending;
}

} // namespace

struct StoreWorker::StatementCache {
    SQLite::Database* connection = nullptr;
    QHash<QString, std::shared_ptr<SQLite::Statement>> statements;
    QHash<QString, std::shared_ptr<sqlite3_stmt>> rawStatements;
};

namespace {

// The cache of the worker whose thread this is; set once as that thread starts.
thread_local void* t_statementCache = nullptr;

} // namespace

StoreWorker::StoreWorker(std::unique_ptr<SQLite::Database> connection, const QString& threadName,
                         std::chrono::milliseconds shutdownDeadline)
    : m_connection(std::move(connection)), m_shutdownDeadline(shutdownDeadline),
      m_thread(new QThread) {
    m_thread->setObjectName(threadName);
    m_statements = std::make_unique<StatementCache>();
    m_statements->connection = m_connection.get();
    m_context = new QObject;
    m_context->moveToThread(m_thread);
    m_thread->start();
    // The first job of all, so every later job finds the cache.
    post([cache = m_statements.get()] { t_statementCache = cache; });
}

StoreWorker::~StoreWorker() {
    // Who tidies up: this destructor when the thread ends in time, else the thread itself once
    // its stuck job has ended.
    struct Ending {
        std::mutex mutex;
        bool finished = false;
        bool leftBehind = false;
    };
    auto ending = std::make_shared<Ending>();
    QThread* thread = m_thread;
    QObject* context = m_context;
    SQLite::Database* connection = m_connection.get();
    StatementCache* statements = m_statements.get();
    QObject::connect(
        thread, &QThread::finished, context,
        [ending, thread, context, connection, statements] {
            std::lock_guard lock(ending->mutex);
            ending->finished = true;
            if (!ending->leftBehind)
                return;
            // On the worker's thread, after its last job: nothing else uses these now. The
            // statements go before their connection.
            delete statements;
            delete connection;
            delete context;
            thread->deleteLater();
        },
        Qt::DirectConnection);
    // Queued behind every job already started, so those still run to their end.
    post([thread] { thread->quit(); });
    if (!m_thread->wait(QDeadlineTimer(m_shutdownDeadline))) {
        std::unique_lock lock(ending->mutex);
        if (!ending->finished) {
            // A job is stuck in the store. Deleting the thread, its object or the connection
            // under it would crash; they are let go of when the job ends, and until then cost
            // a thread and a connection in a process that is most likely ending.
            ending->leftBehind = true;
            qCWarning(persistenceLog()).noquote()
                << QStringLiteral("The store worker \"%1\" did not finish its jobs within %2 ms; "
                                  "it is left running and its connection stays open.")
                       .arg(m_thread->objectName())
                       .arg(m_shutdownDeadline.count());
            (void)m_statements.release();
            (void)m_connection.release();
            return;
        }
        // It ended just after the deadline: as if in time.
        lock.unlock();
        m_thread->wait();
    }
    // The thread has ended, so nothing else can touch its object any more.
    delete m_context;
    delete m_thread;
    m_statements.reset(); // statements go before their connection
    m_connection.reset();
}

void StoreWorker::post(std::function<void()> job) {
    QMetaObject::invokeMethod(m_context, std::move(job), Qt::QueuedConnection);
}

void StoreWorker::registerResumer(QObject* resumer) {
    PendingResumers& pending = pendingResumers();
    std::lock_guard lock(pending.mutex);
    pending.resumers.insert(resumer);
}

void StoreWorker::unregisterResumer(QObject* resumer) {
    PendingResumers& pending = pendingResumers();
    std::lock_guard lock(pending.mutex);
    pending.resumers.erase(resumer);
}

int StoreWorker::awaitingAnswers() {
    QThread* const here = QThread::currentThread();
    PendingResumers& pending = pendingResumers();
    std::lock_guard lock(pending.mutex);
    return static_cast<int>(std::ranges::count_if(
        pending.resumers, [here](const QObject* resumer) { return resumer->thread() == here; }));
}

bool StoreWorker::deliverPendingAnswers(int timeoutMilliseconds) {
    const QDeadlineTimer deadline(timeoutMilliseconds);
    QThread* const here = QThread::currentThread();
    for (;;) {
        std::vector<QObject*> ours;
        {
            PendingResumers& pending = pendingResumers();
            std::lock_guard lock(pending.mutex);
            for (QObject* resumer : pending.resumers) {
                if (resumer->thread() == here)
                    ours.push_back(resumer);
            }
        }
        if (ours.empty())
            return true;
        bool delivered = false;
        for (QObject* resumer : ours) {
            // Each delivery may end other awaits or start new ones, so only resumers still
            // registered are touched; one that answers deletes itself in its own event.
            {
                PendingResumers& pending = pendingResumers();
                std::lock_guard lock(pending.mutex);
                if (!pending.resumers.contains(resumer))
                    continue;
            }
            QCoreApplication::sendPostedEvents(resumer, QEvent::MetaCall);
            PendingResumers& pending = pendingResumers();
            std::lock_guard lock(pending.mutex);
            delivered = delivered || !pending.resumers.contains(resumer);
        }
        if (delivered)
            continue;
        if (deadline.hasExpired())
            return false;
        // The jobs are still running on their workers.
        QThread::msleep(2);
    }
}

namespace {
// The statement kept for `text` in `statements`, prepared by `prepare` the first time and reset
// by `reset` each time after: a run that failed may have left it mid-way, and its error was
// reported then. Outside a worker's job (no cache, or another connection's) it is prepared
// afresh.
template <typename Statement, typename Prepare, typename Reset>
std::shared_ptr<Statement> cachedIn(QHash<QString, std::shared_ptr<Statement>>* statements,
                                    const QString& text, Prepare prepare, Reset reset) {
    if (!statements)
        return prepare();
    std::shared_ptr<Statement>& statement = (*statements)[text];
    if (!statement)
        statement = prepare();
    else
        reset(*statement);
    return statement;
}
} // namespace

std::shared_ptr<SQLite::Statement> StoreWorker::cachedStatement(SQLite::Database& connection,
                                                                const QString& text) {
    auto* cache = static_cast<StatementCache*>(t_statementCache);
    return cachedIn(
        cache && cache->connection == &connection ? &cache->statements : nullptr, text,
        [&] { return std::make_shared<SQLite::Statement>(connection, text.toStdString()); },
        [](SQLite::Statement& statement) { (void)statement.tryReset(); });
}

StoreWorker::RawResetOnExit::~RawResetOnExit() {
    (void)sqlite3_reset(statement);
}

std::shared_ptr<sqlite3_stmt> StoreWorker::cachedRawStatement(SQLite::Database& connection,
                                                              const QString& text) {
    auto* cache = static_cast<StatementCache*>(t_statementCache);
    const auto prepare = [&] {
        const QByteArray query = text.toUtf8();
        sqlite3_stmt* statement = nullptr;
        const int result = sqlite3_prepare_v2(connection.getHandle(), query.constData(),
                                              int(query.size()), &statement, nullptr);
        std::shared_ptr<sqlite3_stmt> prepared(statement,
                                               [](sqlite3_stmt* s) { sqlite3_finalize(s); });
        if (result != SQLITE_OK)
            throw SQLite::Exception(connection.getHandle(), result);
        return prepared;
    };
    return cachedIn(cache && cache->connection == &connection ? &cache->rawStatements : nullptr,
                    text, prepare,
                    [](sqlite3_stmt& statement) { (void)sqlite3_reset(&statement); });
}

DatabaseError StoreWorker::translate(const SQLite::Exception& error) {
    return DatabaseError(QString::fromUtf8(error.what()), error.getErrorCode(),
                         error.getExtendedErrorCode());
}

} // namespace marrowby
