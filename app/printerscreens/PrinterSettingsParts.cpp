/*
 * Supplies the shared colours and small styled widgets that the printer pages are drawn from. The
 * colour functions look at the app's accent and dark flag when called, while the widget builders
 * write the resulting colour into a style sheet. A built widget therefore keeps its colour when
 * the theme changes, and its owner has to build it again or restyle it; the plus icon of addBox()
 * is the exception and follows the accent itself. Widgets are created under the given parent,
 * which owns and deletes them.
 */
#include "printerscreens/PrinterSettingsParts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "components/MaterialIcon.h"
#include "core/container/AppGlobals.h"
#include "core/theme/HexColor.h"

namespace printersettings {

QColor primary() {
    return HexColor::hexToColor(appPrimaryColor);
}

QColor screenInk() {
    return appIsDark ? QColor(Qt::white) : kInk;
}

QColor screenMuted() {
    return appIsDark ? QColor(0xA0, 0xA7, 0xAD) : kGrey;
}

QColor cardGround() {
    return appIsDark ? QColor(0x26, 0x32, 0x3A) : QColor(Qt::white);
}

QColor cardBorder() {
    return appIsDark ? QColor(0x3A, 0x47, 0x50) : kBorderGrey;
}

// The size is in pixels, not points. The colour goes into the style sheet by name(), which has the
// form #RRGGBB, so an alpha value would be lost. The border is switched off so that a bordered
// parent's style does not frame the label.
QLabel *text(const QString &value, int pixelSize, const QColor &color, QWidget *parent, bool bold) {
    auto *label = new QLabel(value, parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    label->setStyleSheet(
        QStringLiteral("color: %1; background: transparent; border: none;").arg(color.name()));
    return label;
}

QPushButton *iconButton(const QString &name, const QString &icon, const QColor &color,
                        QWidget *parent) {
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setFixedSize(30, 30);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    // An icon of size 20 in a button of 30 is centred by an offset of (30 - 20) / 2 = 5. It lies
    // over the button, so it lets the mouse through and the button takes the press.
    auto *glyph = new MaterialIcon(icon, 20, color, button);
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    glyph->move(5, 5);
    return button;
}

QPushButton *textButton(const QString &name, const QString &label, const QColor &color,
                        QWidget *parent) {
    auto *button = new QPushButton(label, parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; background: transparent;"
                       " font-weight: 600; padding: 4px 8px; }")
            .arg(color.name()));
    return button;
}

QLabel *badge(const QString &label, QWidget *parent) {
    auto *mark = new QLabel(label, parent);
    mark->setObjectName(QStringLiteral("badge"));
    QFont font = mark->font();
    font.setPixelSize(11);
    font.setBold(true);
    mark->setFont(font);
    mark->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 8px;"
                                       " padding: 2px 8px;")
                            .arg(kGreen.name()));
    return mark;
}

QPushButton *addBox(const QString &name, const QString &label, QWidget *parent) {
    auto *box = new QPushButton(parent);
    box->setObjectName(name);
    box->setCursor(Qt::PointingHandCursor);
    box->setMinimumHeight(52);
    box->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 12px;"
                                      " background: %2; }")
                           .arg(cardBorder().name(), cardGround().name()));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(14, 8, 14, 8);
    auto *plus = new MaterialIcon(QStringLiteral("add"), 22, primary(), box);
    // The function itself is handed over, not its current result, so the icon can ask for the
    // accent again later. The box's border and text keep the colours they were built with.
    plus->followThemeColor(primary);
    plus->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(plus);
    auto *line = text(label, 14, screenInk(), box, true);
    line->setObjectName(QStringLiteral("addBoxText"));
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(line, 1);
    return box;
}

QWidget *divider(QWidget *parent) {
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(
        QStringLiteral("background: %1; border: none;")
            .arg(appIsDark ? QStringLiteral("#3A4750") : QStringLiteral("#EEEEEE")));
    return line;
}

// A plain QWidget paints no background unless auto-fill is on, and auto-fill uses the Window role.
// The palette is copied and changed in that role alone, so the other colours stay.
void paintWhite(QWidget *widget) {
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    widget->setPalette(palette);
}

}  // namespace printersettings
