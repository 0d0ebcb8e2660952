#pragma once

#include "export/model/SaveLocationChoosing.h"

#include <QStringList>

namespace marrowby::test {

// A save panel that answers at once with `answer` (none: the user cancelled) and remembers the
// names and kinds it was offered.
class FakeSaveLocation final : public SaveLocationChoosing {
public:
    std::optional<QString> answer;
    QStringList offeredNames;
    QList<SaveFileKind> offeredKinds;

    QCoro::Task<std::optional<QString>> chooseSaveLocation(SaveFileKind kind,
                                                           QString suggestedFileName) override {
        offeredNames.append(suggestedFileName);
        offeredKinds.append(kind);
        // A copy: the task's promise moves from what it is given.
        co_return std::optional<QString>(answer);
    }
};

} // namespace marrowby::test
