/*
 * Paints one icon as a character of the icon font, in a widget fixed to the icon's size. The name
 * is turned into a glyph at each paint, so the widget stores just the name, size and colour.
 */
#include "components/MaterialIcon.h"

#include <QPainter>

#include "core/theme/MaterialIcons.h"
#include "core/theme/ThemeNotifier.h"

MaterialIcon::MaterialIcon(const QString &name, qreal size, const QColor &color, QWidget *parent)
    : QWidget(parent), m_name(name), m_size(size), m_color(color) {
    setFixedSize(sizeHint());
    // Mouse events pass through to the widget underneath, so an icon placed on a button does not
    // swallow its clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

MaterialIcon *MaterialIcon::followThemeColor(std::function<QColor()> color) {
    setColor(color());
    ThemeNotifier::follow(this, [this, color = std::move(color)] { setColor(color()); });
    return this;
}

void MaterialIcon::setColor(const QColor &color) {
    // An equal colour is ignored, which spares a repaint.
    if (m_color != color) {
        m_color = color;
        update();
    }
}

QSize MaterialIcon::sizeHint() const {
    const int side = qMax(0, qRound(m_size));
    return QSize(side, side);
}

void MaterialIcon::paintEvent(QPaintEvent *) {
    const QChar glyph = MaterialIcons::codepoint(m_name);
    // A name the table does not know draws nothing rather than a missing-glyph box.
    if (glyph.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(MaterialIcons::font(m_size));
    painter.setPen(m_color);
    painter.drawText(QRectF(rect()), Qt::AlignCenter, QString(glyph));
}
