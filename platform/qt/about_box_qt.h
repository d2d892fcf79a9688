#pragma once

#include <QWidget>
#include <map>
#include <string_view>

#include "about/about_box.h"

namespace tavorin {

// The About box on screen: a borderless window drawn from AboutItems(),
// shown and hidden as AboutBox decides. It is made once at start-up and
// only shown and hidden afterwards.
class QtAboutBox : public QWidget {
 public:
  explicit QtAboutBox(AboutBox& logic, QWidget* parent = nullptr);

  // Shows the box centred on the screen and makes it the active window;
  // the caller goes on at once.
  void ShowBox();

  // The widget that stands for `component` of AboutItems(), for tests.
  QWidget* Component(std::string_view component) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FollowLogic();

  AboutBox& logic_;
  std::map<QObject*, std::string_view> components_;
};

}  // namespace tavorin
