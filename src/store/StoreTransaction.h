#pragma once

#include "store/StoreWriteCounts.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>
#include <type_traits>

namespace marrowby {

namespace detail {
inline void rollbackQuietly(SQLite::Database& connection) {
    // A failed COMMIT or statement may already have ended the transaction.
    if (sqlite3_get_autocommit(connection.getHandle()))
        return;
    try {
        connection.exec("ROLLBACK");
    } catch (...) {
        // The original failure is the one worth reporting.
    }
}

template <typename Body>
auto inTransaction(SQLite::Database& connection, const char* begin, Body&& body)
    -> std::invoke_result_t<Body&> {
    connection.exec(begin);
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Body&>>) {
            body();
            connection.exec("COMMIT");
        } else {
            auto result = body();
            connection.exec("COMMIT");
            return result;
        }
    } catch (...) {
        rollbackQuietly(connection);
        throw;
    }
}
} // namespace detail

// Runs `body` as one write: the write lock is taken up front (BEGIN IMMEDIATE), so a busy
// store is waited for before anything changes; the whole body commits once; any failure,
// the commit's included, rolls everything back before the error propagates. A refusal that
// depends only on the given values belongs before this call; one that depends on what is stored
// belongs inside the body, so no other writer can change the store between check and write.
// A committed write is counted (StoreWriteCounts.h) with its `reach`: only a body that adds or
// replaces activity segments and nothing else may say `WriteReach::activitySegments`, and such a
// write and a `WriteReach::reviewedDays` one report in `span` (which the body may fill) the time
// everything they changed lies within; without a span they count as reaching anything.
template <typename Body>
auto writeTransaction(SQLite::Database& connection, Body&& body,
                      WriteReach reach = WriteReach::anything,
                      const std::optional<DateInterval>& span = std::nullopt) {
    if constexpr (std::is_void_v<std::invoke_result_t<Body&>>) {
        detail::inTransaction(connection, "BEGIN IMMEDIATE", std::forward<Body>(body));
        detail::countCommittedWrite(reach, span);
    } else {
        auto result =
            detail::inTransaction(connection, "BEGIN IMMEDIATE", std::forward<Body>(body));
        detail::countCommittedWrite(reach, span);
        return result;
    }
}

// Runs `body` as one read, so all its statements see the same state of the store.
template <typename Body> auto readTransaction(SQLite::Database& connection, Body&& body) {
    return detail::inTransaction(connection, "BEGIN", std::forward<Body>(body));
}

} // namespace marrowby
