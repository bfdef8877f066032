/*
 * Builds a row of round stroke-width buttons over a colour palette and reports choices through the
 * callbacks passed in. The bar keeps no current width or colour for the buttons: both are handed
 * to them at construction and they have no setters, so showing a new choice there takes a new
 * toolbar.
 */
#include "media/viewer/DrawToolbar.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "media/editor/EditorTypes.h"
#include "media/viewer/PaletteStrip.h"

namespace {

class WidthButton final : public QWidget {
public:
    WidthButton(qreal width, bool current, QColor color, std::function<void()> choose,
                QWidget *parent)
        : QWidget(parent),
          m_width(width),
          m_current(current),
          m_color(std::move(color)),
          m_choose(std::move(choose)) {
        setFixedSize(38, 38);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(m_current ? EditorPalette::highlight() : QColor(255, 255, 255, 77), 2));
        p.setBrush(Qt::NoBrush);
        // The pen is 2 wide and drawn centred on the outline, so an inset of 1 keeps the ring
        // inside the widget.
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        // The dot is 4 larger than the stroke: a width of 7 shows a dot 11 across.
        const qreal dot = m_width + 4;
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawEllipse(QRectF(width() / 2.0 - dot / 2, height() / 2.0 - dot / 2, dot, dot));
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        // A release outside the button cancels the click.
        if (rect().contains(event->position().toPoint()) && m_choose) {
            // choose() may delete this button and m_choose with it, so the local copy keeps the
            // callable alive until it returns.
            const auto choose = m_choose;  // the toolbar is made anew
            choose();
        }
    }

private:
    qreal m_width;
    bool m_current;
    QColor m_color;
    std::function<void()> m_choose;
};

}  // namespace

DrawToolbar::DrawToolbar(int widthPosition, QColor color, std::function<void(int)> chooseWidth,
                         std::function<void(QColor)> chooseColor, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("PictureViewDrawToolbar"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 10, 0, 18);
    column->setSpacing(10);
    auto *widths = new QHBoxLayout();
    widths->setSpacing(20);
    widths->addStretch(1);
    for (int i = 0; i < int(EditorPalette::strokeWidths.size()); ++i) {
        auto *button = new WidthButton(
            EditorPalette::strokeWidths.at(i), i == widthPosition, color,
            [chooseWidth, i] { chooseWidth(i); }, this);
        // widthButton() finds the button by this name, so both must build it the same way.
        button->setObjectName(QStringLiteral("StrokeWidth_%1").arg(i));
        widths->addWidget(button);
    }
    widths->addStretch(1);
    column->addLayout(widths);
    m_palette = new PaletteStrip(color, QSize(6, 3), std::move(chooseColor), this);
    column->addWidget(m_palette);
}

QWidget *DrawToolbar::widthButton(int position) const {
    return findChild<QWidget *>(QStringLiteral("StrokeWidth_%1").arg(position));
}

void DrawToolbar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 89));
}
