/*
 * Finds the store's folder and file path, creating missing folders, and carries an older store
 * forward by copying it with its log and shared-memory companions. resolveStorePath either takes
 * the override folder as given, or works under the data home: it first calls relocateLegacyStore,
 * then creates the folder and narrows its mode through makeOwnerOnly. moveLegacyStore copies every
 * file under a ".relocating" name, removes target companions that the older store lacks, then
 * renames the companions into place and the store file last. Any failure in it runs the abandon
 * step before throwing StoreLocationError. storeDirectoryPath works out the same folder without
 * touching the disk.
 */
#include "store/StoreLocation.h"

#include "store/StoreError.h"
#include "store/StorePrivacy.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <array>
#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace marrowby {

namespace fs = std::filesystem;

namespace {

fs::path nativePath(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

QString displayPath(const fs::path& path) {
    return QFile::decodeName(path.c_str());
}

// The error text joins the action, the path in display form and the system's own message for
// `error`.
[[noreturn]] void fail(const QString& what, const fs::path& path, const std::error_code& error) {
    throw StoreLocationError(
        QStringLiteral("%1 “%2”: %3")
            .arg(what, displayPath(path), QString::fromLocal8Bit(error.message().c_str())));
}

// Missing folders on the way are created as usual; the store folder itself only for its owner.
void createDirectories(const fs::path& directory) {
    std::error_code error;
    if (!fs::exists(directory, error)) {
        fs::path leaf = directory; // "folder/" names "folder"
        // Strips trailing separators, so "a/b/" becomes "a/b" before mkdir; a root path ends the
        // loop because it has no relative part.
        while (!leaf.has_filename() && leaf.has_relative_path())
            leaf = leaf.parent_path();
        // The parents get the default mode; only the last component is made with 0700.
        if (leaf.has_parent_path())
            fs::create_directories(leaf.parent_path(), error);
        // EEXIST is accepted, so a folder made between the exists check and mkdir is not a
        // failure; the is_directory check below still refuses a file standing there.
        if (!error && ::mkdir(leaf.c_str(), 0700) != 0 && errno != EEXIST)
            error = std::error_code(errno, std::generic_category());
    }
    if (error)
        fail(QStringLiteral("The store folder could not be created"), directory, error);
    // This also catches an existing non-folder at the path, reported as not_a_directory.
    if (!fs::is_directory(directory, error))
        fail(QStringLiteral("The store folder could not be created"), directory,
             std::make_error_code(std::errc::not_a_directory));
}

// An error while checking counts as not existing.
bool fileExists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

// Only used to undo a partial copy, so failures are ignored.
void removeQuietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

// Appends to the native string, so "x.store" with "-wal" gives "x.store-wal"; operator/ would add
// a separator instead.
fs::path withSuffix(const fs::path& path, const char* suffix) {
    return fs::path(path.native() + suffix);
}

constexpr std::array<const char*, 2> kCompanionSuffixes{"-wal", "-shm"};
// Added to each target name while copying, for example "x.store-wal.relocating".
constexpr const char* kTemporarySuffix = ".relocating";

} // namespace

bool moveLegacyStore(const QString& legacyStorePath, const QString& storePath) {
    const fs::path legacy = nativePath(legacyStorePath);
    const fs::path store = nativePath(storePath);
    // Returns false without touching anything when there is nothing to carry or a store is already
    // there; after a successful copy the target exists, so later calls return false.
    if (!fileExists(legacy) || fileExists(store))
        return false;
    createDirectories(store.parent_path());

    // Copies under temporary names first: a failure here leaves the target untouched.
    struct Carried {
        fs::path temporary;
        fs::path target;
    };
    // A companion is recorded before its copy starts, so abandon also removes a half-written
    // temporary.
    std::vector<Carried> companions;
    // Companions already renamed into place; abandon removes them so none outlives a failed store
    // rename.
    std::vector<fs::path> placed;
    const Carried storeFile{withSuffix(store, kTemporarySuffix), store};
    // Never touches the legacy files, and cannot restore stale companions that have already been
    // removed.
    auto abandon = [&] {
        removeQuietly(storeFile.temporary);
        for (const auto& companion : companions)
            removeQuietly(companion.temporary);
        for (const auto& target : placed)
            removeQuietly(target);
    };

    std::error_code error;
    // overwrite_existing replaces a temporary left by an interrupted earlier run.
    fs::copy_file(legacy, storeFile.temporary, fs::copy_options::overwrite_existing, error);
    if (error) {
        abandon();
        fail(QStringLiteral("The older store could not be copied from"), legacy, error);
    }
    // Target companions whose source is absent.
    std::vector<fs::path> staleCompanions;
    for (const char* suffix : kCompanionSuffixes) {
        const fs::path source = withSuffix(legacy, suffix);
        const fs::path target = withSuffix(store, suffix);
        if (!fileExists(source)) {
            if (fileExists(target))
                staleCompanions.push_back(target);
            continue;
        }
        Carried companion{withSuffix(target, kTemporarySuffix), target};
        companions.push_back(companion);
        fs::copy_file(source, companion.temporary, fs::copy_options::overwrite_existing, error);
        if (error) {
            abandon();
            fail(QStringLiteral("The older store could not be copied from"), source, error);
        }
    }

    // A log or shared-memory file without a counterpart in the older store belongs to some
    // other database and would be replayed into the copy.
    for (const auto& stale : staleCompanions) {
        fs::remove(stale, error);
        if (error) {
            abandon();
            fail(QStringLiteral("An old store file could not be removed"), stale, error);
        }
    }
    // The companions go in place before the store file, so a store file never exists without
    // the log that completes it.
    for (const auto& companion : companions) {
        fs::rename(companion.temporary, companion.target, error);
        if (error) {
            abandon();
            fail(QStringLiteral("The older store could not be put in place at"), companion.target,
                 error);
        }
        placed.push_back(companion.target);
    }
    // The store name exists only once this succeeds, so a failed run leaves fileExists(store)
    // false and the next call tries again.
    fs::rename(storeFile.temporary, storeFile.target, error);
    if (error) {
        abandon();
        fail(QStringLiteral("The older store could not be put in place at"), store, error);
    }
    return true;
}

void relocateLegacyStore(const QString& dataHome, const QString& storeDirectory) {
    const QString legacy = QDir(dataHome).filePath(store_names::legacyStoreDirectory +
                                                   QLatin1Char('/') + store_names::legacyStoreFile);
    // Whether anything was copied is not reported.
    moveLegacyStore(legacy, QDir(storeDirectory).filePath(store_names::storeFile));
}

QString resolveStorePath(const QProcessEnvironment& environment, const QString& dataHome) {
    // Checked first, so an empty data home is refused even when the override is set.
    if (dataHome.isEmpty())
        throw StoreLocationError(QStringLiteral("The folder for application data could not be "
                                                "found."));
    const QString overridden = environment.value(store_names::directoryOverrideVariable);
    if (!overridden.isEmpty()) {
        // Taken as given: no expansion and no URL parsing of the value.
        const fs::path directory = nativePath(overridden);
        // A new override folder gets 0700 on its last component; an existing one keeps its mode.
        createDirectories(directory);
        return displayPath(directory / nativePath(store_names::storeFile));
    }
    const QString directory = QDir(dataHome).filePath(store_names::storeDirectory);
    // Runs before createDirectories; moveLegacyStore creates the folder itself when it copies.
    relocateLegacyStore(dataHome, directory);
    createDirectories(nativePath(directory));
    // Our own folder, so it is kept private; a folder the user chose keeps the mode they gave it.
    makeOwnerOnly(directory, "store folder");
    return QDir(directory).filePath(store_names::storeFile);
}

QString storeDirectoryPath(const QProcessEnvironment& environment, const QString& dataHome) {
    const QString overridden = environment.value(store_names::directoryOverrideVariable);
    // Checked before the data home, so unlike resolveStorePath this still gives a path with an
    // empty data home. cleanPath folds "..": "a/../b" becomes "<working folder>/b".
    if (!overridden.isEmpty())
        return QDir::cleanPath(QDir::current().absoluteFilePath(overridden));
    if (dataHome.isEmpty())
        return {};
    return QDir::cleanPath(QDir(dataHome).absoluteFilePath(store_names::storeDirectory));
}

QString storeDirectoryPath(const QProcessEnvironment& environment) {
    // GenericDataLocation is the user's XDG data home on Linux, for example ~/.local/share.
    return storeDirectoryPath(
        environment, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString resolveStorePath(const QProcessEnvironment& environment) {
    return resolveStorePath(environment,
                            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

} // namespace marrowby
