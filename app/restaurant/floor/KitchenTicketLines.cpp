/*
 * Measures and paints a card's lines from the same sums. heightForWidth and paintEvent both start
 * below the 1 px rule and its gap, then step by lineHeight plus spacing, so a change to one must
 * be made in the other or lines get cut off. The constructor sets the font first, as measuring and
 * shaping both read font().
 */
#include "restaurant/floor/KitchenTicketLines.h"

#include <QPainter>

#include <cmath>

#include "components/StaticLabel.h"

namespace {

constexpr int kLineFlags = Qt::AlignLeft | Qt::TextWordWrap;

}  // namespace

KitchenTicketLines::KitchenTicketLines(const QStringList &lines, const Look &look, QWidget *parent)
    : QWidget(parent), m_lines(lines), m_look(look) {
    QFont face = font();
    face.setPixelSize(look.pixelSize);
    setFont(face);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int KitchenTicketLines::lineHeight(const QString &line, int width) const {
    return shapedBox(line, font(), width, kLineFlags).height();
}

int KitchenTicketLines::heightForWidth(int width) const {
    int height = 1 + m_look.gap;
    for (const QString &line : m_lines) {
        height += lineHeight(line, width) + m_look.spacing;
    }
    return height;
}

QSize KitchenTicketLines::sizeHint() const {
    const int width = 240;
    return {width, heightForWidth(width)};
}

QSize KitchenTicketLines::minimumSizeHint() const {
    return {0, heightForWidth(width() > 0 ? width() : 240)};
}

void KitchenTicketLines::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), 1), m_look.rule);
    painter.setPen(m_look.ink);
    int top = 1 + m_look.gap;
    for (const QString &line : m_lines) {
        const int height = lineHeight(line, width());
        const QStaticText &shaped = shapedText(line, font(), width());
        // Centres the text in its line's height, rounded to a whole pixel.
        painter.drawStaticText(
            QPointF(0, std::floor(top + (height - shaped.size().height()) / 2 + 0.5)), shaped);
        top += height + m_look.spacing;
    }
}
