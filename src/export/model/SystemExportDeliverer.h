#pragma once

#include "export/model/ExportDeliverer.h"
#include "export/model/SaveLocationChoosing.h"

#include <QByteArray>
#include <QPointer>
#include <memory>

class QClipboard;

namespace marrowby {

// The desktop's delivery: CSV text as UTF-8 and PDF bytes written whole to the file the save
// panel names, the copied summary as plain text on the clipboard.
class SystemExportDeliverer final : public ExportDeliverer {
public:
    // Without a clipboard the application's is used.
    explicit SystemExportDeliverer(std::shared_ptr<SaveLocationChoosing> savePanel,
                                   QClipboard* clipboard = nullptr);

    QCoro::Task<void> deliver(ExportPayload payload, QString suggestedFileName) override;

    // Asks for a location and replaces the file there whole, or leaves it untouched.
    QCoro::Task<void> save(SaveFileKind kind, QByteArray bytes, QString suggestedFileName);

private:
    QClipboard* clipboard() const;

    std::shared_ptr<SaveLocationChoosing> m_savePanel;
    QPointer<QClipboard> m_clipboard;
};

// The text as UTF-8 without a byte-order mark; ExportDeliveryProblem::encoding when some
// character cannot be encoded (a lone surrogate), rather than replacing it silently.
QByteArray exportUtf8Bytes(const QString& text);

} // namespace marrowby
