#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>

#include <cstdlib>

namespace tavorin::testing {

inline QApplication*& TestApplicationPointer() {
  static QApplication* application = nullptr;
  return application;
}

// One application for the whole test program, headless unless a display is
// asked for. It never quits on its own: tests close windows freely.
inline QApplication& TestApplication() {
  QApplication*& application = TestApplicationPointer();
  if (!application) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "qt_window_tests";
    static char* argv[] = {name, nullptr};
    // The headless platform says this at every resize; it tells nothing.
    static QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
          if (message.contains(QLatin1String("does not support propagateSizeHints"))) return;
          previous(type, context, message);
        });
    application = new QApplication(argc, argv);
    application->setQuitOnLastWindowClosed(false);
  }
  return *application;
}

// Ends the application after the last test, while main still runs.
class TestApplicationEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    delete TestApplicationPointer();
    TestApplicationPointer() = nullptr;
  }
};

inline ::testing::Environment* const kTestApplicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new TestApplicationEnvironment);

}  // namespace tavorin::testing
