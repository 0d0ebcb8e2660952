/*
 * Carries the privacy pane's three jobs through the store session. A retention choice is first put
 * to applyRetentionChange: by its answer the window is stored at once, held as a pending request
 * until confirmRetention or cancelRetention, or left unchanged with a problem sentence.
 * exportAllData asks for a save location and streams the stores into a file, while a one-shot
 * timer decides whether a progress sheet appears at all. The two deletion requests only hand
 * ranges to the sheets. Export state is tied to a generation counter, so only the most recent
 * export may show progress or clear the cancellation handle.
 */
#include "settings/model/PrivacyDataSettingsModel.h"

#include "app/AppPreferences.h"
#include "app/AssignIfChanged.h"
#include "app/StoreSession.h"
#include "data/engine/ActivityDataExport.h"
#include "data/engine/ActivityDataExportFile.h"
#include "data/model/LocalDayRangeText.h"
#include "domain/FailureText.h"
#include "export/model/SaveLocationChoosing.h"
#include "store/ActivitySegmentRepository.h"
#include "store/PersistentReviewStore.h"

#include <QPointer>
#include <QTimer>
#include <cmath>

namespace marrowby {

PrivacyDataSettingsModel::PrivacyDataSettingsModel(
    StoreSession& store, const AppPreferences& preferences, std::shared_ptr<TimeSource> clock,
    std::shared_ptr<SaveLocationChoosing> saveLocation, std::function<CalendarContext()> calendar,
    QObject* parent, std::chrono::milliseconds progressDelay)
    : QObject(parent), m_store(store), m_preferences(preferences), m_clock(std::move(clock)),
      m_saveLocation(std::move(saveLocation)), m_calendar(std::move(calendar)),
      m_progressDelay(progressDelay) {}

PrivacyDataSettingsModel::~PrivacyDataSettingsModel() = default;

// A function-local static, built once on first use and shared by every caller; retentionMenu takes
// a copy before appending, so the shared list never grows.
const QList<RetentionWindow>& PrivacyDataSettingsModel::retentionChoices() {
    static const QList<RetentionWindow> choices{
        RetentionWindow::keepUntilDeleted(), RetentionWindow::ofDays(30),
        RetentionWindow::ofDays(90), RetentionWindow::ofDays(365)};
    return choices;
}

// Example: a stored window of 60 days matches none of the four choices, so the menu has five
// entries with 60 days last; a stored 90 days leaves the four as they are.
QList<RetentionWindow> PrivacyDataSettingsModel::retentionMenu(const RetentionWindow& stored) {
    QList<RetentionWindow> menu = retentionChoices();
    if (!menu.contains(stored))
        menu.append(stored);
    return menu;
}

RetentionWindow PrivacyDataSettingsModel::storedRetention() const {
    return m_preferences.retentionWindow();
}

QCoro::Task<> PrivacyDataSettingsModel::chooseRetention(RetentionWindow window) {
    using Kind = RetentionChangeAnswer::Kind;
    // The store's answer can arrive after the pane and its model are gone; the guarded pointer is
    // checked before any member is touched again.
    QPointer<PrivacyDataSettingsModel> self(this);
    const RetentionChangeAnswer answer = co_await m_store.retention().applyRetentionChange(window);
    if (!self)
        co_return;
    // nothingToConfirm stores the window and clears an earlier problem. confirm clears the problem
    // but stores nothing until confirmRetention. unknown stores nothing and leaves any pending
    // request as it was.
    switch (answer.kind) {
    case Kind::nothingToConfirm:
        m_store.retention().setRetentionWindow(window);
        setRetentionProblem(std::nullopt);
        break;
    case Kind::confirm:
        setRetentionProblem(std::nullopt);
        setPendingRetention(answer.request);
        break;
    case Kind::unknown:
        setRetentionProblem(kRetentionUndetermined);
        break;
    }
}

void PrivacyDataSettingsModel::confirmRetention() {
    // With no request waiting this does nothing, so a second or late "Remove Activity" cannot
    // store a window.
    if (!m_pendingRetention)
        return;
    // Stores the window carried by the request, not whatever was chosen last.
    m_store.retention().setRetentionWindow(m_pendingRetention->window);
    setPendingRetention(std::nullopt);
}

void PrivacyDataSettingsModel::cancelRetention() {
    setPendingRetention(std::nullopt);
}

QString PrivacyDataSettingsModel::confirmationTitle(const RetentionChangeRequest& request) {
    return QStringLiteral("Remove activity older than ") + request.window.displayText() +
           QStringLiteral("?");
}

QString PrivacyDataSettingsModel::confirmationSentence(const RetentionChangeRequest& request,
                                                       const CalendarContext& calendar) {
    // The range runs from the list's first entry to its last. Example: three days give that range
    // and "3 local calendar dates"; one day gives "1 local calendar date"; an empty list gives a
    // dash and "0 local calendar dates".
    const QString range = request.days.isEmpty() ? QStringLiteral("—")
                                                 : localDayRangeText(request.days.first(),
                                                                     request.days.last(), calendar);
    const qsizetype count = request.days.size();
    return QStringLiteral("This removes observed activity from ") + range + QStringLiteral(" — ") +
           QString::number(count) +
           (count == 1 ? QStringLiteral(" local calendar date")
                       : QStringLiteral(" local calendar dates")) +
           QStringLiteral(". Reviewed work, day approvals and exported records are not affected.");
}

QString
PrivacyDataSettingsModel::confirmationSentence(const RetentionChangeRequest& request) const {
    // Calls the calendar provider on each use instead of keeping a calendar from construction.
    return confirmationSentence(request, m_calendar());
}

QCoro::Task<> PrivacyDataSettingsModel::exportAllData() {
    setExportProblem(std::nullopt);
    QPointer<PrivacyDataSettingsModel> self(this);
    // The handles as they are now, kept alive while the export reads them.
    const std::shared_ptr<ActivitySegmentRepository> segments = m_store.repository();
    const std::shared_ptr<PersistentReviewStore> review = m_store.reviewStore();
    const std::shared_ptr<TimeSource> clock = m_clock;
    const std::shared_ptr<SaveLocationChoosing> saveLocation = m_saveLocation;
    const CalendarContext calendar = m_calendar();
    // Copies of this token go to the timer's slot, the progress callback and m_exportCancellation;
    // cancelExport cancels through the stored copy.
    const CancellationToken cancellation;
    // The progress sheet shows only for an export that takes a while.
    auto shown = std::make_shared<bool>(false);
    auto latest = std::make_shared<double>(0);
    // The timer lives in the coroutine's frame, so it is destroyed when the export ends and cannot
    // fire afterwards.
    QTimer delay;
    delay.setSingleShot(true);
    // Each export takes a new generation; an older export still running sees the mismatch and
    // neither updates nor clears the progress.
    const quint64 generation = ++m_exportGeneration;
    connect(&delay, &QTimer::timeout, this, [this, shown, latest, cancellation, generation] {
        // A later export owns the sheet; a cancelled one is ending.
        if (generation != m_exportGeneration || cancellation.isCancelled())
            return;
        *shown = true;
        // Shows the share already reached when the delay runs out, e.g. 0.42 if the export was 42%
        // through after the delay.
        setExportProgress(*latest);
    });
    try {
        // Nothing is asked of the user while a store is missing.
        ActivityDataExport::requireStores(segments.get(), review.get(), review.get());
        // Without a save location the export ends quietly: no dialog, no problem sentence.
        if (!saveLocation)
            co_return;
        const QString proposedName =
            ActivityDataExport::proposedFileName(clock->now(), calendar.timeZone());
        const std::optional<QString> path =
            co_await saveLocation->chooseSaveLocation(SaveFileKind::json, proposedName);
        // A cancelled dialog ends here, before the timer starts or the cancellation handle is
        // stored.
        if (!self || !path)
            co_return;
        // Written as it is read, into a temporary file beside the target that replaces it only
        // once the whole document is there.
        ActivityDataExport::ExportFile file(*path);
        // Stored only once a path is chosen, so cancelExport before then does nothing to this
        // export.
        m_exportCancellation = cancellation;
        delay.start(m_progressDelay);
        ActivityDataExport::Progress progress;
        progress.cancellation = cancellation;
        // Holds the guarded pointer, not this, because it is handed to the writer.
        progress.report = [self, shown, latest, generation](double share) {
            *latest = share;
            if (!self || !*shown || generation != self->m_exportGeneration)
                return;
            // Whole percents only: the sheet need not repaint for every stretch.
            if (std::floor(share * 100) != std::floor(self->m_exportProgress.value_or(-1) * 100))
                self->setExportProgress(share);
        };
        co_await ActivityDataExport::writeExportData(segments.get(), review.get(), review.get(),
                                                     *clock, file.device(), std::move(progress));
        file.commit();
    } catch (const ActivityDataExport::Cancelled&) {
        // The user stopped it: the temporary file is gone and nothing is said.
    } catch (...) {
        // failureText picks the error's own sentence where it has one, and kExportFallback
        // otherwise.
        if (self)
            setExportProblem(failureText(std::current_exception(), kExportFallback));
    }
    // Only the latest export clears the handle and hides the sheet, so an older export finishing
    // late does not hide a newer export's progress.
    if (self && generation == m_exportGeneration) {
        m_exportCancellation.reset();
        setExportProgress(std::nullopt);
    }
}

void PrivacyDataSettingsModel::cancelExport() {
    // Nothing happens when no export has reached its save location.
    if (m_exportCancellation)
        m_exportCancellation->cancel();
}

void PrivacyDataSettingsModel::requestSelectedHistoryDeletion() {
    const CalendarContext calendar = m_calendar();
    // Example: if today is the 10th, from is the 4th, which gives seven days with today included.
    const LocalDay today = calendar.day(m_clock->now());
    const LocalDay from = calendar.addingDays(today, -6);
    m_sheets.presentSelectedRange(from.start, today.start);
}

void PrivacyDataSettingsModel::requestAllActivityDeletion() {
    m_sheets.presentAllActivity();
}

QString PrivacyDataSettingsModel::privacyDetail(const QString& appName) {
    return appName + QStringLiteral(" records applications, window and document titles, an "
                                    "optional browser domain, and times. Never screen contents "
                                    "or keystrokes.");
}

void PrivacyDataSettingsModel::setPendingRetention(std::optional<RetentionChangeRequest> request) {
    assignIfChanged(this, m_pendingRetention, std::move(request),
                    &PrivacyDataSettingsModel::pendingRetentionChanged);
}

void PrivacyDataSettingsModel::setRetentionProblem(std::optional<QString> problem) {
    assignIfChanged(this, m_retentionProblem, std::move(problem),
                    &PrivacyDataSettingsModel::retentionProblemChanged);
}

void PrivacyDataSettingsModel::setExportProgress(std::optional<double> progress) {
    assignIfChanged(this, m_exportProgress, std::move(progress),
                    &PrivacyDataSettingsModel::exportProgressChanged);
}

void PrivacyDataSettingsModel::setExportProblem(std::optional<QString> problem) {
    assignIfChanged(this, m_exportProblem, std::move(problem),
                    &PrivacyDataSettingsModel::exportProblemChanged);
}

} // namespace marrowby
