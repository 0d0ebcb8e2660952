/*
 * Decides whether a Quit goes straight through or asks first. request quits at once when the
 * warning source gives nothing. Otherwise it starts a detached coroutine that shows a warning box
 * and quits only when "Quit Anyway" is clicked. m_question stops a second box from opening and is
 * deleted along with this object.
 */
#include "shell/view/QuitConfirmation.h"

#include "app/DetachedTask.h"
#include "design/DialogAnswer.h"

#include <QMessageBox>
#include <QPushButton>

namespace marrowby {

QuitConfirmation::QuitConfirmation(Sources sources, QObject* parent)
    : QObject(parent), m_sources(std::move(sources)) {}

QuitConfirmation::~QuitConfirmation() {
    // The question belongs to this object; a window it stands on may outlive it.
    delete m_question.data();
}

void QuitConfirmation::request() {
    // A box already open is brought forward instead of opening another.
    if (m_question) {
        m_question->raise();
        m_question->activateWindow();
        return;
    }
    // With no warning source, the request counts as having no warning.
    std::optional<QuitWarning> warning = m_sources.warning ? m_sources.warning() : std::nullopt;
    if (!warning) {
        if (m_sources.quit)
            m_sources.quit();
        return;
    }
    startDetached(ask(this, std::move(*warning)), "Asking whether to quit");
}

// self is a QPointer, so after the await the code can tell whether this object was destroyed while
// the box was open.
QCoro::Task<> QuitConfirmation::ask(QPointer<QuitConfirmation> self, QuitWarning warning) {
    QWidget* parent = self->m_sources.questionParent ? self->m_sources.questionParent() : nullptr;
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Warning, warning.title, warning.text,
                                                QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("quitWarning"));
    box->setInformativeText(warning.informativeText);
    QPushButton* keepRunning = box->addButton(warning.keepRunningTitle, QMessageBox::RejectRole);
    QPushButton* quitAnyway = box->addButton(warning.quitAnywayTitle, QMessageBox::DestructiveRole);
    box->setDefaultButton(keepRunning);
    box->setEscapeButton(keepRunning);
    // The box is modal to the given parent window, or to the whole application when there is no
    // parent.
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    self->m_question = box;
    box->open();
    // Never WA_DeleteOnClose: the answer is read from the box before it goes.
    const std::optional<int> answer = co_await DialogAnswer(box);
    // Escape, "keep running" or a box destroyed while open all lead to no quit.
    const bool quits = answer && box && box->clickedButton() == quitAnyway;
    if (box)
        box->deleteLater();
    if (!self || !quits)
        co_return;
    if (self->m_sources.quit)
        self->m_sources.quit();
}

} // namespace marrowby
