#pragma once

#include "export/document/TimesheetCell.h"
#include "export/document/TimesheetColumn.h"

#include <QList>
#include <QString>
#include <optional>

namespace marrowby {

// The table layouts of the export preview: every combination of date, account and description
// columns, with or without rate and amount, always with the duration column. Columns come in
// the order date, account, description, duration, rate, amount.
enum class ExportPreviewColumnSet {
    dateAccountDescriptionRates,
    dateAccountDescriptionOnly,
    dateAccountRatesOnly,
    dateAccountOnly,
    dateDescriptionRatesOnly,
    dateDescriptionOnly,
    dateRatesOnly,
    dateOnly,
    accountDescriptionRatesOnly,
    accountDescriptionOnly,
    accountRatesOnly,
    accountOnly,
    descriptionRatesOnly,
    descriptionOnly,
    ratesOnly,
    durationOnly,
};

// The layout showing exactly these cells, in any order; none when a cell repeats, the duration
// is missing, only one of rate and amount is there, or a project cell is asked for. Plans
// without a layout are shown in a plain grid of their own columns.
std::optional<ExportPreviewColumnSet> exportPreviewColumnSet(const QList<TimesheetCell>& cells);

// The layout's cells in column order.
QList<TimesheetCell> exportPreviewCells(ExportPreviewColumnSet columnSet);

// One column of the preview as shown: the plan's title and alignment for the cell, or the
// cell's default title, left-aligned and fixed when the plan has no such column.
struct ExportPreviewColumn {
    TimesheetCell cell = TimesheetCell::duration;
    QString title;
    TimesheetAlign align = TimesheetAlign::left;
    bool isFlexible = false;

    // Widths in points: a flexible column at least 80, ideally 220; others 60 and 100.
    int minimumWidth() const { return isFlexible ? 80 : 60; }
    int idealWidth() const { return isFlexible ? 220 : 100; }

    bool operator==(const ExportPreviewColumn&) const = default;
};

// "Date", "Project", "Client / Project", "Description", "Duration", "Rate", "Amount".
QString exportPreviewDefaultTitle(TimesheetCell cell);

// The preview's columns: those of the column set when there is one, else every column of the
// plan in plan order.
QList<ExportPreviewColumn> exportPreviewColumns(const std::optional<ExportPreviewColumnSet>& set,
                                                const QList<TimesheetColumn>& plan);

} // namespace marrowby
