#pragma once

#include "export/model/ExportPayload.h"

#include <QCoroTask>
#include <QString>

namespace marrowby {

// Hands a rendered export to the user: a file placed through a save panel, or the copied
// summary on the clipboard. Runs on the main thread.
class ExportDeliverer {
public:
    virtual ~ExportDeliverer() = default;

    // Completes when the payload was delivered. Throws ExportDeliveryProblem when it could not
    // be, ExportDeliveryCancelled when the user dismissed the save panel. The name is proposed
    // for files and ignored for the copied summary.
    virtual QCoro::Task<void> deliver(ExportPayload payload, QString suggestedFileName) = 0;
};

} // namespace marrowby
