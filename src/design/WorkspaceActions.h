#pragma once

#include <QWidget>

class QHBoxLayout;

namespace marrowby {

// The bar of action buttons at the bottom of a workspace: the buttons sit at the trailing edge
// on the surface colour.
class WorkspaceActions : public QWidget {
    Q_OBJECT
public:
    explicit WorkspaceActions(QWidget* parent = nullptr);
    // Adds a widget (usually a ToolbarButton) after the ones already there.
    void addAction(QWidget* widget);

private:
    QHBoxLayout* m_layout;
};

} // namespace marrowby
