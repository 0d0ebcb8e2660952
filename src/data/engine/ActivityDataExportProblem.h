#pragma once

#include "domain/FailureText.h"
#include "domain/RawEnum.h"

#include <QByteArray>
#include <QString>
#include <exception>
#include <optional>

namespace marrowby {

// The store a part of the full data export needs.
enum class ActivityDataExportStore { recordedActivity, review, billing };
MARROWBY_RAW_TEXTS(ActivityDataExportStore, "recordedActivity", "review", "billing")

// Why the full data export, or the saving of its file, did not happen.
class ActivityDataExportProblem : public std::exception, public DescribedFailure {
public:
    using Store = ActivityDataExportStore;

    static ActivityDataExportProblem storeUnavailable(Store store) {
        return ActivityDataExportProblem(store, QString());
    }
    static ActivityDataExportProblem write(QString detail) {
        return ActivityDataExportProblem(std::nullopt, std::move(detail));
    }

    // The missing store; none for a failed write.
    std::optional<Store> missingStore() const { return m_store; }
    const QString& writeDetail() const { return m_detail; }

    // The sentence shown to the user.
    QString message() const;
    QString failureSentence() const override { return message(); }
    const char* what() const noexcept override { return m_utf8.constData(); }

    bool operator==(const ActivityDataExportProblem& other) const {
        return m_store == other.m_store && m_detail == other.m_detail;
    }

private:
    ActivityDataExportProblem(std::optional<Store> store, QString detail);

    std::optional<Store> m_store;
    QString m_detail;
    QByteArray m_utf8;
};

} // namespace marrowby
