#pragma once

#include <QHash>
#include <QUuid>
#include <exception>

namespace marrowby {

// The refusal of an export snapshot whose identifier is recorded already: a snapshot is
// recorded once and never replaced. It carries no sentence of its own; callers that show it
// word it themselves.
class ExportStoreProblem : public std::exception {
public:
    enum class Kind { snapshotIdentityAlreadyExists };

    static ExportStoreProblem snapshotIdentityAlreadyExists(QUuid snapshotID) {
        return ExportStoreProblem(Kind::snapshotIdentityAlreadyExists, snapshotID);
    }

    Kind kind() const { return m_kind; }
    const QUuid& snapshotID() const { return m_snapshotID; }
    const char* what() const noexcept override {
        return "an export snapshot with this identifier is recorded already";
    }

    bool operator==(const ExportStoreProblem& other) const {
        return m_kind == other.m_kind && m_snapshotID == other.m_snapshotID;
    }

private:
    ExportStoreProblem(Kind kind, QUuid snapshotID) : m_kind(kind), m_snapshotID(snapshotID) {}

    Kind m_kind;
    QUuid m_snapshotID;
};

inline size_t qHash(const ExportStoreProblem& problem, size_t seed = 0) {
    return qHashMulti(seed, int(problem.kind()), problem.snapshotID());
}

} // namespace marrowby
