/*
 * Keeps the role as a dynamic property on the widget, where a factory installed once, on the first
 * call, finds it when Qt asks for the widget's accessible interface.
 */
#include "platform/qt/accessible_role_qt.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace tavorin::qt {

namespace {

constexpr char kRoleProperty[] = "tavorinAccessibleRole";

QAccessibleInterface* AccessibleByRole(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget == nullptr) return nullptr;
  const QVariant role = widget->property(kRoleProperty);
  // Null means "not mine": a widget without the property is left to Qt's other factories.
  if (!role.isValid()) return nullptr;
  return new QAccessibleWidget(widget, static_cast<QAccessible::Role>(role.toInt()));
}

}  // namespace

void SetAccessibleRole(QWidget* widget, QAccessible::Role role, const QString& name) {
  static const bool installed = (QAccessible::installFactory(AccessibleByRole), true);
  (void)installed;
  widget->setProperty(kRoleProperty, static_cast<int>(role));
  if (!name.isEmpty()) widget->setAccessibleName(name);
}

}  // namespace tavorin::qt
