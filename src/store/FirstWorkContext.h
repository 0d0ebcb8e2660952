#pragma once

#include "billing/ClientBillingDefaults.h"
#include "domain/Client.h"
#include "domain/Project.h"
#include "store/StoreError.h"

#include <optional>

namespace marrowby {

// What the first-run setup creates together: the first client, its first project and,
// optionally, the client's billing defaults.
struct FirstWorkContext {
    Client client;
    // Must belong to `client`.
    Project project;
    std::optional<ClientBillingDefaults> clientBilling;

    bool operator==(const FirstWorkContext&) const = default;
};

inline size_t qHash(const FirstWorkContext& context, size_t seed = 0) {
    seed = qHashMulti(seed, context.client, context.project);
    return qHashOptional(context.clientBilling, seed);
}

// Why a first work context was not stored; raised before anything is written.
class FirstWorkContextProblem : public StoreError {
public:
    enum class Kind { unwritableValue, projectNotOwnedByNewClient };

    // `field` names the value in words: "client name", "project name" or "hourly rate".
    static FirstWorkContextProblem unwritableValue(QString field);
    static FirstWorkContextProblem projectNotOwnedByNewClient();

    Kind kind() const { return m_kind; }
    // Empty for `projectNotOwnedByNewClient`.
    const QString& field() const { return m_field; }

    bool operator==(const FirstWorkContextProblem& other) const {
        return m_kind == other.m_kind && m_field == other.m_field;
    }

private:
    FirstWorkContextProblem(Kind kind, QString field, QString message);
    Kind m_kind;
    QString m_field;
};

inline size_t qHash(const FirstWorkContextProblem& problem, size_t seed = 0) {
    return qHashMulti(seed, int(problem.kind()), problem.field());
}

} // namespace marrowby
