#pragma once

#include "domain/ReviewSubject.h"

#include <QPlainTextEdit>
#include <optional>

namespace marrowby {

// The description of one subject, edited as a local draft and handed on only when the user
// finishes: Return (Shift+Return adds a line) or leaving the field, and only when the draft
// differs in substance from what the subject stores. A reload never overwrites what the user
// is typing; another subject replaces the draft.
class ReviewDescriptionField : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ReviewDescriptionField(QWidget* parent = nullptr);

    // Shows `subject`: its description becomes the draft when the subject is another one, or
    // when its description changed while the field does not have the focus.
    void showSubject(const ReviewSubject& subject, bool isReadOnly);
    const std::optional<QUuid>& subjectID() const { return m_subjectID; }
    QString draft() const { return toPlainText(); }
    // Commits the draft to the field's own subject when it differs (the inspector calls this
    // before the selection moves on).
    void commit();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The draft, exactly as typed, for the subject it was typed for.
    void committed(QUuid subjectID, QString text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int heightForLines(int lines) const;
    void fitHeight();

    std::optional<QUuid> m_subjectID;
    std::optional<QString> m_stored;
};

} // namespace marrowby
