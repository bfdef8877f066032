#include "components/CardFace.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

bool hasBorder(const CardLook &look) {
    return look.borderWidth > 0 && look.border.isValid() && look.border.alpha() > 0;
}

QString faceKey(const CardLook &look, qreal ratio) {
    return QStringLiteral("cardface:%1:%2:%3:%4:%5")
        .arg(look.fill.rgba(), 0, 16)
        .arg(hasBorder(look) ? look.border.rgba() : 0u, 0, 16)
        .arg(look.borderWidth)
        .arg(look.radius)
        .arg(ratio);
}

// The last faces drawn, found again by their look and size: a screen of new cards draws
// the same few faces many times, and naming one in the picture cache took longer than
// drawing it.
class RecentFaces {
public:
    const QPixmap *find(const CardLook &look, qreal ratio, const QSize &size) const {
        for (const Face &face : m_faces) {
            if (!face.picture.isNull() && face.ratio == ratio && face.size == size &&
                face.look == look) {
                return &face.picture;
            }
        }
        return nullptr;
    }
    void keep(const CardLook &look, qreal ratio, const QSize &size, const QPixmap &picture) {
        m_faces[m_next] = {look, ratio, size, picture};
        m_next = (m_next + 1) % m_faces.size();
    }
    void clear() { m_faces = {}; }

private:
    struct Face {
        CardLook look;
        qreal ratio = 0;
        QSize size;
        QPixmap picture;
    };
    std::array<Face, 8> m_faces;
    std::size_t m_next = 0;
};

RecentFaces &recentFaces() {
    static RecentFaces faces;
    static const bool cleared = [] {
        // Pictures go with the application, not after it.
        qAddPostRoutine([] { recentFaces().clear(); });
        return true;
    }();
    Q_UNUSED(cleared);
    return faces;
}

// The card as a square of two corners and one pixel between them.
QPixmap facePicture(const CardLook &look, int corner, qreal ratio) {
    const int side = 2 * corner + 1;
    if (const QPixmap *recent = recentFaces().find(look, ratio, QSize(side, side))) {
        return *recent;
    }
    const QString key = faceKey(look, ratio);
    if (QPixmap kept; QPixmapCache::find(key, &kept)) {
        recentFaces().keep(look, ratio, QSize(side, side), kept);
        return kept;
    }
    QPixmap picture(QSize(side, side) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF outer(0, 0, side, side);
    QPainterPath outside;
    outside.addRoundedRect(outer, look.radius, look.radius);
    if (hasBorder(look)) {
        const qreal w = look.borderWidth;
        QPainterPath inside;
        const qreal inner = std::max<qreal>(0, look.radius - w);
        inside.addRoundedRect(outer.adjusted(w, w, -w, -w), inner, inner);
        painter.fillPath(outside.subtracted(inside), look.border);
        painter.fillPath(inside, look.fill);
    } else {
        painter.fillPath(outside, look.fill);
    }
    painter.end();
    QPixmapCache::insert(key, picture);
    recentFaces().keep(look, ratio, QSize(side, side), picture);
    return picture;
}

void drawWholeFace(QPainter &painter, const QRectF &rect, const CardLook &look) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(hasBorder(look) ? QPen(look.border, look.borderWidth) : QPen(Qt::NoPen));
    painter.setBrush(look.fill);
    const qreal half = hasBorder(look) ? look.borderWidth / 2.0 : 0;
    painter.drawRoundedRect(rect.adjusted(half, half, -half, -half), look.radius, look.radius);
    painter.restore();
}

}  // namespace

// In bands of a few dozen lines: the raster engine hands a taller fill to its
// thread pool in parts and waits for them, which for a card costs more than the fill itself
// (a thread woken per part, and the wait on a busy machine).
void fillInBands(QPainter &painter, const QRect &rect, const QColor &colour) {
    constexpr int kBand = 64;
    for (int top = rect.top(); top <= rect.bottom(); top += kBand) {
        painter.fillRect(
            QRect(rect.left(), top, rect.width(), std::min(kBand, rect.bottom() + 1 - top)),
            colour);
    }
}

