/*
 * Makes the colours, style sheets and ready-made widgets that the picker pages are put together
 * from. The colour functions read the global theme values on each call, so a stored QColor keeps
 * its old value while the function gives the present one; that is why the builders hand functions
 * or lambdas to the theme helpers. A page starts with pageFrame() and puts its search box, labels
 * and stacked pages into the column it gets back.
 */
#include "catalogue/pickers/PickerLook.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"
#include "core/theme/HexColor.h"

namespace pickerlook {

QColor background() {
    return appIsDark ? QColor(0x1D, 0x26, 0x2C) : QColor(Qt::white);
}

QColor line() {
    return appIsDark ? QColor(0x3A, 0x46, 0x4E) : QColor(0xE5, 0xE7, 0xEB);
}

QColor text() {
    return appIsDark ? QColor(0xF1, 0xF3, 0xF5) : QColor(0x11, 0x18, 0x27);
}

QColor grey() {
    return appIsDark ? QColor(0x9C, 0xA8, 0xB3) : QColor(0x6B, 0x72, 0x80);
}

QColor primary() {
    return HexColor(appPrimaryColor);
}

// Gives "#rrggbb", so any alpha is lost: the light line() becomes "#e5e7eb". A translucent colour
// needs name(QColor::HexArgb) instead.
QString css(const QColor &colour) {
    return colour.name(QColor::HexRgb);
}

QLabel *label(const QString &text, int pixelSize, int weight, QColor (*colour)(), QWidget *parent) {
    auto *made = new QLabel(text, parent);
    QFont font = made->font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    made->setFont(font);
    // The lambda keeps the colour function and not its result, so each run asks for the colour of
    // the theme then in force.
    ThemePalette::followStyle(made, [colour] {
        return QStringLiteral("color: %1; background: transparent; border: none;")
            .arg(css(colour()));
    });
    return made;
}

QString checkStyle() {
    return QStringLiteral(
               "QCheckBox { color: %1; font-size: 14px; spacing: 10px; background: "
               "transparent; }"
               "QCheckBox::indicator { width: 16px; height: 16px; border: 2px solid %2; "
               "border-radius: 4px; background: transparent; }"
               "QCheckBox::indicator:checked { background: %3; border-color: %3; }")
        .arg(css(text()), css(grey()), css(primary()));
}

void clearScrollBackground(QWidget *scrollArea, QWidget *content) {
    scrollArea->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // The name selector holds the style to this one widget; a bare rule would pass down to the
    // rows or pills inside it. Any object name the content had before is replaced.
    content->setObjectName(QStringLiteral("PickerScrollContent"));
    content->setStyleSheet(QStringLiteral("#PickerScrollContent { background: transparent; }"));
}

QString primaryButtonStyle() {
    return QStringLiteral(
               "QPushButton { background: %1; color: white; border: none; "
               "border-radius: 10px; font-size: 15px; font-weight: 600; }"
               "QPushButton:disabled { background: %2; }")
        .arg(css(primary()), css(grey()));
}

// The field and the clear button share one frame, so a caller lays out field->parentWidget(), not
// the field itself. It also has to connect the button, which does nothing on its own here, and
// must pass a valid address in clear.
QLineEdit *searchBox(const QString &hint, QWidget **clear, QWidget *parent) {
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("PickerSearchBox"));
    ThemePalette::followStyle(box, [] {
        return QStringLiteral(
                   "#PickerSearchBox { border: 1px solid %1; border-radius: "
                   "10px; background: transparent; }")
            .arg(css(line()));
    });
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 4, 8, 4);
    auto *glass = new MaterialIcon(QStringLiteral("search"), 20, grey(), box);
    glass->followThemeColor(grey);
    row->addWidget(glass);
    auto *field = new QLineEdit(box);
    field->setPlaceholderText(hint);
    field->setFrame(false);
    field->setMinimumHeight(34);
    ThemePalette::followStyle(field, [] {
        return QStringLiteral("background: transparent; color: %1;").arg(css(text()));
    });
    row->addWidget(field, 1);
    auto *button = new QPushButton(box);
    button->setObjectName(QStringLiteral("PickerSearchClear"));
    button->setFixedSize(28, 28);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    auto *cross = new MaterialIcon(QStringLiteral("close"), 18, grey(), button);
    cross->followThemeColor(grey);
    // The icon covers the middle of the button and would otherwise take the clicks meant for it.
    cross->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Centres the icon: (28 - 18) / 2 = 5 on both sides.
    cross->move(5, 5);
    button->hide();
    row->addWidget(button);
    *clear = button;
    return field;
}

// The returned column is the layout of the body, so callers reach the body through
// rows->parentWidget() and use it as the parent of what they add. The margins are on the body
// alone, which lets the bar run from edge to edge.
QVBoxLayout *pageFrame(QWidget *page, const QString &title, int spacing) {
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new CustomAppBar(new CustomBackButton(), {.title = title}, page));
    auto *body = new QWidget(page);
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(16, 12, 16, 12);
    rows->setSpacing(spacing);
    column->addWidget(body, 1);
    return rows;
}

QWidget *spinnerPage(QWidget *parent) {
    auto *spinner = new QWidget(parent);
    auto *column = new QVBoxLayout(spinner);
    column->addWidget(new Loading(44), 0, Qt::AlignHCenter | Qt::AlignTop);
    column->addStretch(1);
    return spinner;
}

QScrollArea *scrollPage(QWidget *content, QWidget *parent) {
    auto *scroll = new QScrollArea(parent);
    // The content is kept as wide as the viewport, so rows stretch and pills wrap to it and no
    // sideways scroll bar is needed.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The area takes ownership of content here and moves it under its viewport, so callers can
    // create it without a parent.
    scroll->setWidget(content);
    clearScrollBackground(scroll, content);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

}  // namespace pickerlook
