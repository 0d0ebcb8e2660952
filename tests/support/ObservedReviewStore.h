/*
 * Puts recording, failure injection and gating in front of a real PersistentReviewStore, for
 * screen-model tests. Each interface method first awaits enter with its own name, then forwards to
 * the wrapped store. enter records the name, waits on the shared StoreGate if the name is held and
 * the gate is closed, and then throws if the name is failing. A test fills `held` or `failing`
 * before the call, then opens or closes `gate` to release waiting calls.
 */
#pragma once

#include "store/PersistentReviewStore.h"
#include "store/StoreError.h"

#include <QCoroSignal>
#include <QObject>
#include <QSet>
#include <QStringList>

namespace marrowby::test {

// A gate store calls wait at until the test opens it; calls arriving later pass at once.
class StoreGate : public QObject {
    Q_OBJECT
public:
    bool isOpen() const { return m_open; }
    // The flag is set before the signal is emitted, so a call arriving after this point passes
    // without waiting, and anything reacting to the signal already sees the gate open.
    void open() {
        m_open = true;
        emit opened();
    }
    // Re-arms the gate: calls already released are unaffected, but held calls arriving later wait
    // again until the next open.
    void close() { m_open = false; }
signals:
    void opened();

private:
    // Starts closed, so a held call waits until the first open.
    bool m_open = false;
};

// The review store as a screen model sees it, in front of a real PersistentReviewStore: every
// call is recorded by name ("fetchClients", "applyReviewedLayerMutation", ...), every mutation
// is kept, and a test can make a named call fail or wait at a gate first.
class ObservedReviewStore final : public ClientDirectoryRepository,
                                  public AttributionRuleRepository,
                                  public SegmentReviewRepository,
                                  public ReviewedRecordRepository {
public:
    explicit ObservedReviewStore(PersistentReviewStore& store) : m_store(store) {}

    // Names in arrival order, appended before any gate or failure, so a call that failed or is
    // still waiting is listed too.
    QStringList calls;
    // The reads a test waits to see answered ("reviewedItems"), by name, once answered.
    QStringList answered;
    QList<ReviewedLayerMutation> mutations;
    // Calls that fail with a StoreError carrying `failureText` (an empty text fails with an
    // error that has no description of its own).
    QSet<QString> failing;
    QString failureText = QStringLiteral("The disk is full.");
    // Calls that wait until `gate` opens before they run.
    QSet<QString> held;
    // One gate serves every held name, so a single open releases all held calls that are waiting.
    StoreGate gate;

    // Every method awaits enter before touching the real store, so a failing or still-held call
    // never reaches it.
    QCoro::Task<QList<Client>> fetchClients() override {
        co_await enter(QStringLiteral("fetchClients"));
        co_return co_await m_store.fetchClients();
    }
    QCoro::Task<QList<Project>> fetchProjects() override {
        co_await enter(QStringLiteral("fetchProjects"));
        co_return co_await m_store.fetchProjects();
    }
    QCoro::Task<void> saveClient(Client client) override {
        co_await enter(QStringLiteral("saveClient"));
        co_await m_store.saveClient(std::move(client));
    }
    QCoro::Task<void> saveProject(Project project) override {
        co_await enter(QStringLiteral("saveProject"));
        co_await m_store.saveProject(std::move(project));
    }
    QCoro::Task<ClientReferenceCensus> referenceCensus() override {
        co_await enter(QStringLiteral("referenceCensus"));
        co_return co_await m_store.referenceCensus();
    }
    QCoro::Task<void> deleteClient(QUuid clientID) override {
        co_await enter(QStringLiteral("deleteClient"));
        co_await m_store.deleteClient(clientID);
    }
    QCoro::Task<void> deleteProject(QUuid projectID) override {
        co_await enter(QStringLiteral("deleteProject"));
        co_await m_store.deleteProject(projectID);
    }

    QCoro::Task<QList<AttributionRule>> fetchAttributionRules() override {
        co_await enter(QStringLiteral("fetchAttributionRules"));
        co_return co_await m_store.fetchAttributionRules();
    }
    QCoro::Task<void> saveAttributionRule(AttributionRule rule) override {
        co_await enter(QStringLiteral("saveAttributionRule"));
        co_await m_store.saveAttributionRule(std::move(rule));
    }
    QCoro::Task<void> saveAttributionRuleOrder(QList<QUuid> order,
                                               std::optional<AttributionRule> added) override {
        co_await enter(QStringLiteral("saveAttributionRuleOrder"));
        co_await m_store.saveAttributionRuleOrder(std::move(order), std::move(added));
    }
    QCoro::Task<void> deleteAttributionRule(QUuid ruleID) override {
        co_await enter(QStringLiteral("deleteAttributionRule"));
        co_await m_store.deleteAttributionRule(ruleID);
    }
    QCoro::Task<QList<ExclusionRule>> fetchExclusionRules() override {
        co_await enter(QStringLiteral("fetchExclusionRules"));
        co_return co_await m_store.fetchExclusionRules();
    }
    QCoro::Task<void> saveExclusionRule(ExclusionRule rule) override {
        co_await enter(QStringLiteral("saveExclusionRule"));
        co_await m_store.saveExclusionRule(std::move(rule));
    }
    QCoro::Task<void> deleteExclusionRule(QUuid ruleID) override {
        co_await enter(QStringLiteral("deleteExclusionRule"));
        co_await m_store.deleteExclusionRule(ruleID);
    }

    QCoro::Task<QHash<QUuid, SegmentReview>> fetchSegmentReviews() override {
        co_await enter(QStringLiteral("fetchSegmentReviews"));
        co_return co_await m_store.fetchSegmentReviews();
    }
    QCoro::Task<void> saveSegmentReviews(QHash<QUuid, SegmentReview> reviews) override {
        co_await enter(QStringLiteral("saveSegmentReviews"));
        co_await m_store.saveSegmentReviews(std::move(reviews));
    }

    QCoro::Task<bool> hasReviewedItems() override {
        co_await enter(QStringLiteral("hasReviewedItems"));
        co_return co_await m_store.hasReviewedItems();
    }
    QCoro::Task<QList<ReviewedWorkItem>> reviewedItems(DateInterval interval) override {
        co_await enter(QStringLiteral("reviewedItems"));
        QList<ReviewedWorkItem> items = co_await m_store.reviewedItems(interval);
        // Appended only after the real store has returned the items, so a test waiting for this
        // entry knows the result is ready; if the real store throws, nothing is added.
        answered << QStringLiteral("reviewedItems");
        co_return items;
    }
    QCoro::Task<std::optional<ReviewedDayApproval>> approval(LocalDay day) override {
        co_await enter(QStringLiteral("approval"));
        co_return co_await m_store.approval(std::move(day));
    }
    QCoro::Task<QList<ReviewedDayApproval>> approvals() override {
        co_await enter(QStringLiteral("approvals"));
        co_return co_await m_store.approvals();
    }
    QCoro::Task<void> applyReviewedLayerMutation(ReviewedLayerMutation mutation) override {
        co_await enter(QStringLiteral("applyReviewedLayerMutation"));
        // Kept only once enter has passed, so a failing or still-held mutation is not listed; kept
        // before the real store applies it, so it stays listed even if that store throws.
        mutations << mutation;
        co_await m_store.applyReviewedLayerMutation(std::move(mutation));
    }

private:
    // The order is record, wait, fail: a call that is both held and failing is listed at once but
    // throws only after the gate opens.
    QCoro::Task<void> enter(QString call) {
        calls << call;
        // Checking isOpen first matters: awaiting the signal waits for its next emission, so an
        // already-open gate would otherwise block forever.
        if (held.contains(call) && !gate.isOpen())
            co_await qCoro(&gate, &StoreGate::opened);
        if (failing.contains(call))
            throw StoreError(failureText);
    }

    // A reference only: the real store must outlive this object.
    PersistentReviewStore& m_store;
};

} // namespace marrowby::test
