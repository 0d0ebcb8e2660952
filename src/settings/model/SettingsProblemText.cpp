/*
 * Turns a caught failure into pane text by rethrowing it and matching its type; a null pointer, a
 * blank store error or any other error yields the fallback.
 */
#include "settings/model/SettingsProblemText.h"

#include "data/engine/ActivityDataExportProblem.h"
#include "store/StoreError.h"

namespace marrowby {

QString settingsProblemText(const std::exception_ptr& error, const QString& fallback) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const StoreError& storeError) {
        if (!storeError.message().trimmed().isEmpty())
            return storeError.message();
    } catch (const ActivityDataExportProblem& problem) {
        return problem.message();
    } catch (...) {
    }
    return fallback;
}

} // namespace marrowby
