#pragma once

#include <QWidget>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace marrowby {

// A settings pane's grouped form of a fixed size: sections, each an optional header over a
// column of rows, one under the other on the window background.
class SettingsForm : public QWidget {
    Q_OBJECT
public:
    SettingsForm(int height, QWidget* parent = nullptr);

    static constexpr int kWidth = 600;

    // A new section; rows go into the layout it gives.
    QVBoxLayout* addSection(const QString& header = QString());
    // A section holding one red line of text, hidden while it has nothing to say.
    QLabel* addProblemSection();
    // Ends the form: what is left of its height stays empty below the last section.
    void finish();

private:
    QVBoxLayout* m_sections;
};

// A red line of text in the caption style that wraps rather than being cut.
QLabel* problemText(QWidget* parent);
// Shows `message` on a problem line, or hides the line (and its section) without one.
void showProblem(QLabel* line, const std::optional<QString>& message);

} // namespace marrowby
