#pragma once

#include "billing/ExportFormat.h"
#include "domain/Instant.h"

#include <QString>
#include <QUuid>
#include <optional>

namespace marrowby {

// The result of a complete export.
struct ExportReceipt {
    QUuid snapshotID;
    Instant createdAt;
    ExportFormat format = ExportFormat::detailedCSV;
    qsizetype dayCount = 0;  // day revisions of the document
    qsizetype lineCount = 0; // detailed lines of the document, also for summarized formats

    bool operator==(const ExportReceipt&) const = default;
};

// Why an export attempt ended without a complete export.
struct ExportFailure {
    enum class Kind {
        deliveryNotProduced,     // nothing was written and nothing recorded
        deliveredButNotRecorded, // the file or clipboard holds the export; recording failed
        cancelled,               // the user dismissed the save panel
    };

    Kind kind = Kind::cancelled;
    QString message; // the error's text; empty for a cancellation

    static ExportFailure deliveryNotProduced(QString message) {
        return {Kind::deliveryNotProduced, std::move(message)};
    }
    static ExportFailure deliveredButNotRecorded(QString message) {
        return {Kind::deliveredButNotRecorded, std::move(message)};
    }
    static ExportFailure cancelled() { return {Kind::cancelled, {}}; }

    bool operator==(const ExportFailure&) const = default;
};

// Where the export sheet stands.
class ExportStep {
public:
    enum class Kind { complete, failed, configure, preview };

    ExportStep() = default;
    static ExportStep configure() { return ExportStep(Kind::configure); }
    static ExportStep preview() { return ExportStep(Kind::preview); }
    static ExportStep complete(ExportReceipt receipt) {
        ExportStep step(Kind::complete);
        step.m_receipt = receipt;
        return step;
    }
    static ExportStep failed(ExportFailure failure) {
        ExportStep step(Kind::failed);
        step.m_failure = std::move(failure);
        return step;
    }

    Kind kind() const { return m_kind; }
    // Present exactly for a complete step.
    const std::optional<ExportReceipt>& receipt() const { return m_receipt; }
    // Present exactly for a failed step.
    const std::optional<ExportFailure>& failure() const { return m_failure; }

    bool operator==(const ExportStep&) const = default;

private:
    explicit ExportStep(Kind kind) : m_kind(kind) {}

    Kind m_kind = Kind::configure;
    std::optional<ExportReceipt> m_receipt;
    std::optional<ExportFailure> m_failure;
};

} // namespace marrowby