void paintCardFace(QPainter &painter, const QRect &rect, const CardLook &look) {
    const int corner = std::max(look.radius, hasBorder(look) ? look.borderWidth : 0);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    if (rect.width() <= 2 * corner || rect.height() <= 2 * corner || corner == 0) {
        // Too small to stretch, or square: drawn as it is, a small one (a dot, a badge)
        // from a picture of its own kept for the next.
        if (corner == 0 || rect.width() > 64 || rect.height() > 64) {
            drawWholeFace(painter, QRectF(rect), look);
            return;
        }
        if (const QPixmap *recent = recentFaces().find(look, ratio, rect.size())) {
            painter.drawPixmap(rect.topLeft(), *recent);
            return;
        }
        const QString key =
            faceKey(look, ratio) + QStringLiteral(":%1x%2").arg(rect.width()).arg(rect.height());
        QPixmap picture;
        if (!QPixmapCache::find(key, &picture)) {
            picture = QPixmap(rect.size() * ratio);
            picture.setDevicePixelRatio(ratio);
            picture.fill(Qt::transparent);
            QPainter small(&picture);
            drawWholeFace(small, QRectF(QPointF(0, 0), QSizeF(rect.size())), look);
            small.end();
            QPixmapCache::insert(key, picture);
        }
        recentFaces().keep(look, ratio, rect.size(), picture);
        painter.drawPixmap(rect.topLeft(), picture);
        return;
    }
    const QPixmap picture = facePicture(look, corner, ratio);
    const int x = rect.x();
    const int y = rect.y();
    const int w = rect.width();
    const int h = rect.height();
    const int c = corner;
    const int middle = w - 2 * c;
    const int tall = h - 2 * c;
    // Source rectangles in the picture's pixels.
    const auto from = [ratio](int fx, int fy, int fw, int fh) {
        return QRectF(fx * ratio, fy * ratio, fw * ratio, fh * ratio);
    };
    painter.drawPixmap(QRectF(x, y, c, c), picture, from(0, 0, c, c));
    painter.drawPixmap(QRectF(x + w - c, y, c, c), picture, from(c + 1, 0, c, c));
    painter.drawPixmap(QRectF(x, y + h - c, c, c), picture, from(0, c + 1, c, c));
    painter.drawPixmap(QRectF(x + w - c, y + h - c, c, c), picture, from(c + 1, c + 1, c, c));
    // The straight sides are the picture's middle row and column: the border, then the
    // fill. Filled as such, side by side (a stretched picture is drawn through a scaling
    // blit, and a border under a see-through fill would show through it).
    const int b = hasBorder(look) ? std::min(look.borderWidth, c) : 0;
    fillInBands(painter, QRect(x + c, y + b, middle, h - 2 * b), look.fill);
    fillInBands(painter, QRect(x + b, y + c, c - b, tall), look.fill);
    fillInBands(painter, QRect(x + w - c, y + c, c - b, tall), look.fill);
    if (b > 0) {
        painter.fillRect(QRect(x + c, y, middle, b), look.border);
        painter.fillRect(QRect(x + c, y + h - b, middle, b), look.border);
        fillInBands(painter, QRect(x, y + c, b, tall), look.border);
        fillInBands(painter, QRect(x + w - b, y + c, b, tall), look.border);
    }
}

void paintCardGround(QPainter &painter, const QRect &rect, const CardLook &look,
                     const QColor &ground) {
    if (look.fill.alpha() < 255) {
        // The ground shows through the middle too.
        fillInBands(painter, rect, ground);
        return;
    }
    const int corner = std::max(look.radius, hasBorder(look) ? look.borderWidth : 0);
    if (rect.width() <= 2 * corner || rect.height() <= 2 * corner || corner == 0) {
        // Drawn whole, blended onto what lies under it.
        fillInBands(painter, rect, ground);
        return;
    }
    const int x = rect.x();
    const int y = rect.y();
    const int w = rect.width();
    const int h = rect.height();
    const int c = corner;
    painter.fillRect(QRect(x, y, c, c), ground);
    painter.fillRect(QRect(x + w - c, y, c, c), ground);
    painter.fillRect(QRect(x, y + h - c, c, c), ground);
    painter.fillRect(QRect(x + w - c, y + h - c, c, c), ground);
    // The border is see-through on the straight sides too.
    const int b = hasBorder(look) ? std::min(look.borderWidth, c) : 0;
    if (b > 0 && look.border.alpha() < 255) {
        painter.fillRect(QRect(x + c, y, w - 2 * c, b), ground);
        painter.fillRect(QRect(x + c, y + h - b, w - 2 * c, b), ground);
        fillInBands(painter, QRect(x, y + c, b, h - 2 * c), ground);
        fillInBands(painter, QRect(x + w - b, y + c, b, h - 2 * c), ground);
    }
}

CardFrame::CardFrame(const CardLook &look, QWidget *parent) : QFrame(parent), m_look(look) {}

void CardFrame::standOn(const QWidget *ground) {
    m_ground = ground;
    setAttribute(Qt::WA_OpaquePaintEvent, ground != nullptr);
}

void CardFrame::setLook(const CardLook &look) {
    if (!(look == m_look)) {
        m_look = look;
        update();
    }
}

void CardFrame::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    if (m_ground != nullptr) {
        paintCardGround(painter, rect(), m_look, m_ground->palette().color(QPalette::Window));
    }
    paintCardFace(painter, rect(), m_look);
}

CardButton::CardButton(const CardLook &look, const QColor &ink, const QString &text,
                       QWidget *parent)
    : QPushButton(text, parent), m_look(look), m_ink(ink) {}

void CardButton::setLook(const CardLook &look) {
    if (!(look == m_look)) {
        m_look = look;
        update();
    }
}

void CardButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paintCardFace(painter, rect(), m_look);
    // The icon, if any, and the text centred together, the icon first.
    const bool withIcon = !icon().isNull();
    if (text().isEmpty() && !withIcon) {
        return;
    }
    // The text shaped once for its text and font, not on every paint: a floor repaints its
    // buttons whenever its cards move.
    if (m_shapedText != text() || m_shapedFont != font()) {
        m_shapedText = text();
        m_shapedFont = font();
        m_shaped.setText(m_shapedText);
        m_shaped.setTextFormat(Qt::PlainText);
        m_shaped.prepare(QTransform(), m_shapedFont);
    }
    const QSize glyph = withIcon ? iconSize() : QSize();
    const int textWidth = text().isEmpty() ? 0 : int(std::ceil(m_shaped.size().width()));
    // As a push button's label: the pair centred as if 4 pixels apart, the text 2 after
    // the icon.
    const int gap = withIcon && textWidth > 0 ? 4 : 0;
    int x = (width() - glyph.width() - gap - textWidth) / 2;
    if (withIcon) {
        icon().paint(&painter, QRect(QPoint(x, (height() - glyph.height()) / 2), glyph));
        x += glyph.width() + gap / 2;
    }
    if (textWidth > 0) {
        const QSizeF size = m_shaped.size();
        const qreal left = withIcon ? x : (width() - size.width()) / 2;
        painter.setPen(m_ink);
        painter.setFont(font());
        painter.drawStaticText(QPointF(left, std::floor((height() - size.height()) / 2 + 0.5)),
                               m_shaped);
    }
}
