#pragma once

#include "review/model/ReviewTimelineBanner.h"

#include <QList>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace marrowby {

class CaptureSession;
class ReviewWorkspace;

// The banners above the timeline's rows, rebuilt whenever capture's status or the command
// notice changes; each button does what its banner offers.
class ReviewBannersView : public QWidget {
    Q_OBJECT
public:
    ReviewBannersView(CaptureSession& capture, ReviewWorkspace& workspace,
                      QWidget* parent = nullptr);

    const QList<ReviewTimelineBanner>& banners() const { return m_banners; }
    // The button of the banner of `kind`; null while that banner is not shown.
    QPushButton* button(ReviewTimelineBanner::Kind kind) const;

private:
    void rebuild();
    void trigger(ReviewTimelineBanner::Kind kind);

    CaptureSession& m_capture;
    ReviewWorkspace& m_workspace;
    QVBoxLayout* m_layout;
    QList<ReviewTimelineBanner> m_banners;
    QList<QPushButton*> m_buttons;
};

} // namespace marrowby
