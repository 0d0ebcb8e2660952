/*
 * Implements the navigation setters, each through a local compare-and-assign, so a signal fires
 * only on a real change, and the show methods, which leave a request and then switch the
 * destination.
 */
#include "app/AppNavigation.h"

namespace marrowby {

namespace {

// Returns whether the field changed; equal values leave the field untouched, so the caller skips
// its signal.
template <typename T> bool assign(T& field, T value) {
    if (field == value)
        return false;
    field = std::move(value);
    return true;
}

} // namespace

AppNavigation::AppNavigation(QObject* parent) : QObject(parent) {}

void AppNavigation::setDestination(SidebarDestination destination) {
    if (assign(m_destination, destination))
        emit destinationChanged(destination);
}

void AppNavigation::setRequestedReviewDay(std::optional<LocalDay> day) {
    if (assign(m_requestedReviewDay, std::move(day)))
        emit requestedReviewDayChanged();
}

void AppNavigation::setRequestedRecordsClient(std::optional<QUuid> client) {
    if (assign(m_requestedRecordsClient, client))
        emit requestedRecordsClientChanged();
}

void AppNavigation::setRequestedClientsArchived(bool archived) {
    if (assign(m_requestedClientsArchived, archived))
        emit requestedClientsArchivedChanged();
}

void AppNavigation::setRequestedRuleProposal(std::optional<RuleProposal> proposal) {
    if (assign(m_requestedRuleProposal, std::move(proposal)))
        emit requestedRuleProposalChanged();
}

// With the day stored first, a screen reacting to destinationChanged already finds its request; if
// review is already shown, only requestedReviewDayChanged fires.
void AppNavigation::showReviewDay(const LocalDay& day) {
    setRequestedReviewDay(day);
    setDestination(SidebarDestination::review);
}

void AppNavigation::showClients(bool archived) {
    setRequestedClientsArchived(archived);
    setDestination(SidebarDestination::clients);
}

void AppNavigation::showRuleProposal(const RuleProposal& proposal) {
    setRequestedRuleProposal(proposal);
    setDestination(SidebarDestination::rules);
}

} // namespace marrowby
