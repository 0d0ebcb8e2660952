#pragma once

#include "domain/RuleMatch.h"
#include "review/view/ReviewSheetChrome.h"

class QLabel;
class QScrollArea;

namespace marrowby {

class ReviewWorkspace;

// "Rule Preview": the match in words, the day's blocks it catches with their current targets
// and how many there are. Only reads; "Done" and "Cancel" both close it.
class ReviewRulePreviewSheet : public ReviewSheetChrome {
    Q_OBJECT
public:
    ReviewRulePreviewSheet(ReviewWorkspace& workspace, RuleMatch match, QWidget* parent = nullptr);

    QLabel* matchPhrase() const { return m_phrase; }
    QLabel* countLine() const { return m_count; }
    // The rows' labels and values in order ("09:00–09:30", "Acme · Website").
    QList<QPair<QString, QString>> rows() const;

private:
    void refresh();

    ReviewWorkspace& m_workspace;
    RuleMatch m_match;
    QLabel* m_phrase;
    QLabel* m_count;
    QScrollArea* m_scroll;
    QWidget* m_rows = nullptr;
};

} // namespace marrowby
