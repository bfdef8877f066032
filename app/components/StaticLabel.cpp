#include "components/StaticLabel.h"

#include <QCache>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>

#include <cmath>

namespace {

struct Shape {
    QStaticText text;
};

struct ShapeKey {
    QString text;
    QFont font;
    qreal width = -1;
    int flags = 0;
    bool operator==(const ShapeKey &other) const {
        return width == other.width && flags == other.flags && text == other.text &&
               font == other.font;
    }
};

size_t qHash(const ShapeKey &key, size_t seed = 0) {
    return qHashMulti(seed, key.text, key.font, key.width, key.flags);
}

// Widgets live on the UI thread only, and so do these.
QCache<ShapeKey, Shape> &shapes() {
    static QCache<ShapeKey, Shape> kept(2000);
    return kept;
}

QCache<ShapeKey, QSize> &boxes() {
    static QCache<ShapeKey, QSize> kept(4000);
    return kept;
}

}  // namespace

const QStaticText &shapedText(const QString &text, const QFont &font, qreal width) {
    const ShapeKey key{text, font, width, 0};
    if (Shape *kept = shapes().object(key)) {
        return kept->text;
    }
    auto *shape = new Shape;
    shape->text.setTextFormat(Qt::PlainText);
    shape->text.setPerformanceHint(QStaticText::AggressiveCaching);
    // A static text lays a plain text out on one line whatever its line feeds: only the
    // line separator breaks it, as the label's own layout breaks at a line feed.
    QString laid = text;
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    shape->text.setText(laid);
    shape->text.setTextWidth(width);
    shape->text.prepare(QTransform(), font);
    shapes().insert(key, shape);
    return shape->text;
}

QSize shapedBox(const QString &text, const QFont &font, int width, int flags) {
    const ShapeKey key{text, font, qreal(width), flags};
    if (QSize *kept = boxes().object(key)) {
        return *kept;
    }
    const QSize box = QFontMetrics(font).boundingRect(0, 0, width, 2000, flags, text).size();
    boxes().insert(key, new QSize(box));
    return box;
}

StaticLabel::StaticLabel(const QString &text, QWidget *parent) : QLabel(text, parent) {}

bool StaticLabel::drawsItself() const {
    const QString &shown = text();
    if (shown.isEmpty() || !pixmap().isNull() || hasSelectedText() || indent() > 0 ||
        (indent() < 0 && frameWidth() > 0) || shown.isRightToLeft() || buddy() != nullptr ||
        (wordWrap() && !(alignment() & Qt::AlignLeft))) {
        return false;
    }
    return textFormat() == Qt::PlainText ||
           (textFormat() == Qt::AutoText && !Qt::mightBeRichText(shown));
}

QSize StaticLabel::extra() const {
    const QMargins margins = contentsMargins();
    return QSize(margins.left() + margins.right() + 2 * margin(),
                 margins.top() + margins.bottom() + 2 * margin());
}

// As the label measures a plain text on one line: its box at any width, the same for the
// hint and the minimum.
QSize StaticLabel::sizeHint() const {
    if (wordWrap() || !drawsItself()) {
        return QLabel::sizeHint();
    }
    ensurePolished();
    const Qt::Alignment align = alignment() & ~(Qt::AlignVCenter | Qt::AlignHCenter);
    return (shapedBox(text(), font(), 2000, int(align)) + extra()).expandedTo(minimumSize());
}

QSize StaticLabel::minimumSizeHint() const {
    if (wordWrap() || !drawsItself()) {
        return QLabel::minimumSizeHint();
    }
    return sizeHint();
}

int StaticLabel::heightForWidth(int width) const {
    if (!wordWrap() || !drawsItself()) {
        return QLabel::heightForWidth(width);
    }
    const QSize around = extra();
    const Qt::Alignment align = alignment() & ~(Qt::AlignVCenter | Qt::AlignHCenter);
    const QSize box = shapedBox(text(), font(), std::max(0, width - around.width()),
                                int(align) | Qt::TextWordWrap);
    return std::max(box.height() + around.height(), minimumHeight());
}

void StaticLabel::prepare() const {
    if (drawsItself()) {
        ensurePolished();
        const int inset = margin();
        shapedText(text(), font(),
                   wordWrap() ? qreal(contentsRect().width() - 2 * inset) : qreal(-1));
    }
}

void StaticLabel::paintEvent(QPaintEvent *event) {
    if (!drawsItself()) {
        QLabel::paintEvent(event);
        return;
    }
    // As the label draws a plain text: its frame, then the text in the contents less the
    // margin, aligned, in the palette's text role.
    QPainter painter(this);
    if (frameShape() != QFrame::NoFrame) {
        drawFrame(&painter);
    }
    const int inset = margin();
    const QRectF area = QRectF(contentsRect().adjusted(inset, inset, -inset, -inset));
    const QStaticText &shaped = shapedText(text(), font(), wordWrap() ? area.width() : -1);
    const QSizeF size = shaped.size();
    const Qt::Alignment align = QStyle::visualAlignment(Qt::LeftToRight, alignment());
    qreal x = area.left();
    if (align & Qt::AlignRight) {
        x = area.left() + area.width() - size.width();
    } else if (align & Qt::AlignHCenter) {
        x = area.left() + (area.width() - size.width()) / 2;
    }
    qreal y = area.top();
    if (align & Qt::AlignBottom) {
        y = area.top() + area.height() - size.height();
    } else if (align & Qt::AlignVCenter) {
        y = area.top() + (area.height() - size.height()) / 2;
    }
    QStyleOption option;
    option.initFrom(this);
    painter.setPen(QPen(option.palette.brush(foregroundRole()), painter.pen().widthF()));
    // A label's text lands on whole pixels, a half rounded down the page.
    painter.drawStaticText(QPointF(x, std::floor(y + 0.5)), shaped);
}
