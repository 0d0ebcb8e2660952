#pragma once

#include "domain/FailureText.h"

#include <QByteArray>
#include <QString>
#include <QUuid>
#include <exception>

namespace marrowby {

// Every failure of the store is a StoreError carrying the text to show the user.
class StoreError : public std::exception, public DescribedFailure {
public:
    explicit StoreError(QString message);
    const QString& message() const { return m_message; }
    QString failureSentence() const override { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A stored row that cannot be turned back into its domain value. `field` names the first check
// that failed; `id` is the row's identifier (null when the identifier itself is unreadable).
class PersistenceError : public StoreError {
public:
    PersistenceError(QUuid id, QString field);

    static PersistenceError unreadableRecord(QUuid id, QString field) {
        return PersistenceError(id, std::move(field));
    }

    const QUuid& id() const { return m_id; }
    const QString& field() const { return m_field; }
    bool operator==(const PersistenceError& other) const {
        return m_id == other.m_id && m_field == other.m_field;
    }

private:
    QUuid m_id;
    QString m_field;
};

// The database engine refused or failed an operation (an unreadable file, a full disk, a
// constraint). The text is the engine's own description.
class DatabaseError : public StoreError {
public:
    DatabaseError(QString message, int code, int extendedCode);
    int code() const { return m_code; }
    int extendedCode() const { return m_extendedCode; }

private:
    int m_code;
    int m_extendedCode;
};

// Finding, creating or carrying forward the store's files failed.
class StoreLocationError : public StoreError {
public:
    using StoreError::StoreError;
};

// The store file was refused when it was opened, before anything wrote to it. The text says
// what the user can do and names the store's folder; the engine's own words, when there were
// any, go to the log only.
class StoreOpenError : public StoreError {
public:
    enum class Problem {
        readOnlyFolder,    // the folder does not let us create or change files
        readOnlyFile,      // the store file cannot be read and written
        folderInPlace,     // a folder stands where the store file should be
        notAStore,         // another program's file, or a database of no shape we know
        newerStore,        // written by a newer version of Marrowby
        damaged,           // damaged pages, or a log file that does not belong to it
        strayLog,          // a log file lies in the folder without the store it belongs to
        inUse,             // another program holds a lock on the store and did not let go
        heldByAnotherCopy, // another copy of Marrowby owns the store through its lock file
        unopenable,        // any other failure to open it
    };

    StoreOpenError(Problem problem, const QString& storePath);
    Problem problem() const { return m_problem; }

protected:
    StoreOpenError(QString message, Problem problem);

private:
    Problem m_problem;
};

// The store's recorded schema version is one this build cannot open: a newer version, or a
// version or shape this system never wrote.
class UnsupportedSchemaError : public StoreOpenError {
public:
    // Found on a connection, where the store's place is not known.
    explicit UnsupportedSchemaError(int storedVersion);
    // Found when the store file at `storePath` was opened.
    UnsupportedSchemaError(int storedVersion, const QString& storePath);
    int storedVersion() const { return m_storedVersion; }

private:
    int m_storedVersion;
};

// A segment that could never be read back (its end is not after its start) is refused before
// anything of its batch is written.
class InvalidSegmentError : public StoreError {
public:
    explicit InvalidSegmentError(QUuid segmentID);
    const QUuid& segmentID() const { return m_segmentID; }

private:
    QUuid m_segmentID;
};

} // namespace marrowby
