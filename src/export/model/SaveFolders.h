#pragma once

#include "export/model/SaveLocationChoosing.h"

#include <QString>

namespace marrowby {

class PreferenceStoring;

// Where the save panel opens for each kind of file: the folder the user last saved that kind
// of file in, while it still exists; else the user's Documents folder; else the home folder.
// The remembered folders are kept in the preferences, one key per kind, in a group of their
// own, apart from the groups of the other settings.
class SaveFolders {
public:
    static inline const QString keyPrefix = QStringLiteral("brevantile.savePanel.lastFolder.");

    // `store` must outlive this object.
    SaveFolders(PreferenceStoring& store, QString documentsFolder, QString homeFolder);
    // Over the user's own Documents and home folders (XDG user directories).
    static SaveFolders forUser(PreferenceStoring& store);

    QString startFolder(SaveFileKind kind) const;
    // Where a panel with no remembered folders opens: Documents, else home.
    static QString userDefaultFolder();
    // Keeps the folder of a file the user chose to save.
    void remember(SaveFileKind kind, const QString& savedFilePath);

    static QString key(SaveFileKind kind);
    // The save panel's filter ("CSV files (*.csv)") and the suffix a bare name gets.
    static QString nameFilter(SaveFileKind kind);
    static QString suffix(SaveFileKind kind);

private:
    PreferenceStoring& m_store;
    QString m_documentsFolder;
    QString m_homeFolder;
};

} // namespace marrowby
