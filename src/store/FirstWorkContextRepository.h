#pragma once

#include "store/FirstWorkContext.h"

#include <QCoroTask>

namespace marrowby {

// Stores the first-run setup's client, project and billing defaults together.
class FirstWorkContextRepository {
public:
    virtual ~FirstWorkContextRepository() = default;

    // Stores all of the context in one save or nothing of it. Refuses with
    // FirstWorkContextProblem, before writing, a value that could not be read back.
    virtual QCoro::Task<void> createFirstWorkContext(FirstWorkContext context) = 0;
};

} // namespace marrowby
