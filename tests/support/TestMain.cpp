#include <QCoreApplication>
#include <QEvent>
#include <QLocale>
#include <gtest/gtest.h>

#ifdef MARROWBY_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

// Every test runs with a Qt application on the main thread (event loops for tasks, fonts
// for drawing), the en_US locale and the Europe/Berlin zone unless a test pins another.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    if (qgetenv("TZ").isEmpty())
        qputenv("TZ", "Europe/Berlin");
    TestApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Work a test cancelled at its end (a wait told to stop, an object deleted later) runs at
    // the next turn of the event loop, as it would in the application; give it that turn
    // before exit, so what it frees is not reported as leaked.
    for (int pass = 0; pass < 10; ++pass) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    return result;
}
