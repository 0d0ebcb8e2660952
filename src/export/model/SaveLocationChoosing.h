#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

namespace marrowby {

// The kinds of file the application saves: each has its own filter in the save panel and its
// own remembered folder.
enum class SaveFileKind { csv, pdf, json };

// The save panel: asks the user where a file goes. The desktop's file dialog stands behind it;
// tests answer with a path of their own.
class SaveLocationChoosing {
public:
    virtual ~SaveLocationChoosing() = default;

    // The chosen file path, or none when the user cancelled. The name field starts with
    // `suggestedFileName`; the panel shows files of `kind`, allows creating folders and shows
    // the extension.
    virtual QCoro::Task<std::optional<QString>> chooseSaveLocation(SaveFileKind kind,
                                                                   QString suggestedFileName) = 0;
};

} // namespace marrowby
