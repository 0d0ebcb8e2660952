#include "app/AppEnvironment.h"
#include "app/AppNavigation.h"
#include "capture/CaptureCoordinator.h"
#include "design/WindowToolbar.h"
#include "engines/ReviewTestData.h"
#include "onboarding/view/OnboardingWindow.h"
#include "review/model/ReviewModel.h"
#include "review/model/ReviewSheet.h"
#include "review/model/ReviewToolbarItems.h"
#include "review/model/ReviewWorkspace.h"
#include "review/view/ReviewManualWorkSheet.h"
#include "settings/view/SettingsWindow.h"
#include "shell/view/MainWindow.h"
#include "shell/view/Screens.h"
#include "store/ActivitySegmentRepository.h"
#include "store/PersistentReviewStore.h"
#include "support/AwaitTask.h"
#include "support/FakeEnvironmentServices.h"
#include "support/FixedTimeSource.h"
#include "support/Settle.h"
#include "support/TestCalendars.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListView>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>

namespace marrowby {
namespace {

using namespace reviewtest;
using namespace Qt::Literals::StringLiterals;
using test::awaitTask;

// What a screen reader user can act on or move between, and any image it is shown: it has to
// be named to be found and understood (a decorative image is hidden instead).
bool needsName(QAccessibleInterface* element) {
    switch (element->role()) {
    case QAccessible::Graphic:
    case QAccessible::Splitter:
    case QAccessible::Grip:
    case QAccessible::MenuBar:
    case QAccessible::ToolBar:
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::List:
    case QAccessible::ListItem:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::TreeItem:
    case QAccessible::PageTab:
    case QAccessible::Link:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
        return true;
    default:
        return element->state().focusable;
    }
}

QString describe(QAccessibleInterface* element) {
    const QObject* object = element->object();
    return u"%1 \"%2\"%3"_s.arg(
        qAccessibleRoleString(element->role()), element->text(QAccessible::Name),
        object ? u" (%1)"_s.arg(QLatin1String(object->metaObject()->className())) : QString());
}

// The label a widget is known by: its accessible name, else the text of the label that has it
// as buddy.
QString labelOf(const QObject* object) {
    const auto* widget = qobject_cast<const QWidget*>(object);
    if (!widget)
        return {};
    if (!widget->accessibleName().isEmpty())
        return widget->accessibleName();
    for (const QLabel* label : widget->window()->findChildren<QLabel*>()) {
        if (label->buddy() == widget)
            return label->text();
    }
    return {};
}

// A combo box named by the value it shows ("Off", "EUR — Euro") tells a screen reader user
// what is chosen but never what the choice is about.
bool isNamedOnlyByItsValue(QAccessibleInterface* element) {
    if (element->role() != QAccessible::ComboBox)
        return false;
    const QString name = element->text(QAccessible::Name);
    return name == element->text(QAccessible::Value) && name != labelOf(element->object());
}

// Walks the accessible tree under `element` as an assistive technology would, skipping what is
// not shown, and lists every element that needs a name and has none (or a combo box named only
// by its value) with the path to it.
void walk(QAccessibleInterface* element, const QString& path, QStringList& unnamed,
          QList<QAccessibleInterface*>& seen, int depth = 0) {
    if (!element || !element->isValid() || depth > 80 || seen.contains(element))
        return;
    seen.append(element);
    if (element->state().invisible)
        return;
    const QString here = path.isEmpty() ? describe(element) : path + u" › "_s + describe(element);
    if (needsName(element) && element->text(QAccessible::Name).trimmed().isEmpty())
        unnamed << here;
    else if (isNamedOnlyByItsValue(element))
        unnamed << here + u" named only by its value"_s;
    for (int index = 0; index < element->childCount(); ++index)
        walk(element->child(index), here, unnamed, seen, depth + 1);
}

// One line per unnamed element; empty when every control is named.
std::string unnamedControls(QWidget* root) {
    QStringList unnamed;
    QList<QAccessibleInterface*> seen;
    walk(QAccessible::queryAccessibleInterface(root), QString(), unnamed, seen);
    return unnamed.join(u'\n').toStdString();
}

// Every accessible element under `root` with the given description, by name.
QStringList namesDescribedAs(QWidget* root, const QString& description) {
    QStringList names;
    QList<QAccessibleInterface*> pending{QAccessible::queryAccessibleInterface(root)};
    while (!pending.isEmpty()) {
        QAccessibleInterface* element = pending.takeFirst();
        if (!element || !element->isValid() || element->state().invisible)
            continue;
        if (element->text(QAccessible::Description) == description)
            names << element->text(QAccessible::Name);
        for (int index = 0; index < element->childCount(); ++index)
            pending << element->child(index);
    }
    return names;
}

// Whether `widget`, holding the keyboard focus, looks different from the same widget without
// it: a Tab stop that draws nothing leaves the user with no idea where the focus went. The
// widget's surroundings count too (a focus frame is drawn around a widget, not in it). The
// focus is given back afterwards.
bool drawsItsFocus(QWidget* widget) {
    QWidget* window = widget->window();
    const QRect area = QRect(widget->mapTo(window, QPoint()), widget->size())
                           .adjusted(-3, -3, 3, 3)
                           .intersected(window->rect());
    const QImage focused = window->grab(area).toImage();
    widget->clearFocus();
    const QImage unfocused = window->grab(area).toImage();
    widget->setFocus(Qt::TabFocusReason);
    return focused != unfocused;
}

// The widgets that hold the focus as Tab is pressed from `start`, until the focus comes back to
// one it has held (a trap ends the walk early, on a widget other than `start`). Every widget
// reached that draws no focus is added to `drawingNoFocus`.
QList<QWidget*> tabWalk(QWidget* start, QStringList* drawingNoFocus = nullptr) {
    start->setFocus(Qt::TabFocusReason);
    QList<QWidget*> held{QApplication::focusWidget()};
    for (int step = 0; step < 300; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        held.append(now);
        // Every stop is looked at once, reached by Tab: the first when the walk comes round.
        const bool firstVisit = held.indexOf(now) == held.size() - 1 || now == held.first();
        if (drawingNoFocus && now && firstVisit && !drawsItsFocus(now))
            *drawingNoFocus << describe(QAccessible::queryAccessibleInterface(now));
        if (!now || held.indexOf(now) < held.size() - 1)
            break;
    }
    return held;
}

QString names(const QList<QWidget*>& widgets) {
    QStringList texts;
    for (QWidget* widget : widgets)
        texts << (widget ? QLatin1String(widget->metaObject()->className()) + u":"_s +
                               widget->accessibleName()
                         : u"none"_s);
    return texts.join(u", "_s);
}

QDialog* shownSheet() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// The whole main window with its four screens, over a seeded in-memory store, on the test day.
class KeyboardAndAccessibilityTest : public ::testing::Test {
protected:
    std::shared_ptr<test::FakeCaptureClock> clock = std::make_shared<test::FakeCaptureClock>(
        test::instantAt("2026-03-10T18:00:00", "Europe/Berlin"));
    test::FakeEnvironmentServices fakes{clock};
    AppEnvironment environment{{true, true, QLocale(QLocale::English, QLocale::UnitedStates)},
                               fakes.services()};
    AppNavigation navigation;
    ReviewModel model{calendar(), std::make_shared<test::FixedTimeSource>(at(8 * 3600))};
    ReviewWorkspace workspace{&model};
    std::unique_ptr<ScreenContext> context;
    std::unique_ptr<MainWindow> window;
    Catalog catalog;

