#pragma once

#include "store/ActivityDataRepository.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace marrowby {

// One row of a deletion sheet: a title, a detail line and a trailing word.
struct HistoryDeletionRow {
    QString title;
    QString detail;
    QString trailing;
    bool operator==(const HistoryDeletionRow&) const = default;
};

// What both history deletion sheets share: the state of a running deletion, the problem line
// and the delete and cancel actions. A sheet deletes one scope at a time, stays open with the
// error's sentence when deleting fails, and asks to be closed (`finished`) after a success or
// on Cancel. Once closed it never acts again, whatever a deletion still running answers.
class HistoryDeletionSheetModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isDeleting READ isDeleting NOTIFY isDeletingChanged)
    Q_PROPERTY(QString problemMessage READ problemMessage NOTIFY problemMessageChanged)
public:
    // The store session's deletion of history.
    using Deleter = std::function<QCoro::Task<ActivityDeletionSummary>(ActivityDataScope)>;

    explicit HistoryDeletionSheetModel(Deleter deleter, QObject* parent = nullptr);

    bool isDeleting() const { return m_isDeleting; }
    // Empty while there is no problem line.
    QString problemMessage() const { return m_problemMessage; }

    static QString windowTitle() { return QStringLiteral("Recovery"); }
    virtual QString title() const = 0;
    virtual QString subtitle() const = 0;
    virtual QList<HistoryDeletionRow> rows() const = 0;
    virtual QString deleteButtonTitle() const = 0;
    // The delete button's fixed width in points.
    virtual int deleteButtonWidth() const = 0;
    bool isDeleteEnabled() const { return !m_isDeleting; }

    // Deletes the sheet's scope; does nothing while a deletion runs or once closed.
    QCoro::Task<> deleteHistory();
    // Closes the sheet; a deletion already running goes on to its end unseen.
    void cancel();

signals:
    void isDeletingChanged();
    void problemMessageChanged();
    // The presenter dismisses the sheet.
    void finished();

protected:
    // The scope to delete; none when the choice is not a range (the problem line says so).
    virtual std::optional<ActivityDataScope> scope() const = 0;
    // The problem line for a failure whose error carries no sentence of its own.
    virtual QString fallbackProblem() const = 0;

private:
    void setDeleting(bool deleting);
    void setProblemMessage(const QString& message);

    Deleter m_deleter;
    bool m_isDeleting = false;
    bool m_closed = false;
    QString m_problemMessage;
};

} // namespace marrowby
