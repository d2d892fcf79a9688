#pragma once

#include <QAccessible>
#include <QString>

class QWidget;

namespace tavorin::qt {

// Tells assistive technology what a widget drawn here stands for (a
// toolbar, a separator, a panel) where it is no toolkit control of that
// kind, and names it when it has no text of its own.
void SetAccessibleRole(QWidget* widget, QAccessible::Role role, const QString& name = {});

}  // namespace tavorin::qt
