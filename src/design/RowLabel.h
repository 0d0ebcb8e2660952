#pragma once

#include "design/DynamicColor.h"

#include <QWidget>
#include <optional>

class QLabel;

namespace marrowby {

class ElidedText;

// A row's title (one line) over an optional detail of at most `detailLineLimit` lines, cut in
// the middle when it does not fit. An empty detail shows no second line.
class RowLabel : public QWidget {
    Q_OBJECT
public:
    RowLabel(const QString& title, const std::optional<QString>& detail, DynamicColor titleColor,
             DynamicColor detailColor, int detailLineLimit, QWidget* parent = nullptr);

    QString title() const;
    QString detail() const;
    bool showsDetail() const;
    void setTitle(const QString& title);
    void setDetail(const std::optional<QString>& detail);

private:
    QLabel* m_title;
    ElidedText* m_detail;
};

// The trailing value of a row: caption style, one line, never cut.
QLabel* rowTrailing(const QString& text, QWidget* parent = nullptr);
QLabel* rowTrailing(const QString& text, DynamicColor color, QWidget* parent = nullptr);

} // namespace marrowby
