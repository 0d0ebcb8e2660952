#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace marrowby::test {

// How long awaitTask waits before it gives up. Every task a test awaits ends in well under a
// second alone; this leaves room for a machine busy with a parallel build, the sanitizers, or
// both, and still fails a hanging test well before CTest's time-out ends its executable.
inline constexpr std::chrono::seconds kAwaitTaskDeadline{60};

namespace detail {

template <typename T> struct AwaitedTask {
    using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;
    std::optional<Stored> result;
    std::exception_ptr error;
    bool finished = false;
    QEventLoop* loop = nullptr;
};

// Takes the task and the state by value, so that when the waiting gives up, a task that still
// ends later writes into state that outlives the waiting rather than into its stack.
template <typename T>
QCoro::Task<void> runToEnd(QCoro::Task<T> task, std::shared_ptr<AwaitedTask<T>> state) {
    try {
        if constexpr (std::is_void_v<T>)
            co_await task;
        else
            state->result.emplace(co_await task);
    } catch (...) {
        state->error = std::current_exception();
    }
    state->finished = true;
    if (state->loop)
        state->loop->quit();
}

inline std::string durationText(std::chrono::milliseconds duration) {
    return duration.count() % 1000 == 0 ? std::to_string(duration.count() / 1000) + " s"
                                        : std::to_string(duration.count()) + " ms";
}

template <typename T>
T awaitTask(QCoro::Task<T> task, std::chrono::milliseconds within, std::string_view what,
            const std::source_location& where) {
    auto state = std::make_shared<AwaitedTask<T>>();
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    state->loop = &loop;
    auto running = runToEnd(std::move(task), state);
    if (!state->finished) {
        deadline.start(within);
        loop.exec();
    }
    state->loop = nullptr;
    if (!state->finished) {
        const std::string awaited = what.empty() ? std::string("the task") : std::string(what);
        const std::string reason =
            deadline.isActive() ? std::string("the event loop was told to quit before it ended")
                                : "it did not end within " + durationText(within);
        throw std::runtime_error("awaitTask: " + awaited + " awaited at " + where.file_name() +
                                 ":" + std::to_string(where.line()) + " in " +
                                 where.function_name() + ": " + reason);
    }
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->result);
}

} // namespace detail

// Runs `task` to its end in a nested event loop and returns its result or rethrows its
// exception. (QCoro::waitFor never returns when the awaited task throws.) A task that has not
// ended after kAwaitTaskDeadline fails the test with an exception that names where it was
// awaited (and `what`, when given).
template <typename T>
T awaitTask(QCoro::Task<T> task,
            const std::source_location& where = std::source_location::current()) {
    return detail::awaitTask(std::move(task), kAwaitTaskDeadline, {}, where);
}

template <typename T>
T awaitTask(QCoro::Task<T> task, std::string_view what,
            const std::source_location& where = std::source_location::current()) {
    return detail::awaitTask(std::move(task), kAwaitTaskDeadline, what, where);
}

// The same with a deadline of the caller's.
template <typename T>
T awaitTaskWithin(QCoro::Task<T> task, std::chrono::milliseconds within, std::string_view what = {},
                  const std::source_location& where = std::source_location::current()) {
    return detail::awaitTask(std::move(task), within, what, where);
}

} // namespace marrowby::test
