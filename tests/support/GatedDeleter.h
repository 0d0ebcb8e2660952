#pragma once

#include "capture/OneShot.h"
#include "data/model/HistoryDeletionSheetModel.h"

#include <QList>
#include <exception>
#include <optional>

namespace marrowby::test {

// A deletion for the history deletion sheets that records each scope and, when `gate` is set,
// answers only once the test opens it, with a summary or the failure set beforehand.
struct GatedDeleter {
    QList<ActivityDataScope> scopes;
    std::exception_ptr failure;
    std::optional<OneShot<Nothing>> gate;

    HistoryDeletionSheetModel::Deleter deleter() {
        return [this](ActivityDataScope scope) -> QCoro::Task<ActivityDeletionSummary> {
            scopes.append(scope);
            if (gate)
                co_await *gate;
            if (failure)
                std::rethrow_exception(failure);
            co_return ActivityDeletionSummary{1, 1, 0};
        };
    }
};

} // namespace marrowby::test