    void SetUp() override {
        pump();
        auto* store = environment.store().reviewStore().get();
        for (const Client& client : catalog.clients)
            awaitTask(store->saveClient(client));
        for (const Project& project : catalog.projects)
            awaitTask(store->saveProject(project));
        awaitTask(store->saveAttributionRule(
            rule(id(0xF1), 0, appMatch(u"org.example.Browser"_s), catalog.c1, catalog.p1)));
        awaitTask(environment.store().repository()->saveSegments(
            {work(id(1), u"org.example.Editor"_s, 0, 1200, u"notes.txt"_s),
             work(id(2), u"org.example.Browser"_s, 1200, 2400), idle(id(3), 2400, 3000)}));
        context = std::make_unique<ScreenContext>(
            ScreenContext{environment, navigation, workspace, [] {}, nullptr, nullptr});
        window = std::make_unique<MainWindow>(navigation);
        installScreens(*window, *context);
        window->resize(1200, 760);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        pump();
    }
    void TearDown() override {
        window.reset();
        awaitTask(environment.capture().coordinator()->shutdown());
        QCoreApplication::processEvents();
    }
    static void pump() {
        ASSERT_TRUE(test::settle(std::chrono::milliseconds(100))) << "the window settles";
    }
    // The screen's main list, focused, with its first row chosen from the keyboard.
    void chooseFirstRow() {
        QAbstractItemView* largest = nullptr;
        for (QAbstractItemView* view :
             window->currentScreen()->findChildren<QAbstractItemView*>()) {
            if (view->isVisible() && view->model() && view->model()->rowCount() > 0 &&
                (!largest || view->width() * view->height() > largest->width() * largest->height()))
                largest = view;
        }
        if (!largest)
            return;
        largest->setFocus(Qt::TabFocusReason);
        QTest::keyClick(largest, Qt::Key_Down);
        pump();
    }
};

TEST_F(KeyboardAndAccessibilityTest, EveryControlOfEveryScreenHasAName) {
    for (SidebarDestination destination :
         {SidebarDestination::review, SidebarDestination::records, SidebarDestination::clients,
          SidebarDestination::rules}) {
        navigation.navigate(destination);
        pump();
        SCOPED_TRACE(window->currentScreen()->property("destination").toString().toStdString());
        EXPECT_EQ(unnamedControls(window.get()), "");
        chooseFirstRow(); // and again with the inspector showing what was chosen
        EXPECT_EQ(unnamedControls(window.get()), "");
    }
}

TEST_F(KeyboardAndAccessibilityTest, TheReviewInspectorsValuesAreReadWithTheirLabels) {
    navigation.navigate(SidebarDestination::review);
    pump();
    workspace.selectSubject(model.subjects().first().id());
    pump();
    for (const QString& label : {u"Start"_s, u"End"_s, u"Duration"_s, u"Application"_s}) {
        SCOPED_TRACE(label.toStdString());
        const QStringList values = namesDescribedAs(window.get(), label);
        ASSERT_EQ(values.size(), 1);
        EXPECT_FALSE(values.first().isEmpty());
    }
}

TEST_F(KeyboardAndAccessibilityTest, SheetsSetupAndSettingsNameEveryControl) {
    navigation.navigate(SidebarDestination::review);
    pump();
    const QUuid first = model.subjects().first().id();
    const std::pair<const char*, ReviewSheet> sheets[] = {
        {"missing work", ReviewSheet::addMissingWork(ManualWorkDraft{})},
        {"split", ReviewSheet::split(first)},
        {"export", ReviewSheet::exportDay(model.selectedDay())},
    };
    for (const auto& [name, shown] : sheets) {
        SCOPED_TRACE(name);
        if (shown.kind() == ReviewSheet::Kind::addMissingWork)
            runReviewToolbarCommand(workspace, ReviewToolbarCommand::addMissingWork);
        else
            workspace.setSheet(shown);
        pump();
        QDialog* sheet = shownSheet();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(unnamedControls(sheet), "");
        workspace.setSheet(std::nullopt);
        pump();
    }

    OnboardingWindow setup(environment, navigation, nullptr, [] {});
    setup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&setup));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&setup)->role(), QAccessible::Window);
    EXPECT_EQ(unnamedControls(&setup), "");
    setup.close();

    SettingsWindow settings(environment, {});
    settings.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&settings);
    EXPECT_EQ(root->role(), QAccessible::Window);
    EXPECT_EQ(root->text(QAccessible::Name), u"Settings"_s);
    for (int tab = 0; tab < settings.tabs()->count(); ++tab) {
        settings.tabs()->setCurrentIndex(tab);
        pump();
        SCOPED_TRACE(settings.tabs()->tabText(tab).toStdString());
        EXPECT_EQ(unnamedControls(&settings), "");
    }
}

