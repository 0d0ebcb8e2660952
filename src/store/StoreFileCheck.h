#pragma once

#include "store/StoreError.h"

#include <QString>

namespace marrowby {

// Decides whether the store file at `storePath` may be opened for writing, before anything
// writes to it or beside it: the folder and the file must be writable, a file already there
// must be a sound store of a schema version this build opens (read through its own log, on a
// read-only connection), and a log file must belong to the store it lies beside. Returns
// normally when the store may be opened (also when there is no store yet); otherwise throws
// StoreOpenError and every file is left as it was. The engine's words for a failure are
// logged.
void checkStoreFileBeforeOpening(const QString& storePath);

// The refusal to show for an engine failure (its words and result code) while the store file at
// `storePath` was opened or set up; the engine's words are logged.
StoreOpenError storeOpenFailure(const QString& engineWords, int code, const QString& storePath);

} // namespace marrowby
