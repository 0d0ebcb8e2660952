#pragma once

#include <QString>

namespace marrowby {

// The store holds every window title ever recorded, so only its owner may read its files and
// its default folder. These keep them that way; each change they make is logged.

// Removes every permission of group and others from the file or folder at `path` (`what`
// names it in the log line). Returns false when it exists but could not be changed.
bool makeOwnerOnly(const QString& path, const char* what);

// The store file and its "-wal" and "-shm" companions that exist, made owner-only.
void makeStoreFilesOwnerOnly(const QString& storePath);

// Creates the store file empty with mode 0600 when there is none yet, so the engine finds it
// private and gives its log and shared-memory files the same mode. Throws StoreOpenError when
// it cannot be created.
void createPrivateStoreFile(const QString& storePath);

} // namespace marrowby