TEST_F(KeyboardAndAccessibilityTest, TabWalksEachScreenFromItsToolbarOnAndLeavesEveryList) {
    for (SidebarDestination destination :
         {SidebarDestination::review, SidebarDestination::records, SidebarDestination::clients,
          SidebarDestination::rules}) {
        navigation.navigate(destination);
        pump();
        chooseFirstRow();
        QWidget* screen = window->currentScreen();
        SCOPED_TRACE(screen->property("destination").toString().toStdString());
        QStringList drawingNoFocus;
        const QList<QWidget*> held = tabWalk(window->sidebar(), &drawingNoFocus);
        // Round the whole window and back to the sidebar: no list keeps Tab to itself.
        EXPECT_EQ(held.last(), window->sidebar()) << names(held).toStdString();
        // Every stop on the way shows that it has the focus.
        EXPECT_EQ(drawingNoFocus.join(u", "_s).toStdString(), "");
        const auto* toolbar = screen->findChild<WindowToolbar*>();
        ASSERT_TRUE(toolbar);
        qsizetype lastInToolbar = -1;
        qsizetype firstAfterToolbar = held.size();
        int previousX = -1;
        for (qsizetype at = 0; at < held.size(); ++at) {
            QWidget* widget = held[at];
            if (!widget || !screen->isAncestorOf(widget))
                continue;
            if (toolbar->isAncestorOf(widget)) {
                lastInToolbar = at;
                const int x = widget->mapTo(toolbar, QPoint()).x();
                EXPECT_GT(x, previousX) << names(held).toStdString(); // left to right
                previousX = x;
            } else {
                firstAfterToolbar = std::min(firstAfterToolbar, at);
            }
        }
        EXPECT_GE(lastInToolbar, 0);
        EXPECT_LT(lastInToolbar, firstAfterToolbar) << names(held).toStdString();
    }
}

