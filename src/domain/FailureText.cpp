/*
 * Turns a captured exception into the sentence a screen shows by rethrowing it and catching it by
 * kind.
 */
#include "domain/FailureText.h"

#include "domain/Loggers.h"

namespace marrowby {

QString failureText(const std::exception_ptr& error, const QString& fallback) {
    if (!error)
        return fallback;
    try {
        std::rethrow_exception(error);
    } catch (const DescribedFailure& failure) {
        const QString sentence = failure.failureSentence();
        // A sentence of only white space counts as none, so the screen's fallback shows instead.
        return sentence.trimmed().isEmpty() ? fallback : sentence;
    } catch (const std::exception& unknown) {
        qCWarning(appLogger(), "Unexpected failure shown as \"%s\": %s", qUtf8Printable(fallback),
                  unknown.what());
    } catch (...) {
        qCWarning(appLogger(), "Unexpected failure of an unknown kind shown as \"%s\"",
                  qUtf8Printable(fallback));
    }
    return fallback;
}

} // namespace marrowby
