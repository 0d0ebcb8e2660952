/*
 * Maps a list of timesheet cells to one of sixteen preview layouts and back, and builds the
 * preview's column descriptions. A layout's enum value works as a four-bit mask: 8 set means no
 * date, 4 no account, 2 no description, 1 no rate and amount, and duration is always present.
 * exportPreviewColumnSet encodes the mask, exportPreviewCells decodes it in fixed column order,
 * and exportPreviewColumns fills each cell with the plan's title and alignment or with defaults.
 */
#include "export/model/ExportPreviewColumnSet.h"

#include <QSet>

namespace marrowby {

std::optional<ExportPreviewColumnSet> exportPreviewColumnSet(const QList<TimesheetCell>& cells) {
    QSet<TimesheetCell> seen;
    for (TimesheetCell cell : cells) {
        // A project cell or any repeated cell rules out every layout, since no layout holds
        // either.
        if (cell == TimesheetCell::project || seen.contains(cell))
            return std::nullopt;
        seen.insert(cell);
    }
    if (!seen.contains(TimesheetCell::duration))
        return std::nullopt;
    const bool rates = seen.contains(TimesheetCell::rate);
    // Rate and amount count as one unit: both or neither.
    if (rates != seen.contains(TimesheetCell::amount))
        return std::nullopt;
    // The cases run through the combinations with "shown" before "left out", date first.
    const int index = (seen.contains(TimesheetCell::date) ? 0 : 8) +
                      (seen.contains(TimesheetCell::account) ? 0 : 4) +
                      (seen.contains(TimesheetCell::description) ? 0 : 2) + (rates ? 0 : 1);
    // Example: date, description and duration, with no account and no rates, give 0 + 4 + 0 + 1 =
    // 5, which is dateDescriptionOnly.
    return ExportPreviewColumnSet(index);
}

QList<TimesheetCell> exportPreviewCells(ExportPreviewColumnSet columnSet) {
    const int index = int(columnSet);
    QList<TimesheetCell> cells;
    // A clear bit means the cell is shown; for example 5 (binary 0101) yields date, description,
    // then duration, and leaves out rate and amount.
    if (!(index & 8))
        cells.append(TimesheetCell::date);
    if (!(index & 4))
        cells.append(TimesheetCell::account);
    if (!(index & 2))
        cells.append(TimesheetCell::description);
    cells.append(TimesheetCell::duration);
    if (!(index & 1))
        cells.append({TimesheetCell::rate, TimesheetCell::amount});
    return cells;
}

QString exportPreviewDefaultTitle(TimesheetCell cell) {
    switch (cell) {
    case TimesheetCell::date:
        return QStringLiteral("Date");
    case TimesheetCell::project:
        return QStringLiteral("Project");
    case TimesheetCell::account:
        return QStringLiteral("Client / Project");
    case TimesheetCell::description:
        return QStringLiteral("Description");
    case TimesheetCell::duration:
        return QStringLiteral("Duration");
    case TimesheetCell::rate:
        return QStringLiteral("Rate");
    case TimesheetCell::amount:
        return QStringLiteral("Amount");
    }
    // Reached only for a value outside the enumerators, and then gives an empty title.
    return {};
}

QList<ExportPreviewColumn> exportPreviewColumns(const std::optional<ExportPreviewColumnSet>& set,
                                                const QList<TimesheetColumn>& plan) {
    // The first plan column with the cell supplies the title; later duplicates of that cell are
    // ignored.
    auto columnOf = [&](TimesheetCell cell) {
        for (const TimesheetColumn& planned : plan) {
            if (planned.cell == cell)
                return ExportPreviewColumn{cell, planned.title, planned.align,
                                           planned.isFlexible()};
        }
        return ExportPreviewColumn{cell, exportPreviewDefaultTitle(cell), TimesheetAlign::left,
                                   false};
    };
    QList<ExportPreviewColumn> columns;
    if (set) {
        for (TimesheetCell cell : exportPreviewCells(*set))
            columns.append(columnOf(cell));
    } else {
        // With no layout, every plan column is listed in plan order, project cells and repeats
        // included.
        for (const TimesheetColumn& planned : plan)
            columns.append(columnOf(planned.cell));
    }
    return columns;
}

} // namespace marrowby
