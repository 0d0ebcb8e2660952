/*
 * Edits a subject's description as a local draft. `committed` is emitted only when the user
 * presses Return without Shift or focus leaves, and only when `descriptionDiffers` reports that
 * the draft differs from the stored value. `showSubject` decides whether the stored description
 * replaces the draft, and it remembers the subject's ID and stored text for later commits. Every
 * text change refits the height to the wrapped line count, clamped to two to four lines, with a
 * scroll bar beyond that.
 */
#include "review/view/ReviewDescriptionField.h"

#include "review/model/ReviewInspectorSections.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QTextBlock>

namespace marrowby {

namespace {

constexpr int kMinimumLines = 2;
constexpr int kMaximumLines = 4;

} // namespace

ReviewDescriptionField::ReviewDescriptionField(QWidget* parent) : QPlainTextEdit(parent) {
    const QString title = QStringLiteral("Shown on exports");
    setPlaceholderText(title);
    setToolTip(title);
    setAccessibleName(QStringLiteral("Description"));
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(this, &QPlainTextEdit::textChanged, this, &ReviewDescriptionField::fitHeight);
    fitHeight();
}

void ReviewDescriptionField::showSubject(const ReviewSubject& subject, bool isReadOnly) {
    const std::optional<QString> description = subjectDescription(subject);
    const bool otherSubject = m_subjectID != subject.id();
    // While the field has the focus, a reload with new stored text leaves the draft alone.
    // `m_stored` is still updated below, so the next commit compares against the new value.
    if (otherSubject || (description != m_stored && !hasFocus())) {
        const QString text = description.value_or(QString());
        // Comparing first avoids a `setPlainText` that would reset the cursor and fire
        // `textChanged` for identical text.
        if (toPlainText() != text)
            setPlainText(text);
    }
    m_subjectID = subject.id();
    m_stored = description;
    setEnabled(!isReadOnly);
}

void ReviewDescriptionField::commit() {
    // Nothing is committed before a subject was shown. The signal carries the remembered ID, so
    // the text reaches the subject it was typed for.
    if (m_subjectID && descriptionDiffers(toPlainText(), m_stored))
        emit committed(*m_subjectID, toPlainText());
}

void ReviewDescriptionField::keyPressEvent(QKeyEvent* event) {
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Plain Return is consumed here, so it never inserts a newline.
    if (isReturn && !(event->modifiers() & Qt::ShiftModifier)) {
        commit();
        return;
    }
    if (isReturn) {
        insertPlainText(QStringLiteral("\n"));
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ReviewDescriptionField::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    commit();
}

int ReviewDescriptionField::heightForLines(int lines) const {
    const QMargins margins = contentsMargins();
    return lines * fontMetrics().lineSpacing() + 2 * int(document()->documentMargin()) +
           margins.top() + margins.bottom() + 2 * frameWidth();
}

QSize ReviewDescriptionField::sizeHint() const {
    int lines = 0;
    // Each block counts its wrapped lines, and at least one before it is laid out. For example,
    // three blocks, one of them wrapped onto two lines, give 4, which is then clamped to 2..4.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    lines = std::clamp(lines, kMinimumLines, kMaximumLines);
    return {QPlainTextEdit::sizeHint().width(), heightForLines(lines)};
}

QSize ReviewDescriptionField::minimumSizeHint() const {
    return {QPlainTextEdit::minimumSizeHint().width(), heightForLines(kMinimumLines)};
}

void ReviewDescriptionField::fitHeight() {
    setFixedHeight(sizeHint().height());
}

} // namespace marrowby
