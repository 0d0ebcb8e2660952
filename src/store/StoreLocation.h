#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace marrowby {

// Where the store file lives. Names are fixed: stores written by earlier installations are
// found through them.
namespace store_names {
inline const QString directoryOverrideVariable = QStringLiteral("BREVANTILE_STORE_DIRECTORY");
inline const QString storeDirectory = QStringLiteral("Marrowby");
inline const QString storeFile = QStringLiteral("Marrowby.store");
inline const QString legacyStoreDirectory = QStringLiteral("Brevantile");
inline const QString legacyStoreFile = QStringLiteral("Brevantile.store");
} // namespace store_names

// The store file's path. With BREVANTILE_STORE_DIRECTORY set (non-empty) that directory is used
// as given and created when missing; otherwise "Marrowby" under the user's data home, after
// carrying a legacy store forward. Creates the directories it needs; throws
// StoreLocationError.
QString resolveStorePath(const QProcessEnvironment& environment);
// The same with the data home given (the user's XDG data directory).
QString resolveStorePath(const QProcessEnvironment& environment, const QString& dataHome);

// The folder resolveStorePath gives the store, as an absolute path, found without creating or
// moving anything (a relative override is taken from the working folder); empty when there is no
// data home to find it in.
QString storeDirectoryPath(const QProcessEnvironment& environment);
// The same with the data home given.
QString storeDirectoryPath(const QProcessEnvironment& environment, const QString& dataHome);

// Carries "Brevantile/Brevantile.store" under `dataHome` forward to "Marrowby.store" in
// `storeDirectory` when there is no store there yet. Throws StoreLocationError.
void relocateLegacyStore(const QString& dataHome, const QString& storeDirectory);

// Copies the store file at `legacyStorePath` with its "-wal" and "-shm" companions to
// `storePath` when the legacy file exists and `storePath` does not; the legacy files stay.
// Returns whether it copied. Every file is first copied beside its target under a temporary
// name; the companions are put in place before the store file, and target companions that the
// legacy store lacks are removed, so a stale log is never replayed into the copy. On failure
// nothing of the copy is left behind (no store file, no companion) and the next call tries
// again. Throws StoreLocationError.
bool moveLegacyStore(const QString& legacyStorePath, const QString& storePath);

} // namespace marrowby
