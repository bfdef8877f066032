#pragma once

class QString;
class QVBoxLayout;
class QWidget;

// Lays out a full-screen profile page: the header with its title over a scrolling column
// with 16 pixels of margin. Returns the column; its parent widget is the content.
QVBoxLayout *profilePageBody(QWidget *page, const QString &title, int spacing);

// Sets style on widget with the theme's ink added, now and on every theme change: a widget
// with a style sheet of its own keeps the ink it was first drawn in.
void profileInkStyle(QWidget *widget, const QString &style);
