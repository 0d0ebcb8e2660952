/*
 * Holds the container and opens the worker's own connection from it; m_container must stay
 * declared before m_worker, which reads it.
 */
#include "store/PersistentReviewStore.h"

#include "store/StoreContainer.h"

namespace marrowby {

PersistentReviewStore::PersistentReviewStore(std::shared_ptr<StoreContainer> container)
    : m_container(std::move(container)),
      m_worker(m_container->openConnection(), QStringLiteral("Review store")) {}

PersistentReviewStore::~PersistentReviewStore() = default;

} // namespace marrowby
