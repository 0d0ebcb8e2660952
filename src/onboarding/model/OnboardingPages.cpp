/*
 * Supplies the fixed text the setup window shows: the symbol, title and detail for each step, the
 * privacy list, and short words for permission state, capture state and the primary button. Every
 * function is pure apart from privacyRows, which builds its list once in a function-local static
 * and returns it by reference. The application's display name is spliced into four of the five
 * headers, and the accessibility header appends windowTitleSourceText, passing on whether access
 * is granted.
 */
#include "onboarding/model/OnboardingPages.h"

#include "app/CapturePresentation.h"

namespace marrowby {

OnboardingPageHeader onboardingPageHeader(OnboardingModel::Step step, bool accessGranted,
                                          const QString& name, const WindowTitleSource& source,
                                          std::optional<DesktopExtensionState> extension) {
    using Step = OnboardingModel::Step;
    // Every listed step returns here, so the empty header at the end is reached only for a value
    // outside the enum.
    switch (step) {
    case Step::value:
        return {QStringLiteral("calendar.day.timeline.left"),
                QStringLiteral("Reconstruct your workday instead of running timers."),
                name +
                    QStringLiteral(" notices which application and window you're in and turns "
                                   "that into ") +
                    QStringLiteral("the day you actually had. There's no timer to start and "
                                   "nothing to remember.")};
    case Step::privacy:
        return {QStringLiteral("lock.shield"),
                QStringLiteral("What ") + name +
                    QStringLiteral(" records, and what it never touches."),
                QStringLiteral("Your activity stays on this computer.")};
    // Only this step reads accessGranted; the other headers ignore it.
    case Step::accessibility:
        if (accessGranted)
            return {QStringLiteral("accessibility"), QStringLiteral("Accessibility is on."),
                    name +
                        QStringLiteral(" now records the document or page you were working on, "
                                       "as well ") +
                        QStringLiteral("as the application. ") +
                        windowTitleSourceText(source, true, extension)};
        // Not granted: the detail explains what is lost, and windowTitleSourceText is told access
        // is off.
        return {QStringLiteral("accessibility"),
                QStringLiteral("Turn on Accessibility to see window titles."),
                QStringLiteral("Without it, ") + name +
                    QStringLiteral(" still records which application you were in. With ") +
                    QStringLiteral("it, you also get the document or page you were working on. ") +
                    windowTitleSourceText(source, false, extension)};
    case Step::firstClient:
        return {QStringLiteral("person.2"), QStringLiteral("Who is your first client?"),
                QStringLiteral("Add a client now if you bill one, or leave it blank and add them "
                               "later. Nothing here is billed until you review the day.")};
    case Step::ready:
        return {QStringLiteral("checkmark.circle"), name + QStringLiteral(" is running."),
                QStringLiteral("Capture keeps going in the background. Review lives in the tray "
                               "and the main window. If you don't see it, check your desktop's "
                               "panel settings.")};
    }
    return {};
}

// The list is initialised once, on first call, and callers share the same instance. Rows marked
// recorded come first, then the ones that are never recorded.
const QList<PrivacyRow>& privacyRows() {
    static const QList<PrivacyRow> rows{
        {true, QStringLiteral("Applications you use")},
        {true, QStringLiteral("Window and document titles")},
        {true, QStringLiteral("Browser domain, if you allow it")},
        {true, QStringLiteral("When each of those changed")},
        {false, QStringLiteral("Screen contents")},
        {false, QStringLiteral("Keystrokes")},
        {false, QStringLiteral("Full web addresses or page contents")},
    };
    return rows;
}

// Every other state, including awaitingUserAction, counts as not granted.
bool isAccessGranted(CapturePermissionState state) {
    return state == CapturePermissionState::granted;
}

// notGranted and revoked break out of the switch and share the fallback below, which also covers
// any unlisted value.
QString permissionStatusWord(CapturePermissionState state) {
    switch (state) {
    case CapturePermissionState::granted:
        return QStringLiteral("Granted");
    case CapturePermissionState::awaitingUserAction:
        return QStringLiteral("Waiting");
    case CapturePermissionState::notGranted:
    case CapturePermissionState::revoked:
        break;
    }
    return QStringLiteral("Not granted");
}

// active and limited both read "On"; stopped breaks out and, like any unlisted kind, reads "Off".
QString captureWord(const CapturePresentation& presentation) {
    switch (presentation.kind) {
    case CapturePresentation::Kind::paused:
        return QStringLiteral("Paused");
    case CapturePresentation::Kind::active:
    case CapturePresentation::Kind::limited:
        return QStringLiteral("On");
    case CapturePresentation::Kind::held:
        return QStringLiteral("Held");
    case CapturePresentation::Kind::stopped:
        break;
    }
    return QStringLiteral("Off");
}

// ready is checked first, so accessGranted matters only on the accessibility step: (accessibility,
// false) gives "Continue with Less Context" and (accessibility, true) gives "Continue".
QString primaryButtonTitle(OnboardingModel::Step step, bool accessGranted) {
    using Step = OnboardingModel::Step;
    if (step == Step::ready)
        return QStringLiteral("Open Review");
    if (step == Step::accessibility && !accessGranted)
        return QStringLiteral("Continue with Less Context");
    return QStringLiteral("Continue");
}

} // namespace marrowby
