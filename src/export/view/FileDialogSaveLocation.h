#pragma once

#include "export/model/SaveFolders.h"
#include "export/model/SaveLocationChoosing.h"

#include <QPointer>
#include <QWidget>
#include <memory>

namespace marrowby {

// The save panel on the desktop: a file dialog, modal to the window it is shown for, showing
// files of the kind being saved. It opens in the folder `folders` gives for the kind and tells
// them the folder chosen; without them, in the user's Documents folder.
class FileDialogSaveLocation final : public SaveLocationChoosing {
public:
    explicit FileDialogSaveLocation(QWidget* parent = nullptr,
                                    std::shared_ptr<SaveFolders> folders = nullptr)
        : m_parent(parent), m_folders(std::move(folders)) {}

    void setParent(QWidget* parent) { m_parent = parent; }

    QCoro::Task<std::optional<QString>> chooseSaveLocation(SaveFileKind kind,
                                                           QString suggestedFileName) override;

private:
    QPointer<QWidget> m_parent;
    std::shared_ptr<SaveFolders> m_folders;
};

} // namespace marrowby
