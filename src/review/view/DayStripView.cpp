/*
 * Draws the day strip from a DayStripPresentation that is rebuilt whenever the model's items or
 * selected day change, and keeps hover, tooltip, click and the accessible interface pointing at
 * the same bars. Bar geometry is never stored: bars() recomputes it on each call from the
 * segments, the content width, the single selected subject and the current time. barRect, barAt
 * and paintEvent all go through bars(), shifted by barOrigin. Hover and the last painted selection
 * are kept only to skip repaints that would change nothing.
 */
#include "review/view/DayStripView.h"

#include "design/Palette.h"
#include "design/TextStyle.h"
#include "review/model/ReviewModel.h"
#include "review/model/ReviewTimelineCommands.h"
#include "review/model/ReviewWorkspace.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace marrowby {

namespace {

// With the strip 36 high, the label row (16), the spacing (4) and the bar row (16) fill it
// exactly: barOrigin gives y = (36 − 36) / 2 + 16 + 4 = 20, and the labels start at 0.
constexpr int kHeight = 36;
constexpr double kInset = 8.0;
constexpr double kRowHeight = 16.0;
constexpr double kRowSpacing = 4.0;
constexpr double kTrackHeight = 8.0;
constexpr double kHatchSpacing = 4.0;

// The same strings name the actions and are matched in doAction and localizedActionDescription, so
// renaming one here renames both sides.
const QString kNextUnresolved = QStringLiteral("Next Unresolved");
const QString kPreviousUnresolved = QStringLiteral("Previous Unresolved");

// The strip as one accessible element with a spoken value and two named actions.
class DayStripAccessible final : public QAccessibleWidget {
public:
    explicit DayStripAccessible(DayStripView* strip)
        : QAccessibleWidget(strip, QAccessible::Graphic, QStringLiteral("Day timeline")) {}

    // Only the Value text is the strip's own; name and the other texts come from the widget.
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value)
            return strip()->presentation().accessibilityValue;
        return QAccessibleWidget::text(kind);
    }
    // No children: the bars are not separate accessible elements, only the whole strip is.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QStringList actionNames() const override { return {kNextUnresolved, kPreviousUnresolved}; }
    QString localizedActionName(const QString& name) const override { return name; }
    QString localizedActionDescription(const QString& name) const override {
        if (name == kNextUnresolved)
            return QStringLiteral("Select the next block that still needs a decision");
        if (name == kPreviousUnresolved)
            return QStringLiteral("Select the previous block that still needs a decision");
        return {};
    }
    // A name other than the two listed does nothing.
    void doAction(const QString& name) override {
        if (name == kNextUnresolved)
            strip()->workspace().goToUnresolved(+1);
        else if (name == kPreviousUnresolved)
            strip()->workspace().goToUnresolved(-1);
    }

private:
    DayStripView* strip() const { return static_cast<DayStripView*>(widget()); }
};

// Qt offers each installed factory the object's meta-object class name, which includes the
// namespace; returning nullptr leaves every other class to other factories or the default
// interface.
QAccessibleInterface* dayStripAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1StringView("marrowby::DayStripView") && object->isWidgetType())
        return new DayStripAccessible(static_cast<DayStripView*>(object));
    return nullptr;
}

QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(alpha);
    return color;
}

// The four strengths of foreground the strip draws with, strongest first.
struct Foreground {
    QColor primary, secondary, tertiary, quaternary, tint, warning;
};

Foreground foregroundFor(bool dark) {
    const QColor text = Palette::primaryText.resolved(dark);
    return {text,
            Palette::secondaryText.resolved(dark),
            withAlpha(text, 0.30),
            withAlpha(text, 0.12),
            Palette::accent.resolved(dark),
            Palette::warning.resolved(dark)};
}

// The return after the switch covers a value outside the listed tints.
QColor fillFor(DayStripTint tint, const Foreground& colors) {
    switch (tint) {
    case DayStripTint::resolved:
        return colors.tertiary;
    case DayStripTint::suggested:
        return withAlpha(colors.tint, 0.45);
    case DayStripTint::needsReview:
        return colors.warning;
    case DayStripTint::unassigned:
        return colors.tint;
    case DayStripTint::ignored:
        return colors.quaternary;
    }
    return colors.tertiary;
}

// Filled straight from the rectangle: a painter path built for every bar at every repaint cost
// more than filling it.
void fillRounded(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(rect, radius, radius);
}

