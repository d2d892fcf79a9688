#include "platform/qt/about_box_qt.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>

#include "platform/qt/accessible_role_qt.h"
#include "platform/qt/layout_scale_qt.h"

// The icon's resource lives in a static library; nothing else would pull
// it into the program.
static void InitAboutResources() { Q_INIT_RESOURCE(about_qt); }

namespace tavorin {

namespace {

using Bevel = AboutItem::Bevel;

// A panel as the Windows program draws one: an outer bevel, then an inner
// one, each a one-pixel frame.
class BevelPanel : public QWidget {
 public:
  BevelPanel(Bevel bevel, QWidget* parent) : QWidget(parent), bevel_(bevel) {
    setAutoFillBackground(true);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QRect frame = rect();
    auto draw = [&](bool raised) {
      const QColor light = palette().color(QPalette::Light);
      const QColor shadow = palette().color(QPalette::Dark);
      const QColor topLeft = raised ? light : shadow;
      const QColor bottomRight = raised ? shadow : light;
      painter.setPen(topLeft);
      painter.drawLine(frame.topLeft(), frame.topRight());
      painter.drawLine(frame.topLeft(), frame.bottomLeft());
      painter.setPen(bottomRight);
      painter.drawLine(frame.bottomLeft(), frame.bottomRight());
      painter.drawLine(frame.topRight(), frame.bottomRight());
      frame.adjust(1, 1, -1, -1);
    };
    switch (bevel_) {
      case Bevel::None: break;
      case Bevel::Lowered: draw(false); break;
      case Bevel::Raised: draw(true); break;
      case Bevel::RaisedInLoweredOut:
        draw(false);
        draw(true);
        break;
      case Bevel::LoweredInRaisedOut:
        draw(true);
        draw(false);
        break;
    }
  }

 private:
  Bevel bevel_;
};

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The program icon drawn from its vector source at whatever size and pixel
// ratio the box has, so it is sharp at any scale.
class VectorImage : public QWidget {
 public:
  VectorImage(const QString& source, QWidget* parent) : QWidget(parent), renderer_(source) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer_.render(&painter, QRectF(rect()));
  }

 private:
  QSvgRenderer renderer_;
};

QFont BoxFont(double scale) {
  // "MS Sans Serif" at 8 points where it exists; Arial's metric twin
  // otherwise, which keeps the notice inside its 176 pixels.
  QFont font;
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Arial"),
                    QStringLiteral("Liberation Sans")});
  font.setPixelSize(qt::Scaled(11, scale));
  return font;
}

QFont TitleFont(double scale) {
  QFont font;
  font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
  font.setPixelSize(qt::Scaled(15, scale));
  font.setBold(true);
  return font;
}

bool IsDark(const QColor& colour) { return colour.lightnessF() < 0.5; }

}  // namespace

QtAboutBox::QtAboutBox(AboutBox& logic, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), logic_(logic) {
  InitAboutResources();
  setWindowTitle(QStringLiteral("About"));
  qt::SetAccessibleRole(this, QAccessible::Window);

  std::map<std::string_view, QWidget*> made;
  for (const AboutItem& item : AboutItems()) {
    QWidget* owner = this;
    if (auto it = made.find(item.parent); it != made.end()) owner = it->second;
    QWidget* widget = nullptr;
    switch (item.kind) {
      case AboutItem::Kind::Panel:
        widget = new BevelPanel(item.bevel, owner);
        qt::SetAccessibleRole(widget, QAccessible::Pane);
        break;
      case AboutItem::Kind::Image: {
        auto* image = new VectorImage(QStringLiteral(":/about/app.svg"), owner);
        qt::SetAccessibleRole(image, QAccessible::Graphic, QStringLiteral("Tavorin"));
        widget = image;
        break;
      }
      case AboutItem::Kind::Label: widget = new QLabel(Text(item.text), owner); break;
      case AboutItem::Kind::AddressBox: {
        auto* box = new QLineEdit(Text(item.text), owner);
        box->setReadOnly(true);
        box->setFrame(false);
        box->setFocusPolicy(Qt::ClickFocus);  // not a tab stop
        box->setCursorPosition(0);
        box->setTextMargins(0, 0, 0, 0);
        // Named for what it holds; the address is its text.
        box->setAccessibleName(item.text.find('@') != std::string_view::npos
                                   ? QStringLiteral("E-mail address")
                                   : QStringLiteral("Web address"));
        widget = box;
        break;
      }
    }
    widget->setObjectName(Text(item.component));
    widget->installEventFilter(this);
    made[item.component] = widget;
    components_[widget] = item.component;
    placed_.push_back({widget, &item});
  }
  ApplyScale(qt::LayoutScale(QGuiApplication::primaryScreen()));
  FollowPalette();
  hide();
}

