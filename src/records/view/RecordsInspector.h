#pragma once

#include <QWidget>
#include <functional>

class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace marrowby {

class EmptyState;
class RecordsModel;

// The day inspector beside the records table: the selected day's status, its totals per
// account and in all, its amount (or why there is none) and its export history, with "Open in
// Review". It only reads the model; it rebuilds whenever the selection, the days or the totals
// change.
class RecordsInspector : public QWidget {
    Q_OBJECT
public:
    RecordsInspector(RecordsModel& model, std::function<void()> openInReview,
                     QWidget* parent = nullptr);

    EmptyState* emptyState() const { return m_empty; }
    // Null while no day is selected.
    QPushButton* openButton() const { return m_openButton; }
    // Every text shown for the selected day, in reading order (tests, accessibility).
    QStringList shownTexts() const;

private:
    void rebuild();

    RecordsModel& m_model;
    std::function<void()> m_openInReview;
    QStackedLayout* m_pages;
    EmptyState* m_empty;
    QScrollArea* m_scroll;
    QWidget* m_content = nullptr;
    QPushButton* m_openButton = nullptr;
};

} // namespace marrowby
