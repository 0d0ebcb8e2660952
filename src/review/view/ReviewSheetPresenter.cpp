#include "review/view/ReviewSheetPresenter.h"

#include "app/DetachedTask.h"
#include "export/view/ExportPresenter.h"
#include "review/model/ReviewModel.h"
#include "review/model/ReviewWorkspace.h"
#include "review/view/ReviewManualWorkSheet.h"
#include "review/view/ReviewRulePreviewSheet.h"
#include "review/view/ReviewSplitSheet.h"

namespace marrowby {

ReviewSheetPresenter::ReviewSheetPresenter(ReviewWorkspace& workspace, QWidget* window,
                                           StoreSession* store, const AppPreferences* preferences,
                                           AppNavigation* navigation, QObject* parent)
    : QObject(parent), m_workspace(workspace), m_window(window), m_store(store),
      m_preferences(preferences), m_navigation(navigation) {
    connect(&workspace, &ReviewWorkspace::sheetChanged, this, &ReviewSheetPresenter::present);
    present();
}

ReviewSheetPresenter::~ReviewSheetPresenter() {
    closeCurrent();
}

void ReviewSheetPresenter::present() {
    const std::optional<ReviewSheet> sheet = m_workspace.sheet();
    if (!sheet) {
        closeCurrent();
        return;
    }
    if (m_current && sheet->identifier() == m_identifier)
        return;
    closeCurrent();
    m_identifier = sheet->identifier();
    switch (sheet->kind()) {
    case ReviewSheet::Kind::addMissingWork:
    case ReviewSheet::Kind::convertIdleToWork:
    case ReviewSheet::Kind::editManualWork:
        m_current = new ReviewManualWorkSheet(m_workspace, *sheet, m_window);
        break;
    case ReviewSheet::Kind::split:
        m_current = new ReviewSplitSheet(m_workspace, *sheet->subjectID(), m_window);
        break;
    case ReviewSheet::Kind::rulePreview:
        m_current = new ReviewRulePreviewSheet(m_workspace, sheet->preview()->match, m_window);
        break;
    case ReviewSheet::Kind::exportDay:
        if (m_store && m_preferences && m_window) {
            const LocalDay day = *sheet->day();
            m_current = openExportSheet(m_window, *m_store, *m_preferences, m_navigation,
                                        ExportOpening{day, day, std::nullopt, std::nullopt});
            // Its answer, not its destruction, ends the sheet: `finished` comes while the
            // sheet is whole (accepted, cancelled or closed by the window manager), whereas
            // `destroyed` comes from inside its destructor, when it is a dialog no more.
            const QString identifier = m_identifier;
            connect(m_current, &QDialog::finished, this, [this, identifier] {
                // The sheet deletes itself once closed; it is no longer ours to close.
                m_current = nullptr;
                exportFinished(identifier);
            });
        }
        return;
    }
    m_current->setAttribute(Qt::WA_DeleteOnClose, false);
    m_current->show();
}

void ReviewSheetPresenter::closeCurrent() {
    m_identifier.clear();
    if (!m_current)
        return;
    QDialog* sheet = m_current;
    m_current = nullptr;
    sheet->disconnect(this);
    if (qobject_cast<ReviewSheetChrome*>(sheet)) {
        // Hidden without "Cancel": the workspace already moved on.
        sheet->disconnect();
        sheet->hide();
        sheet->deleteLater();
    } else {
        sheet->close();
    }
}

void ReviewSheetPresenter::exportFinished(const QString& identifier) {
    // The export sheet closed itself (exported or cancelled): the sheet is over and the day
    // reloads to show what the export recorded.
    if (m_identifier == identifier)
        m_identifier.clear();
    const std::optional<ReviewSheet> sheet = m_workspace.sheet();
    if (sheet && sheet->identifier() == identifier)
        m_workspace.setSheet(std::nullopt);
    startDetached(m_workspace.model()->reload(), "Reloading the day");
}

} // namespace marrowby
