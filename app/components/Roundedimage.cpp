/*
 * Draws one picture cropped into a rounded box, with a tap callback on top. The constructor picks
 * the source, and each outcome ends in setImage() or fail(), which set the state, ask for a
 * repaint and emit stateChanged; paintEvent() then works from that state. An asset or a cached
 * picture settles inside the constructor, before anyone can connect to the signal, so a new owner
 * has to read state() as well.
 */
#include "components/Roundedimage.h"

#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include "core/base/AppPaths.h"
#include "core/gateway/NetworkImageCache.h"
#include "core/theme/HexColor.h"

namespace {
const char *const kFallbackAsset = "assets/images/imagefallback.png";
}

// m_background reads m_params, since params has been moved from by then. This relies on m_params
// being declared before m_background in the class.
Roundedimage::Roundedimage(qreal size, const QString &image, bool isAsset, Params params,
                           QWidget *parent)
    : QWidget(parent),
      m_size(size),
      m_params(std::move(params)),
      m_background(HexColor(m_params.backgroundColor.isEmpty() ? QStringLiteral("#FFFFFF")
                                                               : m_params.backgroundColor)) {
    m_background.setAlpha(255);
    // A negative size gives an empty widget, and a fractional one is rounded: 47.5 becomes 48.
    setFixedSize(qMax(0, qRound(size)), qMax(0, qRound(size)));
    if (m_params.onTap) {
        setCursor(Qt::PointingHandCursor);
    }

    if (isAsset) {
        const QImage asset(AppPaths::asset(image));
        if (asset.isNull()) {
            fail();
        } else {
            setImage(asset);
        }
        return;
    }
    const QUrl url(image);
    auto &cache = NetworkImageCache::instance();
    if (const auto hit = cache.cached(url)) {
        setImage(*hit);
        return;
    }
    // Until the callback runs the state stays Loading, and paintEvent() draws just the background
    // and the border.
    cache.load(url, this, [this](const QImage &loaded) {
        if (loaded.isNull()) {
            fail();
        } else {
            setImage(loaded);
        }
    });
}

QRectF Roundedimage::pictureRect() const {
    // Negative padding counts as 0. A 48 wide box with padding 4 leaves a 40 by 40 area at (4, 4).
    const qreal inset = qMax(0.0, m_params.padding);
    return QRectF(rect()).adjusted(inset, inset, -inset, -inset);
}

void Roundedimage::setImage(const QImage &image) {
    m_image = image;
    // Dropping the cached crop makes the next paint rebuild it; the size check there would accept
    // an old crop of the same size.
    m_scaled = QPixmap();
    m_state = State::Loaded;
    update();
    Q_EMIT stateChanged(m_state);
}

void Roundedimage::fail() {
    m_state = State::Failed;
    if (m_params.errorWidget) {
        // A builder that returns null ends in the fallback below, just as having no builder does.
        m_error = m_params.errorWidget(this);
    }
    if (m_error) {
        // Rounds outwards to whole pixels: padding 4.5 in a 48 box gives 4 to 44. Setting it once
        // is enough, as the widget has a fixed size.
        m_error->setGeometry(pictureRect().toAlignedRect());
        // Qt leaves a child added to an already visible parent hidden until it is shown.
        m_error->show();
    } else {
        m_fallback = QImage(AppPaths::asset(QLatin1String(kFallbackAsset)));
    }
    update();
    Q_EMIT stateChanged(m_state);
}

void Roundedimage::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = rect();
    const QPainterPath outline = roundedBoxPath(box, CornerRadii::all(m_size));
    painter.fillPath(outline, m_background);

    const QRectF area = pictureRect();
    painter.save();
    painter.setClipPath(roundedBoxPath(area, CornerRadii::all(m_size)));
    if (m_state == State::Loaded && !m_image.isNull()) {
        const qreal dpr = devicePixelRatioF();
        // Counted in device pixels: a 48 by 48 area on a screen with ratio 2 needs 96 by 96. A
        // change of ratio therefore changes the target and rebuilds the crop.
        const QSize target = (area.size() * dpr).toSize();
        if (m_scaled.isNull() || m_scaled.size() != target) {
            // Cover the area and crop the middle, once per size.
            const QImage cover =
                m_image.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            // A 200 by 100 picture for a 96 by 96 target is scaled to 192 by 96, and the crop
            // starts at x = 48.
            const QRect middle((cover.width() - target.width()) / 2,
                               (cover.height() - target.height()) / 2, target.width(),
                               target.height());
            m_scaled = QPixmap::fromImage(cover.copy(middle));
            // Tells the painter that the pixels are device pixels. Without it the crop would be
            // drawn twice as large on a ratio 2 screen.
            m_scaled.setDevicePixelRatio(dpr);
        }
        painter.drawPixmap(area.topLeft(), m_scaled);
    } else if (m_state == State::Failed && !m_error) {
        painter.fillRect(area, QColor(0xE0, 0xE0, 0xE0));
        if (!m_fallback.isNull()) {
            QSizeF fit = m_fallback.size();
            // The fallback is shrunk but not enlarged: 100 by 50 in a 40 by 40 area becomes 40 by
            // 20, while a smaller one keeps its size.
            if (fit.width() > area.width() || fit.height() > area.height()) {
                fit.scale(area.size(), Qt::KeepAspectRatio);
            }
            QRectF target(QPointF(), fit);
            target.moveCenter(area.center());
            painter.drawImage(target, m_fallback);
        }
    }
    // Ends the clip to the padded area, which would otherwise cut off the border along the outer
    // box.
    painter.restore();

    if (m_params.border && m_params.border->width > 0) {
        // A pen is centred on its path, so the path moves in by half the width to keep the whole
        // stroke inside the box.
        const qreal half = m_params.border->width / 2;
        painter.setPen(QPen(m_params.border->color, m_params.border->width));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(
            roundedBoxPath(box.adjusted(half, half, -half, -half), CornerRadii::all(m_size)));
    }
}

void Roundedimage::mousePressEvent(QMouseEvent *event) {
    // Without onTap this stays false, which is why the release handler can call onTap without
    // testing it.
    m_pressed = m_params.onTap && event->button() == Qt::LeftButton;
    if (m_pressed) {
        event->accept();
    } else {
        // An ignored press goes on to the parent, so a tappable container around the picture still
        // gets it.
        event->ignore();
    }
}

void Roundedimage::mouseReleaseEvent(QMouseEvent *event) {
    // Qt sends the release to the widget that took the press even when the pointer has left it, so
    // letting go outside the box cancels the tap.
    const bool tapped = m_pressed && event->button() == Qt::LeftButton &&
                        rect().contains(event->position().toPoint());
    m_pressed = false;
    if (tapped) {
        m_params.onTap();
        event->accept();
    } else {
        event->ignore();
    }
}
