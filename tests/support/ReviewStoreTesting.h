#pragma once

#include "support/AwaitTask.h"
#include "support/RawRows.h"

#include "store/PersistentReviewStore.h"
#include "store/StoreContainer.h"
#include "store/StoreError.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace marrowby::test {

// A fresh in-memory store with its review store and raw access to its tables.
class ReviewStoreTest : public ::testing::Test {
protected:
    std::shared_ptr<StoreContainer> container = StoreContainer::openInMemory();
    std::unique_ptr<PersistentReviewStore> store =
        std::make_unique<PersistentReviewStore>(container);
    RawRows raw{*container};

    void refuseWrites(const QString& table, const QString& event = QStringLiteral("INSERT")) {
        raw.refuseWrites(table, event);
    }
    void allowWrites(const QString& table, const QString& event = QStringLiteral("INSERT")) {
        raw.allowWrites(table, event);
    }
};

// The exception of type Error that `operation` throws; a test failure when it throws none.
template <typename Error, typename Operation> std::optional<Error> errorOf(Operation operation) {
    try {
        operation();
    } catch (const Error& error) {
        return error;
    }
    ADD_FAILURE() << "no error of the expected type was thrown";
    return std::nullopt;
}

} // namespace marrowby::test
