// The library headers most of our files include, precompiled once per target (see
// marrowby_precompile in CompilerSettings.cmake). What a target may include depends on what it
// links, so the heavier groups are taken only where their libraries are present.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>

#include <boost/multiprecision/cpp_int.hpp>

#if __has_include(<QCoroTask>)
#include <QCoroTask>
#endif

#ifdef QT_WIDGETS_LIB
#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QWidget>
#endif

#ifdef QT_TESTLIB_LIB
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#endif
