#pragma once

#include <QString>
#include <exception>

namespace marrowby {

// A failure that carries the sentence a screen shows for it: the store's errors, refused edits
// and deletions, export problems. Each such type derives from this beside its exception base.
class DescribedFailure {
public:
    virtual ~DescribedFailure() = default;
    // The sentence to show; empty when this failure has none of its own.
    virtual QString failureSentence() const = 0;

    bool operator==(const DescribedFailure&) const = default;
};

// The one mapping from a failure to what a screen shows: the failure's own sentence when it is
// a DescribedFailure that has one, else `fallback`, the screen's general sentence. A failure of
// any other kind is a fault of ours, so it is logged with its text before the general sentence
// stands in for it: never dropped silently.
QString failureText(const std::exception_ptr& error, const QString& fallback);

} // namespace marrowby
