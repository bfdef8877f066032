#pragma once

#include <QString>

class QWidget;

// Small screen utilities. Other headers add to this namespace (the sheets).
namespace Util {

// Replaces the snack bar on screen with a plain one holding the text. Does nothing
// when the context has left its window.
void showSnackBar(QWidget *context, const QString &text);

// Whether the system reserves the window's left or right edge for gestures; desktop
// windows have no such edges.
bool isGestureNavigationEnabled(QWidget *context);

// The brand word, one label a letter, "TANDIRO" and an orange ".". `color` is a hex
// text; empty gives the brand blue.
QWidget *buildBrandRow(const QString &color = {}, QWidget *parent = nullptr);

}  // namespace Util
