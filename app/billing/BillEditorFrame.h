#pragma once

#include <QString>

class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// The frame of the purchase and return editors: a bar with the title and a date button over
// a scrolling column of cards; what goes below the scroll (the save bar) is added to root.
struct BillEditorFrame {
    QVBoxLayout *root = nullptr;
    QPushButton *dateButton = nullptr;
    QScrollArea *scroll = nullptr;
    QWidget *content = nullptr;
    QVBoxLayout *column = nullptr;  // the cards, spaced by the given spacing
};

struct BillEditorFrameNames {
    QString title;
    QString dateButton;
    QString header;
    QString content;
    int spacing = 10;
};

// The editor takes the theme's ground and ink, kept through theme changes.
BillEditorFrame makeBillEditorFrame(QWidget *editor, const BillEditorFrameNames &names);

// The indigo of the editors' links and outlined buttons, as it reads on the theme's
// surfaces; style sheets made from it follow the theme (ThemePalette::followStyle).
QString billEditorIndigo();
