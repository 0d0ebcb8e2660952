#pragma once

#include "store/PersistentActivitySegmentRepository.h"
#include "store/StoreContainer.h"

#include <memory>

namespace marrowby::test {

// A fresh, empty in-memory store with its segment store, for tests that need real storage.
// Other store objects can be opened on `container`.
struct InMemoryStore {
    std::shared_ptr<StoreContainer> container = StoreContainer::openInMemory();
    std::unique_ptr<PersistentActivitySegmentRepository> segments =
        std::make_unique<PersistentActivitySegmentRepository>(container);
};

} // namespace marrowby::test
