#pragma once

#include "store/AttributionRuleRepository.h"
#include "store/ClientDirectoryRepository.h"
#include "store/ReviewedRecordRepository.h"
#include "store/SegmentReviewRepository.h"

#include <memory>

namespace marrowby {

// The review store as the day review uses it: clients and projects, rules, segment reviews and
// the reviewed layer, normally all four served by one PersistentReviewStore. Made from a shared
// store it keeps that store alive, so a load or edit in flight outlives a store the
// environment replaced meanwhile; made from a plain pointer the caller keeps it alive.
struct ReviewStoreAccess {
    ClientDirectoryRepository* clients = nullptr;
    AttributionRuleRepository* rules = nullptr;
    SegmentReviewRepository* segmentReviews = nullptr;
    ReviewedRecordRepository* reviewedRecords = nullptr;
    std::shared_ptr<const void> owner;

    // All four from one store object; empty for null.
    template <typename Store> static ReviewStoreAccess of(Store* store) {
        if (!store)
            return {};
        return ReviewStoreAccess{store, store, store, store, nullptr};
    }
    template <typename Store> static ReviewStoreAccess of(const std::shared_ptr<Store>& store) {
        ReviewStoreAccess access = of(store.get());
        access.owner = store;
        return access;
    }

    // Connected only when every part is there.
    bool isConnected() const { return clients && rules && segmentReviews && reviewedRecords; }

    bool operator==(const ReviewStoreAccess& other) const {
        return clients == other.clients && rules == other.rules &&
               segmentReviews == other.segmentReviews && reviewedRecords == other.reviewedRecords;
    }
};

} // namespace marrowby
