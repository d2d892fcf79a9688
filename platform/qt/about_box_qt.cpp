#include "platform/qt/about_box_qt.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include "platform/qt/accessible_role_qt.h"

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

QPixmap ProgramIcon() {
  QPixmap icon(QStringLiteral(":/about/app_32.png"));
  if (icon.isNull()) icon = QApplication::windowIcon().pixmap(32, 32);
  return icon;
}

QFont BoxFont() {
  // "MS Sans Serif" at 8 points where it exists; Arial's metric twin
  // otherwise, which keeps the notice inside its 176 pixels.
  QFont font;
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Arial"),
                    QStringLiteral("Liberation Sans")});
  font.setPixelSize(11);
  return font;
}

// The box keeps the classic 3-D colours whatever the desktop's theme: its
// white-shadowed title and its bevels only read on a mid-grey face.
QPalette ClassicPalette() {
  const QColor face(0xD4, 0xD0, 0xC8);
  QPalette palette;
  for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Base})
    palette.setColor(role, face);
  palette.setColor(QPalette::Light, Qt::white);
  palette.setColor(QPalette::Dark, QColor(0x80, 0x80, 0x80));
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    palette.setColor(role, Qt::black);
  return palette;
}

QFont TitleFont() {
  QFont font;
  font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
  font.setPixelSize(15);
  font.setBold(true);
  return font;
}

}  // namespace

QtAboutBox::QtAboutBox(AboutBox& logic, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), logic_(logic) {
  InitAboutResources();
  setWindowTitle(QStringLiteral("About"));
  qt::SetAccessibleRole(this, QAccessible::Window);
  setFixedSize(kAboutClientWidth, kAboutClientHeight);
  setFont(BoxFont());
  setPalette(ClassicPalette());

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
        auto* image = new QLabel(owner);
        image->setPixmap(ProgramIcon());
        image->setScaledContents(true);
        image->setAccessibleName(QStringLiteral("Tavorin"));
        widget = image;
        break;
      }
      case AboutItem::Kind::Label: {
        auto* label = new QLabel(Text(item.text), owner);
        if (item.bold) label->setFont(TitleFont());
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, item.white ? Qt::white : Qt::black);
        label->setPalette(colours);
        widget = label;
        break;
      }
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
    if (item.width > 0 && item.height > 0) {
      widget->setGeometry(item.left, item.top, item.width, item.height);
    } else {
      widget->adjustSize();
      widget->move(item.left, item.top);
    }
    widget->installEventFilter(this);
    made[item.component] = widget;
    components_[widget] = item.component;
  }
  hide();
}

QWidget* QtAboutBox::Component(std::string_view component) const {
  for (const auto& [widget, name] : components_)
    if (name == component) return static_cast<QWidget*>(widget);
  return nullptr;
}

void QtAboutBox::ShowBox() {
  logic_.Show();
  if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
    move(screen->geometry().center() - rect().center());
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
