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
    return RUN_ALL_TESTS();
}
