/*
 * Turns an export failure into an alert: a title, a message and a flag. The flag is set for the
 * two delivery and recording failures and cleared for cancellation.
 */
#include "export/model/ExportFailureAlert.h"

namespace marrowby {

ExportFailureAlert exportFailureAlert(const ExportFailure& failure) {
    switch (failure.kind) {
    case ExportFailure::Kind::deliveryNotProduced:
        return {QStringLiteral("The export could not be saved"),
                QStringLiteral("Your reviewed work and export choices are still available."), true};
    case ExportFailure::Kind::deliveredButNotRecorded:
        return {QStringLiteral("The export was not recorded"),
                QStringLiteral("The file was produced, but the export could not be recorded on "
                               "this computer."),
                true};
    case ExportFailure::Kind::cancelled:
        // Cancellation falls through to the shared alert below, as does any value outside the
        // enum.
        break;
    }
    return {QStringLiteral("Export canceled"),
            QStringLiteral("Nothing was written, and no record was created."), false};
}

} // namespace marrowby
