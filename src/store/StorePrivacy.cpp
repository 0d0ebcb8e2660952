/*
 * Keeps the store's files and folder readable by their owner only. makeOwnerOnly reads the mode
 * with stat and clears the group and other bits only when any of them is set.
 * makeStoreFilesOwnerOnly applies it to the store file and both companions. createPrivateStoreFile
 * creates the store file with mode 0600 before the engine opens it, so the files the engine adds
 * beside it start private.
 */
#include "store/StorePrivacy.h"

#include "domain/Loggers.h"
#include "store/StoreError.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace marrowby {

bool makeOwnerOnly(const QString& path, const char* what) {
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0)
        return errno == ENOENT;
    // Special bits are kept; for example 0644 becomes 0600 and 0755 becomes 0700.
    const mode_t mode = info.st_mode & 07777;
    if ((mode & 077) == 0)
        return true;
    if (::chmod(native.constData(), mode & ~mode_t(077)) != 0) {
        qCWarning(persistenceLog(),
                  "The %s %s can be read by other users and could not be made "
                  "private: %s",
                  what, qPrintable(path), std::strerror(errno));
        return false;
    }
    qCInfo(persistenceLog(),
           "The %s %s could be read by other users; it is now private (mode %04o)", what,
           qPrintable(path), unsigned(mode & ~mode_t(077)));
    return true;
}

void makeStoreFilesOwnerOnly(const QString& storePath) {
    makeOwnerOnly(storePath, "store file");
    // Results are ignored; a companion that does not exist is a no-op.
    for (const char* suffix : {"-wal", "-shm"})
        makeOwnerOnly(storePath + QLatin1String(suffix), "store file");
}

void createPrivateStoreFile(const QString& storePath) {
    const QByteArray native = QFile::encodeName(storePath);
    int descriptor;
    do {
        // O_EXCL makes the call fail with EEXIST on an existing file, so an existing store's
        // content and mode are left as they are. The call is retried when a signal interrupts it.
        descriptor = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor >= 0) {
        ::close(descriptor);
        return;
    }
    if (errno == EEXIST)
        return;
    qCWarning(persistenceLog(), "The store at %s was not opened: it could not be created: %s",
              qPrintable(storePath), std::strerror(errno));
    // Permission and read-only file-system errors become readOnlyFolder; any other error becomes
    // unopenable.
    throw StoreOpenError(errno == EACCES || errno == EROFS || errno == EPERM
                             ? StoreOpenError::Problem::readOnlyFolder
                             : StoreOpenError::Problem::unopenable,
                         storePath);
}

} // namespace marrowby
