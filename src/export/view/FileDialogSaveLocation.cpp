#include "export/view/FileDialogSaveLocation.h"

#include <QCoroSignal>
#include <QFileDialog>

namespace marrowby {

QCoro::Task<std::optional<QString>>
FileDialogSaveLocation::chooseSaveLocation(QString suggestedFileName) {
    QPointer<QFileDialog> dialog = new QFileDialog(m_parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setWindowModality(m_parent ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->selectFile(suggestedFileName);
    std::optional<QString> chosen;
    // Awaited rather than run in a nested event loop, so the sheet's other work goes on.
    QObject::connect(dialog, &QFileDialog::fileSelected,
                     [&chosen](const QString& file) { chosen = file; });
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    co_return chosen;
}

} // namespace marrowby
