/*
 * Builds each delivery problem's sentence from its kind, adding the file system's detail only for
 * write failures.
 */
#include "export/model/ExportDeliveryProblem.h"

namespace marrowby {

ExportDeliveryProblem::ExportDeliveryProblem(Kind kind, QString detail)
    : m_kind(kind), m_detail(std::move(detail)), m_utf8(description().toUtf8()) {}

QString ExportDeliveryProblem::description() const {
    switch (m_kind) {
    case Kind::encoding:
        return QStringLiteral("The export text could not be encoded.");
    case Kind::pasteboard:
        return QStringLiteral("The summary could not be placed on the pasteboard.");
    case Kind::write:
        return QStringLiteral("The file could not be written. ") + m_detail;
    }
    return {};
}

} // namespace marrowby
