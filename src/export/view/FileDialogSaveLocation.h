#pragma once

#include "export/model/SaveLocationChoosing.h"

#include <QPointer>
#include <QWidget>

namespace marrowby {

// The save panel on the desktop: a file dialog, modal to the window it is shown for.
class FileDialogSaveLocation final : public SaveLocationChoosing {
public:
    explicit FileDialogSaveLocation(QWidget* parent = nullptr) : m_parent(parent) {}

    void setParent(QWidget* parent) { m_parent = parent; }

    QCoro::Task<std::optional<QString>> chooseSaveLocation(QString suggestedFileName) override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace marrowby
