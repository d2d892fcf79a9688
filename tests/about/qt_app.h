#pragma once

#include <QApplication>

namespace tavorin::testing {

// The application that qt_test_main.cpp makes for the whole test run.
inline QApplication& TestApp() { return *qApp; }

}  // namespace tavorin::testing
