#pragma once

#include "design/ShapedTextCache.h"
#include "review/model/DayStripPresentation.h"

#include <QUuid>
#include <QWidget>
#include <optional>

namespace marrowby {

class ReviewWorkspace;

// The day at a glance, drawn above the timeline: clock labels over one bar per block or
// reviewed item, placed by time and filled by how far each is decided. Clicking a bar selects
// its subject; the pointer over a bar outlines it and shows its help. To assistive technology
// the strip is one element, "Day timeline", whose value sums up the unresolved blocks and
// whose actions "Next Unresolved" and "Previous Unresolved" move the selection. Hidden while
// the day has no bars.
class DayStripView final : public QWidget {
    Q_OBJECT
public:
    explicit DayStripView(ReviewWorkspace& workspace, QWidget* parent = nullptr);

    ReviewWorkspace& workspace() const { return m_workspace; }
    const DayStripPresentation& presentation() const { return m_presentation; }
    // The bar under the pointer.
    std::optional<QUuid> hoveredID() const { return m_hoveredID; }
    // Where the bar of `id` is drawn, in the strip's coordinates; empty when it has none.
    QRectF barRect(const QUuid& id) const;
    // The help text of the bar of `id`.
    QString barLabel(const QUuid& id) const;
    // The locale and zone of the clock texts: the application's locale, the day's own zone.
    QLocale clockLocale() const { return QLocale(); }
    QTimeZone clockZone() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refresh();
    QList<DayStripBar> bars() const;
    // The bar row's bars in widget coordinates: the row's top-left is `barOrigin()`.
    QPointF barOrigin() const;
    double contentWidth() const;
    std::optional<QUuid> barAt(QPointF point) const;
    std::optional<QUuid> selectedID() const;
    void setHovered(std::optional<QUuid> id);

    ReviewWorkspace& m_workspace;
    DayStripPresentation m_presentation;
    std::optional<QUuid> m_hoveredID;
    // The selected bar as last drawn.
    std::optional<QUuid> m_paintedSelection;
    // The hour labels, shaped once: the strip repaints whenever the day is refreshed.
    ShapedTextCache m_labelTexts{64};
};

} // namespace marrowby
