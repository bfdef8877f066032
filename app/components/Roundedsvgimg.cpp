/*
 * Paints a rounded tile with a single-coloured icon in its middle. The constructor turns the
 * settings into an asset path and colours, and each paint works out the icon's size and tint from
 * them. Mouse events pass through to the widget beneath.
 */
#include "components/Roundedsvgimg.h"

#include <QPainter>

#include "components/BoxShape.h"
#include "components/TintedSvg.h"
#include "core/base/AppPaths.h"
#include "core/container/AppGlobals.h"
#include "core/theme/HexColor.h"

// A missing icon colour stays an empty optional here, so that iconColor() looks up the accent at
// each call.
Roundedsvgimg::Roundedsvgimg(qreal size, const QString &icon, Params params, QWidget *parent)
    : QWidget(parent),
      m_size(size),
      m_path(AppPaths::asset(icon)),
      m_iconSize(params.iconSize),
      m_background(HexColor(params.backgroundColor.isEmpty() ? QStringLiteral("#EAEAFF")
                                                             : params.backgroundColor)),
      m_givenIconColor(params.iconColor.isEmpty()
                           ? std::optional<QColor>()
                           : std::optional<QColor>(HexColor(params.iconColor))) {
    setFixedSize(qMax(0, qRound(size)), qMax(0, qRound(size)));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Roundedsvgimg::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(roundedBoxPath(rect(), CornerRadii::all(m_size)), m_background);
    const QSizeF iconSize = m_iconSize ? QSizeF(*m_iconSize, *m_iconSize) : svgNaturalSize(m_path);
    const QImage icon = tintedSvg(m_path, iconSize, iconColor(), devicePixelRatioF());
    // With no icon to draw, the tile keeps its plain background.
    if (icon.isNull()) {
        return;
    }
    QRectF target(QPointF(), iconSize);
    // Centres on fractional coordinates: a 22 wide icon in a 48 wide tile starts at x = 13.
    target.moveCenter(QRectF(rect()).center());
    painter.drawImage(target, icon);
}

QColor Roundedsvgimg::iconColor() const {
    // Without a colour of its own the icon takes the accent as it paints.
    return m_givenIconColor.value_or(HexColor(appPrimaryColor));
}
