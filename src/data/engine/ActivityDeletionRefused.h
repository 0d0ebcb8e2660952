#pragma once

#include "domain/FailureText.h"

#include <QByteArray>
#include <QString>
#include <exception>

namespace marrowby {

// Capture could not save what it had recorded recently, so deleting history was refused
// rather than letting those intervals land in the deleted range afterwards.
class ActivityDeletionRefused : public std::exception, public DescribedFailure {
public:
    explicit ActivityDeletionRefused(long unsavedSegmentCount);

    long unsavedSegmentCount() const { return m_count; }
    QString message() const;
    QString failureSentence() const override { return message(); }
    const char* what() const noexcept override { return m_utf8.constData(); }
    bool operator==(const ActivityDeletionRefused& other) const { return m_count == other.m_count; }

private:
    long m_count;
    QByteArray m_utf8;
};

} // namespace marrowby
