#pragma once

#include <QWidget>

class QVBoxLayout;

namespace marrowby {

class WorkspaceHeading;

// The calm layout of a recovery screen: a heading with what is wrong, then rows below it, on
// the window background colour.
class RecoveryContent : public QWidget {
    Q_OBJECT
public:
    RecoveryContent(const QString& title, const QString& message, QWidget* parent = nullptr);

    WorkspaceHeading* heading() const { return m_heading; }
    // Adds a row under the ones already there.
    void addRow(QWidget* row);

private:
    WorkspaceHeading* m_heading;
    QVBoxLayout* m_rows;
};

} // namespace marrowby
