/*
 * Makes the dashed divider in two forms: a widget with margins around a DashedLine, and a function
 * that paints straight into a list row. Both pick their colour through dividerColour() and draw
 * with the same painter and line height.
 */
#include "ui/DotedDivider.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QtMath>

#include "core/container/AppGlobals.h"

DashedLine::DashedLine(const QString &color, QWidget *parent) : QWidget(parent), m_painter(color) {
    setObjectName(QStringLiteral("dashedLine"));
    // Widget heights are whole pixels, so 1.5 becomes 2, and paintEvent() shifts the line down by
    // 0.25 to centre it.
    setFixedHeight(qCeil(kLineHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

void DashedLine::setColor(const QString &color) {
    DashedLineHorizontalPainter next(color);
    // Compared before m_painter is replaced, since afterwards the old colour is lost.
    const bool repaint = next.shouldRepaint(m_painter);
    m_painter = next;
    if (repaint) {
        update();
    }
}

void DashedLine::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // The area is 1.5 high in the middle of the widget's whole pixels.
    painter.translate(0, (height() - kLineHeight) / 2);
    m_painter.paint(painter, QSizeF(width(), kLineHeight));
}

namespace {

QString dividerColour(const QString &color) {
    return !color.isEmpty() ? color
                            : (appIsDark ? QStringLiteral("#676767") : QStringLiteral("#BDBDBD"));
}

}  // namespace

QWidget *dotedDivider(QWidget *context, const QString &color, std::optional<qreal> leftPadding,
                      std::optional<qreal> right) {
    // An empty colour is resolved once, here, so a later change of palette does not reach this
    // widget.
    const QString colour = dividerColour(color);
    auto *divider = new QWidget(context);
    divider->setObjectName(QStringLiteral("dotedDivider"));
    divider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(divider);
    layout->setContentsMargins(qRound(leftPadding.value_or(70)), 0, qRound(right.value_or(0)), 0);
    layout->setSpacing(0);
    layout->addWidget(new DashedLine(colour, divider));
    return divider;
}

void paintDotedDivider(QPainter &painter, const QRect &row, const QString &color, qreal leftPadding,
                       qreal right) {
    painter.save();
    painter.translate(row.left() + leftPadding, row.top());
    // A row 400 wide with the default insets leaves a line of 330, starting 70 from its left.
    DashedLineHorizontalPainter(dividerColour(color))
        .paint(painter, QSizeF(row.width() - leftPadding - right, DashedLine::kLineHeight));
    painter.restore();
}
