#include "export/view/FileDialogSaveLocation.h"

#include "design/DialogAnswer.h"

#include <QFileDialog>

namespace marrowby {

QCoro::Task<std::optional<QString>>
FileDialogSaveLocation::chooseSaveLocation(SaveFileKind kind, QString suggestedFileName) {
    // Not deleted on close: the dialog must outlive its answer (see DialogAnswer).
    QPointer<QFileDialog> dialog = new QFileDialog(m_parent);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setWindowModality(m_parent ? Qt::WindowModal : Qt::ApplicationModal);
    // Never the process's working folder: the last folder of this kind, else Documents.
    const std::shared_ptr<SaveFolders> folders = m_folders;
    dialog->setDirectory(folders ? folders->startFolder(kind) : SaveFolders::userDefaultFolder());
    dialog->setNameFilter(SaveFolders::nameFilter(kind));
    dialog->setDefaultSuffix(SaveFolders::suffix(kind));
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
    if (chosen && folders)
        folders->remember(kind, *chosen);
    co_return chosen;
}

} // namespace marrowby
