#pragma once

#include <QColor>
#include <QPoint>
#include <QStringList>

class QWidget;

// Looks at what a window really shows.
namespace WidgetProbe {

// Texts of the visible labels with this object name below `root`, in creation order.
QStringList visibleTexts(const QWidget *root, const QString &objectName);

// The visible widget with this object name below `root`, or null.
QWidget *visibleChild(const QWidget *root, const QString &objectName);

// The colour of one pixel of a widget as drawn.
QColor pixel(QWidget *widget, QPoint at);

}  // namespace WidgetProbe
