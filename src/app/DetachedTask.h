#pragma once

#include "domain/Loggers.h"

#include <QCoroTask>
#include <exception>
#include <utility>

namespace marrowby {

namespace detail {

// Holds the task until it ends. Nothing escapes it, so dropping it loses nothing.
template <typename T> QCoro::Task<> awaitDetached(QCoro::Task<T> task, const char* what) {
    try {
        co_await task;
    } catch (const std::exception& error) {
        qCCritical(appLog(), "%s ended with an exception: %s", what, error.what());
    } catch (...) {
        qCCritical(appLog(), "%s ended with an exception that is not a std::exception", what);
    }
}

} // namespace detail

// Lets `task` run on with nobody awaiting it, as a button's or a menu's action does. A dropped
// QCoro task keeps an escaping exception in its frame, which goes with it unseen; here it is
// logged under the app category, with `what` (a literal naming the work, e.g. "Deleting a rule")
// and the exception's text. The task is neither cancelled nor awaited by anyone else, so it must
// guard its own owner after every await, as any task that can outlive its owner does.
template <typename T> void startDetached(QCoro::Task<T> task, const char* what) {
    static_cast<void>(detail::awaitDetached(std::move(task), what));
}

} // namespace marrowby
