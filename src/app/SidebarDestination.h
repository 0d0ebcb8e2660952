#pragma once

#include "domain/RawEnum.h"

#include <QKeySequence>
#include <QString>

namespace marrowby {

// The four destinations of the main window's sidebar, in the order of its rows and of the
// destination commands.
enum class SidebarDestination { review, records, clients, rules };
MARROWBY_RAW_TEXTS(SidebarDestination, "review", "records", "clients", "rules")

QString sidebarDestinationTitle(SidebarDestination destination);
// The symbol name the sidebar row shows (looked up in the design system's symbol catalogue).
QString sidebarDestinationSymbol(SidebarDestination destination);
// Ctrl+1 for the first destination up to Ctrl+4 for the last.
QKeySequence sidebarDestinationShortcut(SidebarDestination destination);

} // namespace marrowby
