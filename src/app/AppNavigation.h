#pragma once

#include "app/SidebarDestination.h"
#include "domain/LocalDay.h"
#include "domain/RuleProposal.h"

#include <QObject>
#include <QUuid>
#include <optional>

namespace marrowby {

// Which destination the main window shows, and the requests one screen leaves for another.
// A request is a value left here for the destination's screen: the screen takes it, sets the
// property back to its empty value and acts on it. One instance lives for the whole process.
// Every assignment notifies only when the value changes.
class AppNavigation : public QObject {
    Q_OBJECT
public:
    explicit AppNavigation(QObject* parent = nullptr);

    SidebarDestination destination() const { return m_destination; }
    void setDestination(SidebarDestination destination);

    std::optional<LocalDay> requestedReviewDay() const { return m_requestedReviewDay; }
    void setRequestedReviewDay(std::optional<LocalDay> day);

    std::optional<QUuid> requestedRecordsClient() const { return m_requestedRecordsClient; }
    void setRequestedRecordsClient(std::optional<QUuid> client);

    bool requestedClientsArchived() const { return m_requestedClientsArchived; }
    void setRequestedClientsArchived(bool archived);

    std::optional<RuleProposal> requestedRuleProposal() const { return m_requestedRuleProposal; }
    void setRequestedRuleProposal(std::optional<RuleProposal> proposal);

    // Shows `destination`; choosing the destination already shown changes nothing.
    void navigate(SidebarDestination destination) { setDestination(destination); }
    // The request is stored before the destination changes, so the screen finds it when it
    // comes on screen.
    void showReviewDay(const LocalDay& day);
    void showClients(bool archived);
    void showRuleProposal(const RuleProposal& proposal);

signals:
    void destinationChanged(marrowby::SidebarDestination destination);
    void requestedReviewDayChanged();
    void requestedRecordsClientChanged();
    void requestedClientsArchivedChanged();
    void requestedRuleProposalChanged();

private:
    SidebarDestination m_destination = SidebarDestination::review;
    std::optional<LocalDay> m_requestedReviewDay;
    std::optional<QUuid> m_requestedRecordsClient;
    bool m_requestedClientsArchived = false;
    std::optional<RuleProposal> m_requestedRuleProposal;
};

} // namespace marrowby
