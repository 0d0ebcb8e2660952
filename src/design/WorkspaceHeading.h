#pragma once

#include <QWidget>

class QLabel;

namespace marrowby {

// The heading of a workspace screen: a title and, when not empty, a subtitle under it.
class WorkspaceHeading : public QWidget {
    Q_OBJECT
public:
    WorkspaceHeading(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    QString title() const;
    QString subtitle() const;
    bool showsSubtitle() const;
    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);

private:
    QLabel* m_title;
    QLabel* m_subtitle;
};

} // namespace marrowby
