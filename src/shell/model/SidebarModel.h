#pragma once

#include "app/SidebarDestination.h"

#include <QAbstractListModel>

namespace marrowby {

// The sidebar's rows: one per destination, in order, with its title, symbol and badge count.
// Only the Review row carries a count; a count of 0 is not drawn.
class SidebarModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { SymbolRole = Qt::UserRole + 1, BadgeRole, DestinationRole };

    explicit SidebarModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    static int rowOf(SidebarDestination destination) { return int(destination); }
    static SidebarDestination destinationAt(int row) { return SidebarDestination(row); }

    int reviewBadgeCount() const { return m_reviewBadgeCount; }
    void setReviewBadgeCount(int count);

private:
    int m_reviewBadgeCount = 0;
};

} // namespace marrowby
