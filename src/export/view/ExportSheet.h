#pragma once

#include "export/model/ExportModel.h"

#include <QDialog>
#include <functional>
#include <memory>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFormLayout;
class QFrame;
class QLabel;
class QMessageBox;
class QPushButton;
class QToolButton;

namespace marrowby {

class ExportPreviewTable;
class LocalDataProblemView;

// The export sheet: period, client and project, format, output and fields, the blocked-days
// notice and the preview, with Cancel and Export… (or Copy). Every control shows the model and
// every action calls it; the sheet closes when an export completes. A window-modal dialog over
// its parent, deleted when closed.
class ExportSheet final : public QDialog {
    Q_OBJECT
public:
    // Opens the review screen on a day ("Open in Review"); the sheet stays open.
    using ReviewDayOpener = std::function<void(const LocalDay&)>;

    explicit ExportSheet(std::shared_ptr<ExportModel> model, ReviewDayOpener openReviewDay = {},
                         QWidget* parent = nullptr);
    ~ExportSheet() override;

    ExportModel& model() const { return *m_model; }
    ExportPreviewTable* previewTable() const { return m_previewTable; }
    // The failure alert while it is shown.
    QMessageBox* failureAlert() const;

signals:
    // The user asked to retry opening the local store from the problem view.
    void storeRetryRequested();

private:
    void buildForm(QFormLayout* form);
    QWidget* buildBlockedNotice();
    QWidget* buildActionBar();
    QWidget* buildProblemView();
    void buildCustomPeriodPanel();
    void refresh();
    void fillClientMenu();
    void fillProjectMenu();
    void fillPeriodMenu();
    void openCustomPeriod();
    void applyCustomPeriod();
    void startExport();
    void onStepChanged();
    void showFailureAlert(const ExportFailure& failure);

    std::shared_ptr<ExportModel> m_model;
    ReviewDayOpener m_openReviewDay;

    QWidget* m_form = nullptr;
    LocalDataProblemView* m_problemView = nullptr;
    QToolButton* m_periodButton = nullptr;
    QToolButton* m_clientButton = nullptr;
    QToolButton* m_projectButton = nullptr;
    QButtonGroup* m_modeGroup = nullptr;
    QComboBox* m_outputPicker = nullptr;
    QList<QCheckBox*> m_fieldToggles;
    QLabel* m_privacyLine = nullptr;
    QLabel* m_staleNotice = nullptr;
    QWidget* m_blockedNotice = nullptr;
    QLabel* m_blockedText = nullptr;
    QWidget* m_previewSection = nullptr;
    ExportPreviewTable* m_previewTable = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_primaryButton = nullptr;
    QFrame* m_customPanel = nullptr;
    QDateEdit* m_customFrom = nullptr;
    QDateEdit* m_customTo = nullptr;
    QMessageBox* m_alert = nullptr;
};

} // namespace marrowby
