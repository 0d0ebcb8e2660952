#pragma once

#include <atomic>
#include <memory>

namespace marrowby {

// A flag shared between a task and whoever may cancel it. Cancelling is cooperative: the task
// looks at the flag after each suspension and ends itself.
class CancellationToken {
public:
    CancellationToken() : m_cancelled(std::make_shared<std::atomic<bool>>(false)) {}

    void cancel() const { m_cancelled->store(true); }
    bool isCancelled() const { return m_cancelled->load(); }

private:
    std::shared_ptr<std::atomic<bool>> m_cancelled;
};

} // namespace marrowby
