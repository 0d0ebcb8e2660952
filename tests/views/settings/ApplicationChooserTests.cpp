/*
 * Drives the dialog that picks installed applications. It is built from a fixed list of three
 * entries, an icon callback that records which identifiers it is asked for, a window title, a
 * heading sentence, an accept label, the several flag and an optional browse callback. The tests
 * read what the list shows through its model, type in the filter field, select rows and press
 * keys, then read chosenIdentifiers(). That returns identifiers in list order, whatever order the
 * rows were selected in. Every dialog is shown and exposed before use, so focus and painting
 * behave as they would for a user.
 */
#include "design/ApplicationChooser.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace marrowby {
namespace {

// Three installed applications as the list gets them: already in name order.
QList<InstalledApplication> installed() {
    // Each entry is identifier, shown name, file name: the tests get the first back from
    // chosenIdentifiers(), see the second in the list and the third as its tooltip.
    return {{"org.example.Editor", "Example Editor", "org.example.Editor.desktop"},
            {"firefox-esr", "Firefox ESR", "firefox-esr.desktop"},
            {"debian-uxterm", "UXTerm", "debian-uxterm.desktop"}};
}

// Reads column 0 of every row the dialog's list model has, so it shows what the filter leaves.
QStringList shownNames(const ApplicationChooserDialog& dialog) {
    QStringList names;
    const QAbstractItemModel* model = dialog.list()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        names.append(model->index(row, 0).data().toString());
    return names;
}

class ApplicationChooserTest : public ::testing::Test {
protected:
    // Identifiers the icon callback was asked for; the first test grabs the list before checking
    // it.
    QStringList iconsAskedFor;
    // several is passed straight to the dialog: with true, two selected rows are both chosen; with
    // false, the tests pick one row by key.
    std::unique_ptr<ApplicationChooserDialog> make(bool several,
                                                   ApplicationChooserDialog::Browse browse = {}) {
        auto dialog = std::make_unique<ApplicationChooserDialog>(
            installed(),
            [this](const QString& identifier) {
                iconsAskedFor.append(identifier);
                // A null icon is enough; the tests only check which identifiers were asked for.
                return QIcon();
            },
            QStringLiteral("Add Application"),
            QStringLiteral("Choose the applications to keep out of the billable record."),
            QStringLiteral("Add"), several, std::move(browse));
        dialog->show();
        // EXPECT, not ASSERT: gtest's ASSERT macros only work in functions that return void, and
        // this one returns the dialog.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }
};

TEST_F(ApplicationChooserTest, ListsNamesWithTheirIconsAndFileNamesAsDetails) {
    auto dialog = make(true);
    // A few words name the window, where a sentence would be cut; the sentence heads the list.
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Add Application"));
    QStringList texts;
    // Collects every label's text, so the heading sentence can be found without knowing which
    // label holds it.
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(
        QStringLiteral("Choose the applications to keep out of the billable record.")))
        << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(shownNames(*dialog), (QStringList{"Example Editor", "Firefox ESR", "UXTerm"}));
    // Row 2 is the last of the three, shown in the order given.
    const QModelIndex uxterm = dialog->list()->model()->index(2, 0);
    EXPECT_EQ(uxterm.data(Qt::ToolTipRole).toString(), QStringLiteral("debian-uxterm.desktop"));
    EXPECT_EQ(uxterm.data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("UXTerm, debian-uxterm.desktop"));
    dialog->list()->grab(); // drawn: the icons are asked for
    EXPECT_TRUE(iconsAskedFor.contains(QStringLiteral("debian-uxterm")));
    // The filter field has focus when the dialog opens, so typing narrows the list at once.
    EXPECT_TRUE(dialog->filterField()->hasFocus());
}

TEST_F(ApplicationChooserTest, TypingNarrowsTheListAndReturnTakesTheFirstMatch) {
    auto dialog = make(true);
    QTest::keyClicks(dialog->filterField(), QStringLiteral("term"));
    EXPECT_EQ(shownNames(*dialog), QStringList{"UXTerm"});
    // By file name too.
    dialog->filterField()->clear();
    // Neither shown name contains this text, so it matches through the identifier or file name. It
    // matches only if case is ignored, since those have "Ed" where "ed" was typed.
    QTest::keyClicks(dialog->filterField(), QStringLiteral("example.ed"));
    EXPECT_EQ(shownNames(*dialog), QStringList{"Example Editor"});
    EXPECT_TRUE(dialog->acceptButton()->isEnabled());
    QSignalSpy accepted(dialog.get(), &QDialog::accepted);
    // Return in the filter field accepts with the only visible row.
    QTest::keyClick(dialog->filterField(), Qt::Key_Return);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(dialog->chosenIdentifiers(), QStringList{"org.example.Editor"});
}

TEST_F(ApplicationChooserTest, NothingToTakeWhenNothingMatches) {
    auto dialog = make(false);
    QTest::keyClicks(dialog->filterField(), QStringLiteral("zzz"));
    EXPECT_TRUE(shownNames(*dialog).isEmpty());
    // With no row shown there is nothing to take, so Add is off.
    EXPECT_FALSE(dialog->acceptButton()->isEnabled());
    EXPECT_TRUE(dialog->chosenIdentifiers().isEmpty());
}

TEST_F(ApplicationChooserTest, SeveralChosenComeInListOrderAndOtherTakesFilesFromElsewhere) {
    auto dialog = make(true);
    QListView* list = dialog->list();
    list->setFocus();
    // Cleared first, so that only the two rows selected below count.
    list->selectionModel()->clearSelection();
    const QAbstractItemModel* model = list->model();
    list->selectionModel()->select(model->index(2, 0), QItemSelectionModel::Select);
    list->selectionModel()->select(model->index(0, 0), QItemSelectionModel::Select);
    // Row 2 was selected before row 0, yet the identifiers come back in list order.
    EXPECT_EQ(dialog->chosenIdentifiers(), (QStringList{"org.example.Editor", "debian-uxterm"}));

    // The list opens with nothing chosen; Down in the search field walks the list.
    auto single = make(false);
    EXPECT_TRUE(single->chosenIdentifiers().isEmpty());
    EXPECT_FALSE(single->acceptButton()->isEnabled());
    // From nothing chosen, the first Down reaches row 0 and the second reaches row 1, whose
    // identifier is firefox-esr.
    QTest::keyClick(single->filterField(), Qt::Key_Down);
    QTest::keyClick(single->filterField(), Qt::Key_Down);
    EXPECT_EQ(single->chosenIdentifiers(), QStringList{"firefox-esr"});
    EXPECT_TRUE(single->acceptButton()->isEnabled());

    // The browse callback answers with an identifier that is not in the list, standing in for a
    // file chosen elsewhere.
    auto browsing = make(true, [](QWidget*) { return QStringList{"org.example.Portable"}; });
    QPushButton* other = nullptr;
    // Found by its visible text; the last button with that text is kept.
    for (QPushButton* button : browsing->findChildren<QPushButton*>())
        if (button->text() == QString::fromUtf8("Other\u2026"))
            other = button;
    ASSERT_NE(other, nullptr);
    QSignalSpy accepted(browsing.get(), &QDialog::accepted);
    other->click();
    // A browse answer accepts the dialog at once, and its identifiers become the chosen ones.
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(browsing->chosenIdentifiers(), QStringList{"org.example.Portable"});
}

} // namespace
} // namespace marrowby
