#pragma once

#include <QByteArray>
#include <QString>

namespace marrowby {

// What an export renders and the deliverer hands to the user.
struct ExportPayload {
    enum class Kind { csvText, pdfData, summaryText };

    Kind kind = Kind::csvText;
    QString text;    // the CSV document or the copied summary
    QByteArray data; // the timesheet PDF

    static ExportPayload csvText(QString text) { return {Kind::csvText, std::move(text), {}}; }
    static ExportPayload pdfData(QByteArray data) { return {Kind::pdfData, {}, std::move(data)}; }
    static ExportPayload summaryText(QString text) {
        return {Kind::summaryText, std::move(text), {}};
    }

    bool operator==(const ExportPayload&) const = default;
};

} // namespace marrowby