void outlineRounded(QPainter& painter, const QRectF& rect, qreal radius, const QPen& pen) {
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect, radius, radius);
}

// Parallel lines rising towards the trailing side at 45°, 4 apart, clipped to the bar.
void drawHatch(QPainter& painter, const QRectF& rect, const QColor& color) {
    painter.save();
    painter.setClipRect(rect);
    painter.setPen(QPen(color, 1));
    const double h = rect.height();
    // Starting at x = −h lets lines whose foot lies left of the bar still cross its lower-left
    // part, and each line climbs h over h, hence 45°. For a bar 20 by 8, x runs −8, −4, … 16,
    // giving seven lines, and the clip cuts off whatever falls outside.
    for (double x = -h; x < rect.width(); x += kHatchSpacing)
        painter.drawLine(QPointF(rect.left() + x, rect.bottom()),
                         QPointF(rect.left() + x + h, rect.top()));
    painter.restore();
}

} // namespace

DayStripView::DayStripView(ReviewWorkspace& workspace, QWidget* parent)
    : QWidget(parent), m_workspace(workspace) {
    // The static's initializer runs once per process, so only the first strip constructed installs
    // the factory.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(dayStripAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    // Mouse tracking delivers move events without a pressed button, which hover needs.
    setMouseTracking(true);
    // The strip fills its own background (the window's, as behind it), so a repaint of the
    // strip, at every change of the day, does not repaint every widget it lies on.
    setAutoFillBackground(true);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ReviewModel* model = workspace.model();
    connect(model, &ReviewModel::itemsChanged, this, &DayStripView::refresh);
    connect(model, &ReviewModel::selectedDayChanged, this, &DayStripView::refresh);
    // A client change repaints the strip without rebuilding the presentation.
    connect(model, &ReviewModel::clientsChanged, this, qOverload<>(&QWidget::update));
    // The strip marks only a single selected bar; the day's refresh re-announces an unchanged
    // selection, which needs no repaint.
    connect(model, &ReviewModel::selectedSubjectIDsChanged, this, [this] {
        const std::optional<QUuid> selected = selectedID();
        if (selected != m_paintedSelection) {
            m_paintedSelection = selected;
            update();
        }
    });
    refresh();
}

QTimeZone DayStripView::clockZone() const {
    return QTimeZone(m_workspace.model()->selectedDay().timeZoneIdentifier.toUtf8());
}

void DayStripView::refresh() {
    // The hover check runs after the presentation is replaced, because barRect reads the new
    // segments.
    m_presentation = dayStripPresentation(m_workspace.model()->items(), clockLocale(), clockZone());
    // A bar that is gone cannot stay hovered.
    if (m_hoveredID && barRect(*m_hoveredID).isEmpty())
        m_hoveredID.reset();
    setVisible(!m_presentation.segments.isEmpty());
    // The change event is built only while assistive technology is active.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent change(this, m_presentation.accessibilityValue);
        QAccessible::updateAccessibility(&change);
    }
    update();
}

QSize DayStripView::sizeHint() const {
    return {480, kHeight};
}

QSize DayStripView::minimumSizeHint() const {
    // The narrowest useful strip is the two 8-pixel insets plus one pixel, which leaves a content
    // width of 1.
    return {int(2 * kInset) + 1, kHeight};
}

double DayStripView::contentWidth() const {
    // The width never goes below 1, so a strip narrower than its insets still hands dayStripBars a
    // positive width.
    return std::max(1.0, width() - 2 * kInset);
}

QPointF DayStripView::barOrigin() const {
    return {kInset, (height() - (2 * kRowHeight + kRowSpacing)) / 2 + kRowHeight + kRowSpacing};
}

// A bar is marked selected only when exactly one subject is selected; none or several mark no bar.
std::optional<QUuid> DayStripView::selectedID() const {
    const QSet<QUuid>& selected = m_workspace.model()->selectedSubjectIDs();
    if (selected.size() != 1)
        return std::nullopt;
    return *selected.cbegin();
}

QList<DayStripBar> DayStripView::bars() const {
    // The current time goes in with every call, so the bars are computed anew each time rather
    // than cached.
    return dayStripBars(m_presentation.segments, contentWidth(), selectedID(),
                        Instant::systemNow());
}

QRectF DayStripView::barRect(const QUuid& id) const {
    // The search runs over freshly built bars, and the match is shifted from bar-row to widget
    // coordinates.
    for (const DayStripBar& bar : bars()) {
        if (bar.id == id)
            return bar.drawn.translated(barOrigin());
    }
    return {};
}

