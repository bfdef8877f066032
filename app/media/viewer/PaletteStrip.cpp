/*
 * Draws the palette as a centred row of swatches and turns a mouse release into a choice. Painting
 * and hit testing both take their positions from swatchCentre, so they agree at any width. A click
 * stores the colour before it runs the callback, while setChosen on its own calls nothing back.
 */
#include "media/viewer/PaletteStrip.h"

#include <QMouseEvent>
#include <QPainter>

#include "media/editor/EditorTypes.h"

namespace {
constexpr int kEnds = 12;
constexpr int kSwatch = 34;  // every slot is as wide as the chosen swatch
}  // namespace

PaletteStrip::PaletteStrip(QColor chosen, QSize margin, std::function<void(QColor)> choose,
                           QWidget *parent)
    : QWidget(parent), m_chosen(std::move(chosen)), m_margin(margin), m_choose(std::move(choose)) {
    setObjectName(QStringLiteral("PaletteStrip"));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(sizeHint().height());
}

QSize PaletteStrip::sizeHint() const {
    // With a margin width of 3 a slot is 34 + 6 = 40, so 10 colours ask for 24 + 400 = 424.
    const int slot = kSwatch + 2 * m_margin.width();
    return {2 * kEnds + int(EditorPalette::colors().size()) * slot,
            kSwatch + 2 * m_margin.height()};
}

void PaletteStrip::setChosen(const QColor &color) {
    m_chosen = color;
    update();
}

QPoint PaletteStrip::swatchCentre(int index) const {
    const int slot = kSwatch + 2 * m_margin.width();
    // A row that needs 424 starts at 62 in a width of 524; in a narrower widget it starts at 12
    // and runs off the right.
    const int left = qMax(kEnds, (width() - sizeHint().width()) / 2 + kEnds);
    return {left + index * slot + slot / 2, height() / 2};
}

void PaletteStrip::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto &colors = EditorPalette::colors();
    for (int i = 0; i < int(colors.size()); ++i) {
        const bool chosen = colors.at(i) == m_chosen;
        const qreal edge = chosen ? 34 : 28;
        const qreal ring = chosen ? 3 : 1.5;
        const QRectF circle(QPointF(swatchCentre(i)) - QPointF(edge / 2, edge / 2),
                            QSizeF(edge, edge));
        p.setPen(QPen(chosen ? EditorPalette::highlight() : QColor(Qt::white), ring));
        p.setBrush(colors.at(i));
        // The pen straddles the outline, so half its width is taken off to keep the ring inside
        // the circle's box.
        p.drawEllipse(circle.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
    }
}

void PaletteStrip::mouseReleaseEvent(QMouseEvent *event) {
    const auto &colors = EditorPalette::colors();
    for (int i = 0; i < int(colors.size()); ++i) {
        // The distance is across plus down, at most 17: a click 10 across and 7 down hits, 10 and
        // 8 misses.
        if ((event->position().toPoint() - swatchCentre(i)).manhattanLength() <= kSwatch / 2) {
            setChosen(colors.at(i));
            if (m_choose) {
                m_choose(colors.at(i));
            }
            return;
        }
    }
}
