/*
 * Maps each sidebar destination to its title, its symbol name and its Control-digit shortcut. The
 * switches cover every enumerator and return an empty string only for a value outside them.
 */
#include "app/SidebarDestination.h"

namespace marrowby {

QString sidebarDestinationTitle(SidebarDestination destination) {
    switch (destination) {
    case SidebarDestination::review:
        return QStringLiteral("Review");
    case SidebarDestination::records:
        return QStringLiteral("Records");
    case SidebarDestination::clients:
        return QStringLiteral("Clients");
    case SidebarDestination::rules:
        return QStringLiteral("Rules");
    }
    return {};
}

QString sidebarDestinationSymbol(SidebarDestination destination) {
    switch (destination) {
    case SidebarDestination::review:
        return QStringLiteral("list.bullet.rectangle");
    case SidebarDestination::records:
        return QStringLiteral("archivebox");
    case SidebarDestination::clients:
        return QStringLiteral("person.2");
    case SidebarDestination::rules:
        return QStringLiteral("arrow.triangle.branch");
    }
    return {};
}

QKeySequence sidebarDestinationShortcut(SidebarDestination destination) {
    // Adds the enumerator's position to Key_1, so records (position 1) gives Ctrl+2. This depends
    // on the declared order of the enumerators and on the digit keys being consecutive.
    return QKeySequence(
        QKeyCombination(Qt::ControlModifier, Qt::Key(Qt::Key_1 + int(destination))));
}

} // namespace marrowby
