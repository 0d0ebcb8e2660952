#pragma once

#include <QSet>
#include <QUuid>
#include <QWidget>

class QBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;

namespace marrowby {

class AppNavigation;
class EmptyState;
class GroupedSection;
class ReviewAssignmentControls;
class ReviewDescriptionField;
class ReviewWorkspace;

// The review screen's inspector column: "No block selected", the form for one subject or the
// form for several, with the rule suggestion card above either. Shows what the workspace's
// model holds and turns each button into one call to it.
class ReviewInspectorView : public QWidget {
    Q_OBJECT
public:
    ReviewInspectorView(ReviewWorkspace& workspace, AppNavigation& navigation,
                        QWidget* parent = nullptr);

    EmptyState* emptyState() const { return m_empty; }
    ReviewAssignmentControls* assignmentControls() const { return m_assignment; }
    ReviewDescriptionField* descriptionField() const { return m_description; }
    GroupedSection* ruleSuggestionCard() const { return m_card; }
    GroupedSection* assignmentSection() const { return m_assignmentSection; }
    GroupedSection* timeSection() const { return m_time; }
    GroupedSection* sourceSection() const { return m_source; }
    GroupedSection* reasonSection() const { return m_reason; }
    QLabel* stateValue() const { return m_state; }
    QLabel* notWorkLabel() const { return m_notWork; }
    // The button titled `text` in the inspector, if shown or hidden there.
    QPushButton* button(const QString& text) const;
    // Whether the one-subject (several-subjects) form is shown.
    bool showsOneSubject() const;
    bool showsSeveralSubjects() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrangeButtonRows();
    void scheduleRefresh();
    void refresh();
    void refreshCard();
    void refreshOneSubject();
    void refreshSeveralSubjects();
    void selectionAboutToChange();

    ReviewWorkspace& m_workspace;
    AppNavigation& m_navigation;
    bool m_refreshScheduled = false;

    QStackedLayout* m_pages;
    EmptyState* m_empty;
    QScrollArea* m_scroll;
    GroupedSection* m_card;
    QLabel* m_cardSentence;
    QLabel* m_cardCoverage;
    GroupedSection* m_assignmentSection;
    ReviewAssignmentControls* m_assignment;
    QLabel* m_stateLabel;
    QLabel* m_state;
    QWidget* m_one;
    GroupedSection* m_time;
    GroupedSection* m_descriptionSection;
    ReviewDescriptionField* m_description;
    GroupedSection* m_source;
    GroupedSection* m_reason;
    QPushButton* m_split;
    QPushButton* m_mergeWithNext;
    QPushButton* m_ignore;
    GroupedSection* m_notWorkSection;
    QLabel* m_notWork;
    QWidget* m_several;
    QPushButton* m_ignoreAll;
    QPushButton* m_createRule;
    QPushButton* m_merge;
    QLabel* m_mergeExplanation;
    QLabel* m_sourceNote;
    QLabel* m_sourceCaption;
    QLabel* m_reasonExplanation;
    QPushButton* m_showRule;
    QLabel* m_reasonStatement;
    QLabel* m_reasonFootnote;
    QList<QBoxLayout*> m_buttonRows;
    QSet<QUuid> m_shownSubjectIDs;
    // The selection the last refresh showed (empty for the empty page).
    QSet<QUuid> m_refreshedSelection;
};

} // namespace marrowby
