/*
 * Delivers a rendered export: CSV and PDF go through the save panel into a file, and the summary
 * goes onto the clipboard. Failures come out of the coroutines as exceptions.
 * ExportDeliveryCancelled is thrown when no path is chosen, and ExportDeliveryProblem for
 * encoding, clipboard or write errors. The clipboard is the injected one while it exists, else the
 * application's.
 */
#include "export/model/SystemExportDeliverer.h"

#include "export/model/ExportDeliveryProblem.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSaveFile>
#include <QStringEncoder>

namespace marrowby {

QByteArray exportUtf8Bytes(const QString& text) {
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // hasError is checked after the whole text is encoded, so one unencodable character fails the
    // entire export instead of yielding partial bytes.
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        throw ExportDeliveryProblem::encoding();
    return bytes;
}

SystemExportDeliverer::SystemExportDeliverer(std::shared_ptr<SaveLocationChoosing> savePanel,
                                             QClipboard* clipboard)
    : m_savePanel(std::move(savePanel)), m_clipboard(clipboard) {}

// m_clipboard is a QPointer, so an injected clipboard that has been deleted reads as null and the
// application's takes over.
QClipboard* SystemExportDeliverer::clipboard() const {
    if (m_clipboard)
        return m_clipboard;
    return QGuiApplication::clipboard();
}

QCoro::Task<void> SystemExportDeliverer::deliver(ExportPayload payload, QString suggestedFileName) {
    switch (payload.kind) {
    case ExportPayload::Kind::csvText:
        co_await save(SaveFileKind::csv, exportUtf8Bytes(payload.text), suggestedFileName);
        co_return;
    case ExportPayload::Kind::pdfData:
        co_await save(SaveFileKind::pdf, payload.data, suggestedFileName);
        co_return;
    case ExportPayload::Kind::summaryText: {
        QClipboard* board = clipboard();
        if (!board)
            throw ExportDeliveryProblem::pasteboard();
        // Cleared first, so a failed set leaves no stale text to be mistaken for the summary.
        board->clear();
        board->setText(payload.text);
        // The clipboard reports no refusal of its own; reading the text back tells one.
        if (board->text() != payload.text)
            throw ExportDeliveryProblem::pasteboard();
        co_return;
    }
    }
}

QCoro::Task<void> SystemExportDeliverer::save(SaveFileKind kind, QByteArray bytes,
                                              QString suggestedFileName) {
    std::optional<QString> path;
    // Without a save panel the path stays empty, and the save counts as cancelled.
    if (m_savePanel)
        path = co_await m_savePanel->chooseSaveLocation(kind, suggestedFileName);
    if (!path || path->isEmpty())
        throw ExportDeliveryCancelled();
    // QSaveFile writes beside the destination and renames over it on commit, so an existing
    // file is replaced whole or stays as it was.
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly))
        throw ExportDeliveryProblem::write(file.errorString());
    // A short write cancels the QSaveFile, so commit never renames a partial file into place; the
    // error text is read before cancelling.
    if (file.write(bytes) != bytes.size()) {
        const QString detail = file.errorString();
        file.cancelWriting();
        throw ExportDeliveryProblem::write(detail);
    }
    // A failed commit also leaves the destination as it was.
    if (!file.commit())
        throw ExportDeliveryProblem::write(file.errorString());
}

} // namespace marrowby
