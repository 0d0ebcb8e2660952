#pragma once

#include "app/CapturePresentation.h"

#include <QCoroTask>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class QWidget;

namespace marrowby {

// A Quit chosen by the user (menus, tray, the sidebar's capture menu): when quitting would lose
// activity the store has not accepted, it asks first and quits only on "Quit Anyway"; otherwise
// it quits at once. One question at a time: asking again while it is open brings it forward.
class QuitConfirmation final : public QObject {
    Q_OBJECT
public:
    struct Sources {
        std::function<std::optional<QuitWarning>()> warning;
        std::function<void()> quit;               // the ordered termination
        std::function<QWidget*()> questionParent; // null: the question stands on its own
    };

    explicit QuitConfirmation(Sources sources, QObject* parent = nullptr);
    ~QuitConfirmation() override;

    void request();
    // The open question, if any.
    QMessageBox* question() const { return m_question; }

private:
    static QCoro::Task<> ask(QPointer<QuitConfirmation> self, QuitWarning warning);

    Sources m_sources;
    QPointer<QMessageBox> m_question;
};

} // namespace marrowby
