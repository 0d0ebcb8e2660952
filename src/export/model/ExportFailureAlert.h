#pragma once

#include "export/model/ExportStep.h"

#include <QString>

namespace marrowby {

// The export sheet's alert for a failed export. The failure's own text is not shown.
struct ExportFailureAlert {
    QString title;
    QString message;
    bool offersRetry = false; // "Retry" before "OK"; "OK" alone otherwise

    bool operator==(const ExportFailureAlert&) const = default;
};

ExportFailureAlert exportFailureAlert(const ExportFailure& failure);

} // namespace marrowby
