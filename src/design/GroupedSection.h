#pragma once

#include <QWidget>

class QFormLayout;
class QLabel;
class QVBoxLayout;

namespace marrowby {

// One section of a grouped form: a header above a rounded box on the surface colour holding
// labelled rows (a form layout) and, below them, free lines (notes, captions, buttons).
class GroupedSection : public QWidget {
    Q_OBJECT
public:
    // An empty header leaves the section without one.
    explicit GroupedSection(const QString& header = QString(), QWidget* parent = nullptr);

    QLabel* header() const { return m_header; }
    void setHeader(const QString& header);
    QFormLayout* form() const { return m_form; }
    QVBoxLayout* lines() const { return m_lines; }
    // A labelled row; `help` becomes the tooltip of the label and the field.
    void addRow(const QString& label, QWidget* field, const QString& help = QString());
    // Removes every row and line, deleting their widgets.
    void clear();

private:
    QLabel* m_header;
    QWidget* m_box;
    QFormLayout* m_form;
    QVBoxLayout* m_lines;
};

} // namespace marrowby
