#pragma once

#include "store/AttributionRuleRepository.h"
#include "store/ClientDirectoryRepository.h"
#include "store/ReviewedRecordRepository.h"
#include "store/SegmentReviewRepository.h"

namespace marrowby {

// The review store as the day review uses it: clients and projects, rules, segment reviews and
// the reviewed layer, normally all four served by one PersistentReviewStore. The pointers do
// not own; the application environment keeps the store alive for the life of the process.
struct ReviewStoreAccess {
    ClientDirectoryRepository* clients = nullptr;
    AttributionRuleRepository* rules = nullptr;
    SegmentReviewRepository* segmentReviews = nullptr;
    ReviewedRecordRepository* reviewedRecords = nullptr;

    // All four from one store object; empty for null.
    template <typename Store> static ReviewStoreAccess of(Store* store) {
        if (!store)
            return {};
        return ReviewStoreAccess{store, store, store, store};
    }

    // Connected only when every part is there.
    bool isConnected() const { return clients && rules && segmentReviews && reviewedRecords; }

    bool operator==(const ReviewStoreAccess&) const = default;
};

} // namespace marrowby
