#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

#include "platform/qt/main_window_qt.h"

namespace tavorin::testing {

// Runs the window's event loop until its long work (a batch, an Undo, a
// Preview) has ended, as a user waiting for it would; at most ten seconds.
inline void WaitForWork(QtMainWindow& window) {
  QElapsedTimer waited;
  waited.start();
  while (window.Form().Busy()) {
    if (waited.elapsed() > 10000) {
      ADD_FAILURE() << "the work did not end in ten seconds";
      return;
    }
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
}

// Runs `answer` on the first modal window to come up, from inside its own
// loop; looked for every 5 ms, for two seconds.
inline void WhenModalOpens(const std::function<void(QWidget*)>& answer) {
  auto* poll = new QTimer;
  auto polls = std::make_shared<int>(0);
  QObject::connect(poll, &QTimer::timeout, [poll, polls, answer] {
    QWidget* open = QApplication::activeModalWidget();
    if (!open || !open->isVisible()) {
      if (++*polls <= 400) return;
      ADD_FAILURE() << "no modal window came up";
    } else {
      answer(open);
    }
    poll->stop();
    poll->deleteLater();
  });
  poll->start(5);
}

}  // namespace tavorin::testing
