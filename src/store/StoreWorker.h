#pragma once

#include "store/StoreError.h"

#include <QObject>
#include <QThread>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

struct sqlite3_stmt;

namespace marrowby {

// The serial worker of one store object: a thread of its own that owns the object's database
// connection and runs jobs one after the other, in the order they were started. `run` hands
// the connection to a job on that thread and resumes the awaiting coroutine on the thread it
// was awaited from, with the job's result or its exception. Engine errors reach the caller as
// DatabaseError; store errors pass through unchanged.
class StoreWorker {
public:
    // How long destruction waits for the jobs already started before it gives up on them.
    static constexpr std::chrono::milliseconds kShutdownDeadline{5000};

    StoreWorker(std::unique_ptr<SQLite::Database> connection, const QString& threadName,
                std::chrono::milliseconds shutdownDeadline = kShutdownDeadline);
    // Finishes every job already started, then stops the thread and closes the connection.
    // Waits at most the shutdown deadline: a job still running then (a store that hangs) is
    // left behind with its thread and connection, and the give-up is logged, so no owner (and
    // no process at exit) can hang on it.
    ~StoreWorker();
    StoreWorker(const StoreWorker&) = delete;
    StoreWorker& operator=(const StoreWorker&) = delete;

    // Runs `job(connection)` on the worker once the result is co_awaited; the awaiting
    // coroutine resumes on its own thread with the job's value, or its exception rethrown.
    // Keep a job that captures anything owning memory in a named local and move it in
    // (`auto job = [list](...) {...}; co_await worker.run(std::move(job));`): GCC 12 destroys a
    // capturing lambda written inside a co_await expression twice.
    template <typename Job> auto run(Job job) {
        using Result = std::invoke_result_t<Job&, SQLite::Database&>;
        return Awaitable<Result>(this, std::function<Result(SQLite::Database&)>(std::move(job)));
    }

    // Resumes, here and now, every coroutine of the calling thread that awaits a store job
    // (of any worker), including those the resumed ones go on to await, waiting up to `timeout`
    // for jobs still running. At shutdown the event loop has stopped, so answers it would
    // otherwise deliver are delivered this way and no awaiting coroutine is left suspended.
    // True when none is left waiting.
    static bool deliverPendingAnswers(int timeoutMilliseconds);
    // How many coroutines of the calling thread await a store job's answer (of any worker):
    // none means every answer asked for on this thread has been delivered.
    static int awaitingAnswers();

    // For a job of a worker: `text` prepared on the job's connection, reset and ready to bind.
    // The first job that asks prepares it; later jobs of the same worker get the same
    // statement again, since preparing a wide statement costs more than running it. Bind every
    // parameter: the bindings of the last run are kept. Outside a worker's job it is prepared
    // afresh each time.
    static std::shared_ptr<SQLite::Statement> cachedStatement(SQLite::Database& connection,
                                                              const QString& text);
    // The same for a statement stepped through SQLite's own interface (bulk reads, where the
    // wrapper's per-cell objects cost more than the reading).
    static std::shared_ptr<sqlite3_stmt> cachedRawStatement(SQLite::Database& connection,
                                                            const QString& text);

    // Resets a kept statement when the scope ends, however it ends, so it holds no read open
    // past its job.
    struct ResetOnExit {
        SQLite::Statement& statement;
        ~ResetOnExit() { (void)statement.tryReset(); }
    };
    struct RawResetOnExit {
        sqlite3_stmt* statement;
        ~RawResetOnExit();
    };

private:
    struct StatementCache;

    template <typename Result> class Awaitable {
    public:
        Awaitable(StoreWorker* worker, std::function<Result(SQLite::Database&)> job)
            : m_worker(worker), m_job(std::move(job)) {}

        bool await_ready() const noexcept { return false; }

        void await_suspend(std::coroutine_handle<> awaiting) {
            // Created here, so it lives on the awaiting thread: the resumption is delivered
            // through that thread's event loop.
            auto* resumer = new QObject;
            registerResumer(resumer);
            // The connection, not the worker: a job left behind by a worker that gave up
            // waiting for it outlives the worker, never its connection.
            SQLite::Database* connection = m_worker->m_connection.get();
            m_worker->post([this, awaiting, resumer, connection] {
                execute(*connection);
                QMetaObject::invokeMethod(
                    resumer,
                    [awaiting, resumer] {
                        // Deleted at once, not later: an answer may be delivered after the
                        // event loop has stopped (see deliverPendingAnswers).
                        unregisterResumer(resumer);
                        delete resumer;
                        awaiting.resume();
                    },
                    Qt::QueuedConnection);
            });
        }

        Result await_resume() {
            if (m_error)
                std::rethrow_exception(m_error);
            if constexpr (!std::is_void_v<Result>)
                return std::move(*m_result);
        }

    private:
        void execute(SQLite::Database& connection) {
            try {
                if constexpr (std::is_void_v<Result>)
                    m_job(connection);
                else
                    m_result.emplace(m_job(connection));
            } catch (const SQLite::Exception& error) {
                m_error = std::make_exception_ptr(translate(error));
            } catch (...) {
                m_error = std::current_exception();
            }
        }

        using Stored = std::conditional_t<std::is_void_v<Result>, bool, Result>;
        StoreWorker* m_worker;
        std::function<Result(SQLite::Database&)> m_job;
        std::optional<Stored> m_result;
        std::exception_ptr m_error;
    };

    static DatabaseError translate(const SQLite::Exception& error);
    static void registerResumer(QObject* resumer);
    static void unregisterResumer(QObject* resumer);
    void post(std::function<void()> job);

    std::unique_ptr<SQLite::Database> m_connection;
    // Used on m_thread only; finalised after the thread has ended, before the connection closes.
    std::unique_ptr<StatementCache> m_statements;
    std::chrono::milliseconds m_shutdownDeadline;
    // Owned, but let go of (never deleted) when shutdown gives up on a running job.
    QThread* m_thread = nullptr;
    QObject* m_context = nullptr; // lives on m_thread; jobs are delivered to it
};

} // namespace marrowby
