/*
 * Builds the problems that refuse a first work context, each pairing its kind and field with a
 * sentence for the user.
 */
#include "store/FirstWorkContext.h"

namespace marrowby {

FirstWorkContextProblem::FirstWorkContextProblem(Kind kind, QString field, QString message)
    : StoreError(std::move(message)), m_kind(kind), m_field(std::move(field)) {}

FirstWorkContextProblem FirstWorkContextProblem::unwritableValue(QString field) {
    // For "client name" the message reads "The client name could not be stored, so nothing was
    // created. Check it and try again."
    QString message = QStringLiteral("The ") + field +
                      QStringLiteral(" could not be stored, so nothing was created. Check it and "
                                     "try again.");
    return FirstWorkContextProblem(Kind::unwritableValue, std::move(field), std::move(message));
}

FirstWorkContextProblem FirstWorkContextProblem::projectNotOwnedByNewClient() {
    // This kind concerns no single value, so its field is left empty.
    return FirstWorkContextProblem(Kind::projectNotOwnedByNewClient, QString(),
                                   QStringLiteral("The project does not belong to the client being "
                                                  "created, so nothing was created."));
}

} // namespace marrowby
