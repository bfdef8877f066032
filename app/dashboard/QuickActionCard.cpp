/*
 * Paints two kinds of tappable tile by hand and runs a stored callback when the left button is
 * released over one. Both use the same hit test and keep the callback they were constructed with.
 * Each paint works out its layout afresh from the current size, the theme globals and the text, so
 * no geometry is cached between paints.
 */
#include "dashboard/QuickActionCard.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/container/AppGlobals.h"
#include "core/i18n/TranslateX.h"
#include "core/theme/AppFonts.h"
#include "core/theme/MaterialIcons.h"

namespace {

// Qt delivers the release to the widget where the button went down, even after the pointer has
// left it. The rectangle check therefore lets a user cancel a tap by dragging off the tile.
bool tileTapInside(QWidget *tile, QMouseEvent *event) {
    return event->button() == Qt::LeftButton && tile->rect().contains(event->position().toPoint());
}

}  // namespace

QuickActionCard::QuickActionCard(QChar icon, const QString &label, std::function<void()> onTap,
                                 QWidget *parent)
    : QWidget(parent), m_icon(icon), m_label(label), m_onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("QuickActionCard"));
    setCursor(Qt::PointingHandCursor);
}

void QuickActionCard::mouseReleaseEvent(QMouseEvent *event) {
    // Calling an empty std::function throws, so a tile built without an action must be caught here
    // and simply ignore the tap.
    if (tileTapInside(this, event) && m_onTap) {
        m_onTap();
    }
}

void QuickActionCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The half-pixel inset centres the one-pixel outline on whole pixels, which keeps it sharp and
    // inside the widget instead of cut off at the edge.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.fillPath(card, appIsDark ? QColor(0x1D, 0x26, 0x2C) : QColor(Qt::white));
    painter.setPen(QPen(appIsDark ? QColor(Qt::white) : QColor(0xEB, 0xEB, 0xEB), 1));
    painter.drawPath(card);

    const QColor primary(appPrimaryColor);
    QColor tint = primary;
    tint.setAlphaF(0.12f);
    const QFont labelFont = AppFonts::font(QStringLiteral("Manrope"), 12);
    const QFontMetrics metrics(labelFont);
    // The 1000-pixel height is only room to wrap in: the result is the height the whole label
    // would need at this width.
    const QRect labelBounds = metrics.boundingRect(QRect(4, 0, width() - 8, 1000),
                                                   Qt::AlignHCenter | Qt::TextWordWrap, m_label);
    // Caps the label at two lines. With a line spacing of 16, a three-line label measuring 48 is
    // cut to 32, and drawText clips the rest.
    const int labelHeight = qMin(labelBounds.height(), metrics.lineSpacing() * 2);
    const int boxSize = 32;
    // Centres box, 6-pixel gap and label as one block. In a tile 100 high with a 16-pixel label,
    // top is (100 - 32 - 6 - 16) / 2 = 23.
    const int top = (height() - boxSize - 6 - labelHeight) / 2;
    const QRect box((width() - boxSize) / 2, top, boxSize, boxSize);
    QPainterPath boxPath;
    boxPath.addRoundedRect(QRectF(box), 8, 8);
    painter.fillPath(boxPath, tint);
    painter.setPen(primary);
    painter.setFont(MaterialIcons::font(18));
    painter.drawText(box, Qt::AlignCenter, QString(m_icon));
    painter.setPen(appIsDark ? QColor(Qt::white) : QColor(0x1D, 0x26, 0x2C));
    painter.setFont(labelFont);
    // QRect::bottom() is the last row inside the box, so adding 7 leaves the 6-pixel gap counted
    // in top: 23 gives a bottom of 54 and text from 61.
    painter.drawText(QRect(4, box.bottom() + 7, width() - 8, labelHeight),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_label);
}

NewInvoiceTile::NewInvoiceTile(std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("NewInvoiceTile"));
    setCursor(Qt::PointingHandCursor);
}

void NewInvoiceTile::mouseReleaseEvent(QMouseEvent *event) {
    if (tileTapInside(this, event) && m_onTap) {
        m_onTap();
    }
}

void NewInvoiceTile::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 14, 14);
    painter.fillPath(card, QColor(appPrimaryColor));

    const QString pill = TranslateX::tr(QStringLiteral("fastbilling"));
    const QFont pillFont = AppFonts::font(QStringLiteral("Manrope"), 10, 700);
    painter.setFont(pillFont);
    // The pill grows with its translated text, 8 pixels of padding on each side; a radius of half
    // its height rounds the ends fully.
    const QRect pillRect(12, 10, QFontMetrics(pillFont).horizontalAdvance(pill) + 16, 20);
    QPainterPath pillPath;
    pillPath.addRoundedRect(QRectF(pillRect), 10, 10);
    painter.fillPath(pillPath, QColor(255, 255, 255, 56));
    painter.setPen(Qt::white);
    painter.drawText(pillRect, Qt::AlignCenter, pill);

    const QRect iconBox(width() - 12 - 26, 8, 26, 26);
    QPainterPath iconPath;
    iconPath.addRoundedRect(QRectF(iconBox), 7, 7);
    painter.fillPath(iconPath, QColor(255, 255, 255, 56));
    painter.setFont(MaterialIcons::font(16));
    // The white pen set for the pill stays in force for this glyph and both texts below.
    painter.drawText(iconBox, Qt::AlignCenter,
                     QString(QChar(char16_t(0xe8b0))));  // receipt

    painter.setFont(AppFonts::font(QStringLiteral("Manrope"), 15, 700));
    // Both text rows are placed from the bottom edge, so a taller tile only widens the space
    // between them and the pill.
    painter.drawText(QRect(12, height() - 46, width() - 24, 22), Qt::AlignLeft | Qt::AlignVCenter,
                     TranslateX::tr(QStringLiteral("newinvoice")));
    painter.setFont(AppFonts::font(QStringLiteral("Manrope"), 11));
    painter.drawText(QRect(12, height() - 26, width() - 24, 18), Qt::AlignLeft | Qt::AlignVCenter,
                     TranslateX::tr(QStringLiteral("touchposcounter")));
}
