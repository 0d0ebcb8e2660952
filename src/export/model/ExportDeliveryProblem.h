#pragma once

#include "domain/FailureText.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <exception>

namespace marrowby {

using ::qHash;

// Why a rendered export could not be handed to the user. Each has one sentence to show.
class ExportDeliveryProblem : public std::exception, public DescribedFailure {
public:
    enum class Kind { encoding, pasteboard, write };

    static ExportDeliveryProblem encoding() { return ExportDeliveryProblem(Kind::encoding, {}); }
    static ExportDeliveryProblem pasteboard() {
        return ExportDeliveryProblem(Kind::pasteboard, {});
    }
    // `detail` is the file system's own description of the failure.
    static ExportDeliveryProblem write(QString detail) {
        return ExportDeliveryProblem(Kind::write, std::move(detail));
    }

    Kind kind() const { return m_kind; }
    const QString& detail() const { return m_detail; }
    QString description() const;
    QString failureSentence() const override { return description(); }
    const char* what() const noexcept override { return m_utf8.constData(); }

    bool operator==(const ExportDeliveryProblem& other) const {
        return m_kind == other.m_kind && m_detail == other.m_detail;
    }

private:
    ExportDeliveryProblem(Kind kind, QString detail);

    Kind m_kind;
    QString m_detail; // empty unless `write`
    QByteArray m_utf8;
};

inline size_t qHash(const ExportDeliveryProblem& problem, size_t seed = 0) {
    return qHashMulti(seed, int(problem.kind()), problem.detail());
}

// The user dismissed the save panel: not a problem, nothing was written.
class ExportDeliveryCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "the export was cancelled"; }
};

} // namespace marrowby
