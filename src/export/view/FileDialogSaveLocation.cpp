#include "export/view/FileDialogSaveLocation.h"

#include "design/DialogAnswer.h"

#include <QFileDialog>

namespace marrowby {

QCoro::Task<std::optional<QString>>
FileDialogSaveLocation::chooseSaveLocation(QString suggestedFileName) {
    // Not deleted on close: the dialog must outlive its answer (see DialogAnswer).
    QPointer<QFileDialog> dialog = new QFileDialog(m_parent);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setWindowModality(m_parent ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->selectFile(suggestedFileName);
    // Awaited rather than run in a nested event loop, so the sheet's other work goes on.
    dialog->open();
    const std::optional<int> answer = co_await DialogAnswer(dialog.data());
    std::optional<QString> chosen;
    if (dialog) {
        if (answer == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
            chosen = dialog->selectedFiles().constFirst();
        dialog->deleteLater();
    }
    co_return chosen;
}

} // namespace marrowby
