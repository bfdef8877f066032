/*
 * Paints a rounded, filled box and keeps the ink of plain labels on it readable. Every change of
 * fill goes through setFill(), including those followFill() makes when the theme changes, so
 * palette and painting stay in step. The static helpers build the action tile box and the close
 * icon, whose tap ends in closeSheet().
 */
#include "ui/SheetBox.h"

#include <QHBoxLayout>
#include <QPainter>

#include "components/MaterialIcon.h"
#include "components/Tappable.h"
#include "components/TextElement.h"
#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"
#include "core/theme/HexColor.h"
#include "core/theme/ThemeNotifier.h"
#include "ui/NavRoute.h"

SheetBox::SheetBox(QColor fill, CornerRadii radii, QWidget *parent)
    : QWidget(parent), m_radii(radii) {
    setFill(fill);
}

void SheetBox::setFill(const QColor &fill) {
    m_fill = fill;
    // Labels of plain widgets on the box (radio buttons, check boxes) write in ink that
    // reads on it; fields and buttons keep their own grounds and ink.
    if (m_fill.alpha() >= 128) {
        const QColor ink = ThemePalette::inkOn(m_fill);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Active, QPalette::WindowText, ink);
        palette.setColor(QPalette::Inactive, QPalette::WindowText, ink);
        setPalette(palette);
    }
    update();
}

SheetBox *SheetBox::followFill(std::function<QColor()> fill) {
    setFill(fill());
    ThemeNotifier::follow(this, [this, fill = std::move(fill)] { setFill(fill()); });
    return this;
}

SheetBox *SheetBox::actionBox(QWidget *tile, QWidget *parent) {
    auto *box =
        new SheetBox(colorWithOpacity(QStringLiteral("D9D9D9"), 0.2), CornerRadii::all(10), parent);
    box->setObjectName(QStringLiteral("SheetActionBox"));
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(tile);
    return box;
}

void SheetBox::closeSheet(QWidget *sheet) {
    // A sheet that stands on no route is left as it is.
    if (NavRoute *route = NavRoute::of(sheet)) {
        route->close();
    }
}

QWidget *SheetBox::closeIcon(QWidget *sheet) {
    auto *icon =
        new Tappable((new MaterialIcon(QStringLiteral("close"), 24, {}))->followThemeColor([] {
            return appIsDark ? QColor(Qt::white) : QColor(Qt::black);
        }),
                     [sheet] { closeSheet(sheet); }, sheet);
    icon->setObjectName(QStringLiteral("SheetClose"));
    return icon;
}

void SheetBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Only the rounded shape is filled, so whatever is behind the box shows at its corners.
    p.fillPath(roundedBoxPath(QRectF(rect()), m_radii), m_fill);
}