QString DayStripView::barLabel(const QUuid& id) const {
    return review_timeline::dayStripLabel(*m_workspace.model(), id, clockLocale(), clockZone());
}

std::optional<QUuid> DayStripView::barAt(QPointF point) const {
    // The point is shifted the other way, from widget to bar-row coordinates, before the hit test.
    return dayStripBarAt(bars(), point - barOrigin());
}

void DayStripView::setHovered(std::optional<QUuid> id) {
    // An unchanged hover skips the repaint that every mouse move would otherwise cause.
    if (id == m_hoveredID)
        return;
    m_hoveredID = id;
    update();
}

bool DayStripView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (const std::optional<QUuid> id = barAt(help->pos())) {
            // The tooltip region spans the bar's width but only the bar row's 16 pixels from y =
            // 20, so the tip stays while the pointer moves along the bar and goes once it leaves
            // that area.
            QRect region = barRect(*id).toAlignedRect();
            region.setTop(int(barOrigin().y()));
            region.setHeight(int(kRowHeight));
            QToolTip::showText(help->globalPos(), barLabel(*id), this, region);
        } else {
            // Away from every bar, any open tip is closed.
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

void DayStripView::mouseMoveEvent(QMouseEvent* event) {
    setHovered(barAt(event->position()));
    QWidget::mouseMoveEvent(event);
}

void DayStripView::leaveEvent(QEvent* event) {
    setHovered(std::nullopt);
    QWidget::leaveEvent(event);
}

void DayStripView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // A left click on a bar is consumed; any other press, or a click on empty track, goes to
        // the base class.
        if (const std::optional<QUuid> id = barAt(event->position())) {
            m_workspace.selectSubject(*id);
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void DayStripView::paintEvent(QPaintEvent*) {
    // Recording what is drawn lets the selection handler skip a repaint when the announced
    // selection equals it.
    m_paintedSelection = selectedID();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Foreground colors = foregroundFor(isDarkAppearance(palette()));
    const double width = contentWidth();
    // This is the label row's top: 0 for a 36-high strip, while barOrigin puts the bar row at 20.
    const double top = (height() - (2 * kRowHeight + kRowSpacing)) / 2;

    painter.setFont(textStyleFont(TextStyle::micro));
    painter.setPen(colors.secondary);
    const QFontMetricsF metrics(painter.font());
    // Labels: the ends flush with the edges, the hours centred on their place; an hour that would
    // print over another label is left out.
    for (const DayStripLabel& label :
         dayStripLabels(m_presentation.ticks, width, [&metrics](const QString& text) {
             // dayStripLabels measures each text through this callback with the painter's micro
             // font, so placement and drawing use the same metrics.
             return metrics.horizontalAdvance(text);
         }))
        m_labelTexts.draw(painter, QRectF(kInset + label.left, top, label.width, kRowHeight),
                          label.text, Qt::AlignHCenter, Qt::ElideNone);

    // The track, then the bars in order so that later bars lie on top.
    const QPointF origin = barOrigin();
    // The track is centred in the 16-high bar row at y = 20 + (16 − 8) / 2 = 24, 8 high, with
    // radius 4 so its ends are fully round.
    const QRectF track(origin.x(), origin.y() + (kRowHeight - kTrackHeight) / 2, width,
                       kTrackHeight);
    fillRounded(painter, track, kTrackHeight / 2, colors.quaternary);
    for (const DayStripBar& bar : bars()) {
        const QRectF rect = bar.drawn.translated(origin);
        const double radius = bar.isSelected ? 3.0 : 1.0;
        fillRounded(painter, rect, radius, fillFor(bar.tint, colors));
        if (bar.tint == DayStripTint::ignored)
            drawHatch(painter, rect, colors.tertiary);
        // Selection wins over hover. A selected bar gets the accent outline inset 0.75, so the
        // 1.5-wide pen stays inside the bar, and a hovered one gets a 1-wide outline inset 0.5.
        if (bar.isSelected)
            outlineRounded(painter, rect.adjusted(0.75, 0.75, -0.75, -0.75), radius,
                           QPen(colors.tint, 1.5));
        else if (m_hoveredID == bar.id)
            outlineRounded(painter, rect.adjusted(0.5, 0.5, -0.5, -0.5), 2.0,
                           QPen(colors.primary, 1));
    }
}

} // namespace marrowby
