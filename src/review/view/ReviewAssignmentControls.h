#pragma once

#include "domain/ReviewSubject.h"

#include <QList>
#include <QUuid>
#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;

namespace marrowby {

class ReviewWorkspace;
struct PickerEntry;

// Fills a client or project picker with `entries` (the identifier as item data), selecting
// `current`, without reporting it as a choice.
void fillPicker(QComboBox* picker, const QList<PickerEntry>& entries, int current);
// The identifier of the picker's entry at `index`; none for the empty entry.
std::optional<QUuid> pickedID(const QComboBox* picker, int index);

// "Client", "Project" and "Billable" for the selected subjects, with the note about work marked
// not work. A choice starts one model edit; the pickers then show the model's values again, so
// a choice that leads nowhere snaps back. Takes the focus when the workspace asks the inspector
// to.
class ReviewAssignmentControls : public QWidget {
    Q_OBJECT
public:
    explicit ReviewAssignmentControls(ReviewWorkspace& workspace, QWidget* parent = nullptr);

    void setSubjects(const QList<ReviewSubject>& subjects);
    // The form the rows live in, for the inspector's own rows below them.
    QFormLayout* form() const { return m_form; }

    QComboBox* clientPicker() const { return m_client; }
    QComboBox* projectPicker() const { return m_project; }
    // The switch for one subject; the three-way picker for several.
    QCheckBox* billableToggle() const { return m_billableToggle; }
    QComboBox* billablePicker() const { return m_billablePicker; }
    QLabel* note() const { return m_note; }

private:
    void refresh();
    void chooseClient(int index);
    void chooseProject(int index);
    void chooseBillable(int index);

    ReviewWorkspace& m_workspace;
    QList<ReviewSubject> m_subjects;
    QFormLayout* m_form;
    QComboBox* m_client;
    QComboBox* m_project;
    QLabel* m_billableLabel;
    QCheckBox* m_billableToggle;
    QComboBox* m_billablePicker;
    QLabel* m_note;
};

} // namespace marrowby
