/*
 * Fills a RecoveryContent with the local-data problem screen: two informational settings rows, a
 * retry row that works as a button, and captions for a retry message, the owner's message and a
 * fixed reassurance. Clicking the retry row emits retryRequested. The owner disables the row with
 * setRetrying while a retry runs, and reports back through setRetryMessage and setMessage. The
 * retry-message caption stays hidden until it has text.
 */
#include "design/LocalDataProblemView.h"

#include "design/Labels.h"
#include "design/Palette.h"
#include "design/RowLabel.h"
#include "design/SettingsRow.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace marrowby {

namespace {

// The retry row is itself the button: a settings row that clicks.
class RowButton : public QAbstractButton {
public:
    // The row is placed in the button's layout and ignores mouse events, so every click lands on
    // the button. Strong focus lets the row be reached with Tab as well as by a click.
    explicit RowButton(SettingsRow* row, QWidget* parent = nullptr) : QAbstractButton(parent) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(row);
        row->setAttribute(Qt::WA_TransparentForMouseEvents);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    // The button draws nothing of its own; the wrapped row paints what is seen.
    void paintEvent(QPaintEvent*) override {}
    void changeEvent(QEvent* event) override {
        // The row's texts follow the button's enabled state.
        if (event->type() == QEvent::EnabledChange)
            for (QWidget* child : findChildren<QWidget*>())
                child->setEnabled(isEnabled());
        QAbstractButton::changeEvent(event);
    }
};

// Captions use the secondary colour, wrap, and can be selected with the mouse so their text can be
// copied.
QLabel* caption(QWidget* parent) {
    QLabel* label = styledLabel(QString(), TextStyle::caption, Palette::secondaryText, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

LocalDataProblemView::LocalDataProblemView(const QString& message, QWidget* parent)
    : RecoveryContent(
          QStringLiteral("Some local data could not be read"),
          QStringLiteral("The affected history could not be verified. No repair has been applied."),
          parent) {
    addRow(new SettingsRow(QStringLiteral("Affected scope"),
                           QStringLiteral("A local record could not be loaded."),
                           rowTrailing(QStringLiteral("Attention required"))));
    addRow(new SettingsRow(QStringLiteral("Existing data"),
                           QStringLiteral("Affected records are currently unavailable."),
                           rowTrailing(QStringLiteral("Unverified"))));
    auto* retryRow = new SettingsRow(
        QStringLiteral("Next step"),
        QStringLiteral(
            "Retry reading the data. Preserve the original data if the issue continues."),
        rowTrailing(QStringLiteral("Retry")));
    // The button takes the row into its own layout; the button, not the row, is what goes onto the
    // screen.
    m_retry = new RowButton(retryRow, this);
    // The row's labels sit inside the button, so the button gets a name that joins the row's title
    // and its action.
    m_retry->setAccessibleName(QStringLiteral("Next step, retry reading the data"));
    addRow(m_retry);
    connect(m_retry, &QAbstractButton::clicked, this, [this] {
        if (m_retry->isEnabled())
            emit retryRequested();
    });

    m_retryMessage = caption(this);
    // Hidden until setRetryMessage gives it text; it is added before the message caption, so it
    // shows above it.
    m_retryMessage->setVisible(false);
    addRow(m_retryMessage);
    m_message = caption(this);
    addRow(m_message);
    QLabel* nothingLost = caption(this);
    nothingLost->setText(QStringLiteral("Nothing has been deleted or reset."));
    addRow(nothingLost);
    // Goes through setMessage, so the constructor and later updates set the caption the same way.
    setMessage(message);
}

QString LocalDataProblemView::message() const {
    return m_message->text();
}
void LocalDataProblemView::setMessage(const QString& message) {
    m_message->setText(message);
}
void LocalDataProblemView::setRetrying(bool retrying) {
    // Disabling the button blocks clicks and, through RowButton::changeEvent, disables the row's
    // texts as well.
    m_retry->setEnabled(!retrying);
}
QString LocalDataProblemView::retryMessage() const {
    return m_retryMessage->text();
}

void LocalDataProblemView::setRetryMessage(const QString& text) {
    m_retryMessage->setText(text);
    // Empty text hides the caption, so it leaves no gap between the retry row and the message.
    m_retryMessage->setVisible(!text.isEmpty());
}

} // namespace marrowby
