/*
 * A flat list model with one row per sidebar destination, in which a row's number is the
 * destination's enum value, and one badge count kept for the Review row.
 */
#include "shell/model/SidebarModel.h"

namespace marrowby {

SidebarModel::SidebarModel(QObject* parent) : QAbstractListModel(parent) {}

int SidebarModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(allCases<SidebarDestination>().size());
}

QVariant SidebarModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const SidebarDestination destination = destinationAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return sidebarDestinationTitle(destination);
    case SymbolRole:
        return sidebarDestinationSymbol(destination);
    case BadgeRole:
        // Every other row reports 0, whatever count is stored.
        return destination == SidebarDestination::review ? m_reviewBadgeCount : 0;
    case DestinationRole:
        return rawValue(destination);
    default:
        return {};
    }
}

void SidebarModel::setReviewBadgeCount(int count) {
    // An unchanged count emits no dataChanged, so repeated refreshes with the same result cost
    // nothing.
    if (m_reviewBadgeCount == count)
        return;
    m_reviewBadgeCount = count;
    const QModelIndex review = index(rowOf(SidebarDestination::review));
    emit dataChanged(review, review, {BadgeRole});
}

} // namespace marrowby
