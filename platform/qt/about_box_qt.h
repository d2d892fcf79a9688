#pragma once

#include <QWidget>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "about/about_box.h"

namespace tavorin {

// The About box on screen: a borderless window drawn from AboutItems(),
// shown and hidden as AboutBox decides. It is made once at start-up and
// only shown and hidden afterwards. It takes the desktop's theme, and its
// layout grows with the desktop's text size as the main window's does.
class QtAboutBox : public QWidget {
 public:
  explicit QtAboutBox(AboutBox& logic, QWidget* parent = nullptr);

  // Shows the box centred on the screen and makes it the active window;
  // the caller goes on at once.
  void ShowBox();

  // The widget that stands for `component` of AboutItems(), for tests.
  QWidget* Component(std::string_view component) const;

  // Lays the box out at `scale` times its design (the screen's logical
  // DPI over 96); showing the box does this for the screen it opens on.
  void ApplyScale(double scale);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FollowLogic();
  void FollowPalette();

  AboutBox& logic_;
  std::map<QObject*, std::string_view> components_;
  std::vector<std::pair<QWidget*, const AboutItem*>> placed_;
  double scale_ = 1.0;
  bool followingPalette_ = false;
};

}  // namespace tavorin
