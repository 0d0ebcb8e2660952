#pragma once

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace marrowby::test {

// Drives the file dialog a save panel shows, as a user would: the widget dialog of Qt's own
// (tests set Qt::AA_DontUseNativeDialogs), found among the open windows.
class FileDialogDriver {
public:
    // The visible file dialog, waited for up to `timeout` milliseconds; null when none opened.
    static QFileDialog* openDialog(int timeout = 30000) {
        QFileDialog* found = nullptr;
        (void)QTest::qWaitFor(
            [&found] {
                for (QWidget* widget : QApplication::topLevelWidgets())
                    for (auto* dialog : widget->findChildren<QFileDialog*>())
                        if (dialog->isVisible())
                            found = dialog;
                for (QWidget* widget : QApplication::topLevelWidgets())
                    if (auto* dialog = qobject_cast<QFileDialog*>(widget);
                        dialog && dialog->isVisible())
                        found = dialog;
                return found != nullptr;
            },
            timeout);
        return found;
    }

    // The dialog's own button whose label reads `label` once its mnemonic is dropped.
    static QPushButton* button(QFileDialog* dialog, const QString& label) {
        auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        if (!box)
            return nullptr;
        for (QAbstractButton* candidate : box->buttons())
            if (candidate->text().remove(QLatin1Char('&')) == label)
                return qobject_cast<QPushButton*>(candidate);
        return nullptr;
    }

    // Types `path` into the file name field and presses Save.
    static bool save(QFileDialog* dialog, const QString& path) {
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QPushButton* saveButton = button(dialog, QStringLiteral("Save"));
        if (!name || !saveButton)
            return false;
        name->setText(path);
        QTest::mouseClick(saveButton, Qt::LeftButton);
        return true;
    }

    static bool cancel(QFileDialog* dialog) {
        QPushButton* cancelButton = button(dialog, QStringLiteral("Cancel"));
        if (!cancelButton)
            return false;
        QTest::mouseClick(cancelButton, Qt::LeftButton);
        return true;
    }
};

} // namespace marrowby::test