void QtAboutBox::ApplyScale(double scale) {
  scale_ = scale;
  const auto scaled = [scale](int pixels) { return qt::Scaled(pixels, scale); };
  setFixedSize(scaled(kAboutClientWidth), scaled(kAboutClientHeight));
  setFont(BoxFont(scale));
  for (const auto& [widget, item] : placed_) {
    if (item->bold) widget->setFont(TitleFont(scale));
    if (item->width > 0 && item->height > 0) {
      widget->setGeometry(scaled(item->left), scaled(item->top), scaled(item->width),
                          scaled(item->height));
    } else {
      widget->adjustSize();
      widget->move(scaled(item->left), scaled(item->top));
    }
  }
}

void QtAboutBox::FollowPalette() {
  // The title and version read as text with a shadow: dark text with a
  // light one on a light face, as designed, and light text with a dark one
  // in a dark theme.
  const QPalette& colours = palette();
  const QColor text = colours.color(QPalette::WindowText);
  const QColor shadow =
      IsDark(text) ? colours.color(QPalette::Light) : colours.color(QPalette::Shadow);
  for (const auto& [widget, item] : placed_) {
    QPalette own = colours;
    if (item->kind == AboutItem::Kind::Label) {
      own.setColor(QPalette::WindowText, item->white ? shadow : text);
    } else if (item->kind == AboutItem::Kind::AddressBox) {
      // Flat on the button face, as designed.
      own.setColor(QPalette::Base, colours.color(QPalette::Button));
      own.setColor(QPalette::Text, colours.color(QPalette::ButtonText));
    } else {
      continue;
    }
    if (own != widget->palette()) widget->setPalette(own);
  }
}

QWidget* QtAboutBox::Component(std::string_view component) const {
  for (const auto& [widget, name] : components_)
    if (name == component) return static_cast<QWidget*>(widget);
  return nullptr;
}

void QtAboutBox::ShowBox() {
  logic_.Show();
  if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
    // Drawn at the desktop's text size on the screen it opens on.
    if (const double scale = qt::LayoutScale(screen); scale != scale_) ApplyScale(scale);
    move(screen->geometry().center() - rect().center());
  }
  show();
  raise();
  activateWindow();
}

bool QtAboutBox::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
    if (auto it = components_.find(watched); it != components_.end()) {
      logic_.MouseDownOn(it->second);
      FollowLogic();
      // An address box keeps the press for focus and selection; for every
      // other item the press ends here, so it never reaches the panel below.
      return qobject_cast<QLineEdit*>(watched) == nullptr;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void QtAboutBox::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow()) {
    logic_.FormDeactivate();
    FollowLogic();
  }
  QWidget::changeEvent(event);
  // A change of theme while the program runs.
  if (event->type() == QEvent::PaletteChange && !followingPalette_) {
    followingPalette_ = true;
    FollowPalette();
    followingPalette_ = false;
  }
}

void QtAboutBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    logic_.Dismiss();
    FollowLogic();
    return;
  }
  QWidget::keyPressEvent(event);
}

void QtAboutBox::FollowLogic() { setVisible(logic_.Visible()); }

}  // namespace tavorin
