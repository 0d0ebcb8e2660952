#pragma once

#include <QString>
#include <optional>

namespace marrowby {

// What the running copy says when a later launch in the same session, which would have recorded
// into `requestedDirectory`, handed over to it while it records into `ownDirectory`. One copy
// runs per session, since two would record the same desktop: a launch for another store folder
// is told which folder is already being recorded into. Nothing for the same folder (that launch
// only brings the copy forward) or when either folder is unknown.
std::optional<QString> secondCopyNotice(const QString& ownDirectory,
                                        const QString& requestedDirectory);

} // namespace marrowby
