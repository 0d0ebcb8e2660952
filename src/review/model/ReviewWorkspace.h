#pragma once

#include "review/model/ReviewCommandAvailability.h"
#include "review/model/ReviewSheet.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <optional>

namespace marrowby {

class ReviewModel;

// The review window's state that is not the day's data: the open sheet, the inspector, the
// search text, the notice shown after a command, scroll and focus requests, and which review
// commands are available. One per process, over the one ReviewModel; nothing of it is stored.
//
// Every place that runs a model edit as a command (menu, toolbar, keys, context menu,
// inspector) goes through `runCommand` (or `mergeWithNext`), which copies the model's
// `editNotice` into `commandNotice` once the edit is over, so a refusal is never silent. A
// sheet shows the refusal of its own save itself: the notice is behind the modal sheet.
class ReviewWorkspace final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isReviewOnScreen READ isReviewOnScreen WRITE setReviewOnScreen NOTIFY
                   isReviewOnScreenChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(qint64 searchFocusRequest READ searchFocusRequest NOTIFY searchFocusRequestChanged)
    Q_PROPERTY(
        qint64 inspectorFocusRequest READ inspectorFocusRequest NOTIFY inspectorFocusRequestChanged)
    Q_PROPERTY(
        std::optional<marrowby::ReviewSheet> sheet READ sheet WRITE setSheet NOTIFY sheetChanged)
    Q_PROPERTY(bool isInspectorPresented READ isInspectorPresented WRITE setInspectorPresented
                   NOTIFY isInspectorPresentedChanged)
    Q_PROPERTY(bool isRuleSuggestionDismissed READ isRuleSuggestionDismissed WRITE
                   setRuleSuggestionDismissed NOTIFY isRuleSuggestionDismissedChanged)
    Q_PROPERTY(std::optional<QString> commandNotice READ commandNotice WRITE setCommandNotice NOTIFY
                   commandNoticeChanged)
    Q_PROPERTY(std::optional<marrowby::ReviewWorkspace::ScrollRequest> scrollRequest READ
                   scrollRequest NOTIFY scrollRequestChanged)
    Q_PROPERTY(marrowby::ReviewCommandAvailability commandAvailability READ commandAvailability
                   NOTIFY commandAvailabilityChanged)

public:
    // A request to bring a subject into view; every request has a fresh token, so asking twice
    // for the same subject scrolls twice.
    struct ScrollRequest {
        QUuid id;
        qint64 token = 0;
        bool operator==(const ScrollRequest&) const = default;
    };

    // `model` must outlive the workspace (both live as long as the process).
    explicit ReviewWorkspace(ReviewModel* model, QObject* parent = nullptr);

    ReviewModel* model() const { return m_model; }

    bool isReviewOnScreen() const { return m_isReviewOnScreen; }
    void setReviewOnScreen(bool onScreen);
    const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    qint64 searchFocusRequest() const { return m_searchFocusRequest; }
    // The "Find" command: asks the search field to take the focus (always notifies).
    void requestSearchFocus();
    qint64 inspectorFocusRequest() const { return m_inspectorFocusRequest; }
    const std::optional<ReviewSheet>& sheet() const { return m_sheet; }
    // Absent closes the sheet; a sheet replaces the one shown.
    void setSheet(const std::optional<ReviewSheet>& sheet);
    bool isInspectorPresented() const { return m_isInspectorPresented; }
    void setInspectorPresented(bool presented);
    // The menu's inspector toggle (always notifies).
    void toggleInspector();
    bool isRuleSuggestionDismissed() const { return m_isRuleSuggestionDismissed; }
    void setRuleSuggestionDismissed(bool dismissed);
    const std::optional<QString>& commandNotice() const { return m_commandNotice; }
    void setCommandNotice(const std::optional<QString>& text);
    const std::optional<ScrollRequest>& scrollRequest() const { return m_scrollRequest; }

    // Computed afresh on every read; `commandAvailabilityChanged` tells when an input changed
    // and the availability with it.
    // Edits of the day (split, merge, ignore, missing work, ready to bill) are unavailable while
    // an edit runs or while the day on screen is not the selected day.
    ReviewCommandAvailability commandAvailability() const;
    // The selected subjects followed by the subject after the last selected one; absent when
    // nothing is selected or nothing follows.
    std::optional<QList<QUuid>> mergeCandidateIDs() const;

    // Selects the next (+1) or previous (-1) unresolved block and asks to scroll to it.
    void goToUnresolved(int direction);
    // Opens the split sheet for the one selected subject.
    void beginSplit();
    // Shows the inspector and asks it to take the focus.
    void presentInspector();
    // Selects exactly the subject with `id`; nothing when no subject has it.
    void selectSubject(const QUuid& id);

    // Awaits a model edit already started (`runCommand(model->split(t))`), then copies the
    // model's `editNotice` into `commandNotice`.
    QCoro::Task<void> runCommand(QCoro::Task<void> edit);
    // "Merge with Next": selects the merge candidates, merges, and shows any refusal.
    QCoro::Task<void> mergeWithNext();

signals:
    void isReviewOnScreenChanged();
    void searchTextChanged();
    void searchFocusRequestChanged();
    void inspectorFocusRequestChanged();
    void sheetChanged();
    void isInspectorPresentedChanged();
    void isRuleSuggestionDismissedChanged();
    void commandNoticeChanged();
    void scrollRequestChanged();
    void commandAvailabilityChanged();

private:
    void availabilityInputChanged();

    ReviewModel* m_model;
    // What `commandAvailabilityChanged` last told.
    std::optional<ReviewCommandAvailability> m_notifiedAvailability;
    bool m_isReviewOnScreen = false;
    QString m_searchText;
    qint64 m_searchFocusRequest = 0;
    qint64 m_inspectorFocusRequest = 0;
    std::optional<ReviewSheet> m_sheet;
    bool m_isInspectorPresented = true;
    bool m_isRuleSuggestionDismissed = false;
    std::optional<QString> m_commandNotice;
    std::optional<ScrollRequest> m_scrollRequest;
    qint64 m_scrollToken = 0;
};

inline size_t qHash(const ReviewWorkspace::ScrollRequest& request, size_t seed = 0) {
    return qHashMulti(seed, request.id, request.token);
}

} // namespace marrowby