TEST_F(KeyboardAndAccessibilityTest, EveryTabStopOfEverySheetShowsTheFocus) {
    navigation.navigate(SidebarDestination::review);
    pump();
    const QUuid first = model.subjects().first().id();
    const std::pair<const char*, ReviewSheet> sheets[] = {
        {"missing work", ReviewSheet::addMissingWork(model.missingWorkDraft())},
        {"split", ReviewSheet::split(first)},
        {"rule preview", ReviewSheet::rulePreview(id(0xF2), appMatch(u"org.example.Browser"_s))},
        {"export", ReviewSheet::exportDay(model.selectedDay())},
    };
    for (const auto& [name, shown] : sheets) {
        SCOPED_TRACE(name);
        workspace.selectSubject(first);
        workspace.setSheet(shown);
        pump();
        QDialog* sheet = shownSheet();
        ASSERT_TRUE(sheet);
        QWidget* start = sheet->nextInFocusChain();
        while (start != sheet &&
               !(start->focusPolicy() & Qt::TabFocus && start->isVisible() && start->isEnabled()))
            start = start->nextInFocusChain();
        QStringList drawingNoFocus;
        const QList<QWidget*> held = tabWalk(start, &drawingNoFocus);
        EXPECT_EQ(held.last(), start) << names(held).toStdString();
        EXPECT_EQ(drawingNoFocus.join(u", "_s).toStdString(), "");
        workspace.setSheet(std::nullopt);
        pump();
    }
}

TEST_F(KeyboardAndAccessibilityTest, TabLeavesTheMissingWorkTimeFieldsAsTyped) {
    navigation.navigate(SidebarDestination::review);
    pump();
    runReviewToolbarCommand(workspace, ReviewToolbarCommand::addMissingWork);
    pump();
    auto* sheet = qobject_cast<ReviewManualWorkSheet*>(shownSheet());
    ASSERT_TRUE(sheet);
    QTimeEdit* start = sheet->startPicker();
    start->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(start, u"11"_s); // the hour, selected as the field takes the focus
    const QTime typed = start->time();
    EXPECT_EQ(typed.hour() % 12, 11);
    QTest::keyClick(start, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), sheet->endPicker());
    QTest::keyClick(sheet->endPicker(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), start);
    EXPECT_EQ(start->time(), typed);
    workspace.setSheet(std::nullopt);
    pump();
}

} // namespace
} // namespace marrowby
