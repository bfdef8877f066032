/*
 * Measures and paints one text in a TextStyle, in one of two modes. Without a line limit the text
 * wraps, and its height follows from its width; with one, it is cut into lines at its line feeds,
 * each elided to the width. Sizes are measured from the style's font and kept until forgetSizes(),
 * so a change of text or style must call that before updateGeometry(). Painting measures afresh,
 * with a font that may be scaled down to fit.
 */
#include "components/TextElement.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

#include "core/theme/HexColor.h"
#include "core/theme/ThemeNotifier.h"

namespace {

const QString kEllipsis = QStringLiteral("\u2026");

}  // namespace

QColor colorWithOpacity(const QString &hex, qreal opacity) {
    QColor colour = HexColor(hex);
    // Clamped to 0 to 1, and it replaces whatever alpha the hex colour had.
    colour.setAlphaF(float(qBound(0.0, opacity, 1.0)));
    return colour;
}

TextElement::TextElement(const QString &text, const TextStyle &style, QWidget *parent)
    : QWidget(parent), m_text(text), m_style(style) {
    setFont(style.font);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(!style.lines.has_value());
    setSizePolicy(policy);
}

void TextElement::setText(const QString &text) {
    if (text == m_text) {
        return;
    }
    m_text = text;
    forgetSizes();
    updateGeometry();
    update();
}

void TextElement::setStyle(const TextStyle &style) {
    m_style = style;
    setFont(style.font);
    // setFont() alone is not enough: an equal font may send no FontChange, yet the line limit may
    // differ.
    forgetSizes();
    updateGeometry();
    update();
}

void TextElement::followTheme(std::function<TextStyle()> style) {
    ThemeNotifier::follow(this, [this, style = std::move(style)] { setStyle(style()); });
}

void TextElement::followThemeColor(std::function<QColor()> color) {
    ThemeNotifier::follow(this, [this, color = std::move(color)] { setColor(color()); });
}

void TextElement::setColor(const QColor &color) {
    // Colour takes no part in measuring, so the kept sizes stay valid.
    m_style.color = color;
    update();
}

void TextElement::forgetSizes() {
    m_sizeHint.reset();
    m_heightForWidthOf = -1;
}

void TextElement::changeEvent(QEvent *event) {
    // A font given from outside (the application's own among them) may measure otherwise.
    if (event->type() == QEvent::FontChange) {
        forgetSizes();
    }
    QWidget::changeEvent(event);
}

int TextElement::flags() const {
    return int(m_style.alignment | Qt::AlignVCenter);
}

QFont TextElement::shownFont() const {
    if (!m_style.scaleDown || width() <= 0) {
        return m_style.font;
    }
    const qreal natural = QFontMetricsF(m_style.font).horizontalAdvance(m_text);
    if (natural <= width()) {
        return m_style.font;
    }
    QFont smaller = m_style.font;
    // A 20 pixel font in a width of 100, for a text 160 wide, gives 12.5, floored to 12 to err on
    // the narrow side. The font must be sized in pixels, as pixelSize() is -1 otherwise.
    const qreal size = qMax(1.0, m_style.font.pixelSize() * width() / natural);
    smaller.setPixelSize(qMax(1, int(std::floor(size))));
    return smaller;
}

QStringList TextElement::limitedLines(const QFontMetricsF &metrics, qreal available) const {
    const QStringList all = m_text.split(QLatin1Char('\n'));
    // Needs a line limit in the style, as the optional is read unchecked; a negative one shows
    // nothing.
    const int count = qMax(0, *m_style.lines);
    QStringList shown;
    for (int i = 0; i < qMin(count, int(all.size())); ++i) {
        QString line = metrics.elidedText(all.at(i), Qt::ElideRight, available);
        // With a limit of 2, a text of the three lines "a", "b" and "c" shows "a" and "b…".
        const bool last = i == count - 1 && all.size() > count;
        if (last && !line.endsWith(kEllipsis)) {
            // Lines are left below it: the last one shown says so.
            line = metrics.elidedText(all.at(i), Qt::ElideRight,
                                      available - metrics.horizontalAdvance(kEllipsis));
            if (!line.endsWith(kEllipsis)) {
                line += kEllipsis;
            }
        }
        shown << line;
    }
    return shown;
}

QStringList TextElement::shownLines() const {
    const QFontMetricsF metrics(shownFont());
    if (m_style.lines) {
        return limitedLines(metrics, width());
    }
    return {m_text};
}

QSize TextElement::sizeHint() const {
    if (m_sizeHint) {
        return *m_sizeHint;
    }
    // The unscaled font is used: a hint from shownFont() would depend on the current width.
    const QFontMetricsF metrics(m_style.font);
    if (m_style.lines) {
        const QStringList all = m_text.split(QLatin1Char('\n'));
        qreal widest = 0;
        const int count = qMin(qMax(0, *m_style.lines), int(all.size()));
        for (int i = 0; i < count; ++i) {
            widest = qMax(widest, metrics.horizontalAdvance(all.at(i)));
        }
        m_sizeHint = QSize(int(std::ceil(widest)), int(std::ceil(metrics.lineSpacing() * count)));
        return *m_sizeHint;
    }
    // A box this large keeps the text from wrapping, so only its own line feeds break it; an empty
    // text still gets one line's height.
    const QRect natural =
        metrics.boundingRect(QRectF(0, 0, 100000, 100000), flags(), m_text).toAlignedRect();
    m_sizeHint = QSize(natural.width(), qMax(natural.height(), int(std::ceil(metrics.height()))));
    return *m_sizeHint;
}

QSize TextElement::minimumSizeHint() const {
    // A text gives way to its neighbours: it wraps, elides or shrinks instead.
    return QSize(0, m_style.lines ? sizeHint().height() : 0);
}

bool TextElement::hasHeightForWidth() const {
    return !m_style.lines.has_value();
}

int TextElement::heightForWidth(int width) const {
    // Only the last width asked for is kept; -1 marks that there is none.
    if (width == m_heightForWidthOf) {
        return m_heightForWidth;
    }
    const QFontMetricsF metrics(m_style.font);
    const QRectF bound = metrics.boundingRect(QRectF(0, 0, qMax(1, width), 100000),
                                              flags() | Qt::TextWordWrap, m_text);
    m_heightForWidthOf = width;
    m_heightForWidth = qMax(int(std::ceil(bound.height())), int(std::ceil(metrics.height())));
    return m_heightForWidth;
}

void TextElement::paintEvent(QPaintEvent *) {
    if (m_style.color.alpha() == 0 || m_text.isEmpty()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = shownFont();
    painter.setFont(font);
    painter.setPen(m_style.color);
    if (!m_style.lines) {
        // Wraps with the flags heightForWidth() measured with, so the lines drawn match the height
        // it gave.
        painter.drawText(QRectF(rect()), flags() | Qt::TextWordWrap, m_text);
        return;
    }
    const QFontMetricsF metrics(font);
    const QStringList shown = limitedLines(metrics, width());
    const qreal lineHeight = metrics.lineSpacing();
    // Centres the block of lines: two lines of 20 in a height of 60 start at 10.
    qreal y = (height() - lineHeight * shown.size()) / 2;
    for (const QString &line : shown) {
        painter.drawText(QRectF(0, y, width(), lineHeight),
                         int(m_style.alignment | Qt::AlignVCenter), line);
        y += lineHeight;
    }
}
