/*
 * Builds a clickable row with a leading picture, a title with an optional subtitle, and an
 * optional arrow. The constructor picks one of four leading kinds: a supplied widget, a named
 * icon, an SVG or a raster picture, the last three inside a round container. Clicks on that
 * container and releases on the tile itself both end in tap(), which runs the action. The border
 * is painted by the tile, so the row gets inner margins only when a border is shown.
 */
#include "components/ActionTileWithIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "components/MaterialIcon.h"
#include "components/MonoRopeText.h"
#include "components/RoundedConatiner.h"
#include "components/TintedSvg.h"
#include "core/base/AppPaths.h"
#include "core/container/AppGlobals.h"
#include "core/theme/HexColor.h"
#include "core/theme/ThemeNotifier.h"

ActionTileWithIcon::ActionTileWithIcon(const QString &imagePath, std::function<void()> action,
                                       const QString &title, Params params, QWidget *parent)
    : QWidget(parent), m_action(std::move(action)), m_params(std::move(params)) {
    setObjectName(QStringLiteral("ActionTileWithIcon"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(m_params.showBorder ? QMargins(12, 8, 12, 8) : QMargins());
    row->setSpacing(0);
    const QString ink = appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000");

    // A supplied widget wins over icon and imagePath, and the size, tint and background parameters
    // are then not applied to it. The tile becomes its parent and so its owner.
    if (m_params.newchild != nullptr) {
        m_kind = QStringLiteral("child");
        m_leading = m_params.newchild;
        m_leading->setParent(this);
    } else {
        // A tint colour brings 8 of padding inside the round container; without one the picture
        // may reach its edge.
        m_leadingPadding = m_params.iconColor.isEmpty() ? 0 : 8;
        QWidget *inner = nullptr;
        // The fallback to the primary colour serves only the named icon. The SVG branch looks at
        // iconColor itself, so that an untinted picture keeps its colours.
        const QString tint = m_params.iconColor.isEmpty() ? appPrimaryColor : m_params.iconColor;
        if (!m_params.icon.isEmpty()) {
            m_kind = QStringLiteral("icon");
            m_leadingSize = m_params.hight.value_or(24);
            inner = new MaterialIcon(m_params.icon, m_leadingSize, HexColor(tint));
        } else {
            m_leadingSize = m_params.hight.value_or(10);
            auto *picture = new QLabel();
            // Lets clicks pass through the label to the round container behind it, which carries
            // the click handler.
            picture->setAttribute(Qt::WA_TransparentForMouseEvents);
            const QString file = AppPaths::asset(imagePath);
            const qreal dpr = devicePixelRatioF();
            if (imagePath.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
                m_kind = QStringLiteral("svg");
                const QSizeF natural = svgNaturalSize(file);
                // The height is fixed and the width follows the picture's own shape: a natural
                // size of 30 by 20 at height 10 gives a width of 15. Without a usable natural
                // height the picture is drawn square, which also avoids a division by zero.
                const qreal w = natural.height() > 0
                                    ? natural.width() * m_leadingSize / natural.height()
                                    : m_leadingSize;
                QImage image;
                if (!m_params.iconColor.isEmpty()) {
                    image = tintedSvg(file, QSizeF(w, m_leadingSize), HexColor(m_params.iconColor),
                                      dpr);
                } else {
                    // Without a tint colour the picture keeps its own colours.
                    QSvgRenderer renderer(file);
                    // The buffer is measured in device pixels: 15 by 10 at a ratio of 2 needs 30
                    // by 20, which keeps the drawing sharp on dense screens.
                    image = QImage((QSizeF(w, m_leadingSize) * dpr).toSize(),
                                   QImage::Format_ARGB32_Premultiplied);
                    // A new QImage has undefined contents, so it must be cleared before a picture
                    // with transparent parts is drawn on it.
                    image.fill(Qt::transparent);
                    QPainter painter(&image);
                    renderer.render(&painter);
                    painter.end();
                    // Set after painting, so the renderer fills the whole buffer in raw pixels;
                    // from here on the image counts as its logical size again.
                    image.setDevicePixelRatio(dpr);
                }
                picture->setPixmap(QPixmap::fromImage(image));
            } else {
                m_kind = QStringLiteral("raster");
                QPixmap pixmap(file);
                // A file that cannot be loaded leaves a null pixmap, which is not scaled; the
                // label then stays empty.
                if (!pixmap.isNull()) {
                    // Scaled to device pixels for the same reason as the SVG: height 10 at a ratio
                    // of 1.5 gives 15 pixels, shown as 10 once the ratio is set.
                    pixmap = pixmap.scaledToHeight(qRound(m_leadingSize * dpr),
                                                   Qt::SmoothTransformation);
                    pixmap.setDevicePixelRatio(dpr);
                }
                picture->setPixmap(pixmap);
            }
            inner = picture;
        }
        m_leading = new RoundedConatiner(
            40, {.child = inner,
                 .color = m_params.bgColor.isEmpty() ? QStringLiteral("#DEEBFF") : m_params.bgColor,
                 .onclick = [this] { tap(); },
                 .padding = QMargins(m_leadingPadding, m_leadingPadding, m_leadingPadding,
                                     m_leadingPadding)});
        m_leading->setParent(this);
        // The container may come without a layout, so this is checked before the picture is
        // centred in it.
        if (m_leading->layout() != nullptr) {
            m_leading->layout()->setAlignment(inner, Qt::AlignCenter);
        }
    }
    row->addWidget(m_leading, 0, Qt::AlignVCenter);
    row->addSpacing(10);

    auto *texts = new QVBoxLayout();
    texts->setSpacing(0);
    texts->addWidget(new MonoRopeText(
        title, 16,
        // Without a colour of its own the title takes the theme's ink.
        {.color = m_params.labelColor, .fontWeight = 500, .lines = 2, .start = true}, this));
    if (!m_params.subtitle.isEmpty()) {
        m_subtitle =
            new MonoRopeText(m_params.subtitle, 12,
                             {.color = QStringLiteral("#8E8E93"), .lines = 2, .start = true}, this);
        texts->addWidget(m_subtitle);
    }
    row->addLayout(texts, 1);
    if (m_params.showArrow) {
        row->addSpacing(10);
        m_arrow =
            new MaterialIcon(QStringLiteral("arrow_forward_ios_rounded"), 18, HexColor(ink), this);
        // The ink passed above is only the first colour; this sets it again from the theme. The
        // cast holds because m_arrow has just been given a MaterialIcon.
        ThemeNotifier::follow(m_arrow, [arrow = static_cast<MaterialIcon *>(m_arrow)] {
            arrow->setColor(appIsDark ? QColor(Qt::white) : QColor(Qt::black));
        });
        row->addWidget(m_arrow, 0, Qt::AlignVCenter);
    }
    setCursor(Qt::PointingHandCursor);
}

void ActionTileWithIcon::tap() {
    // The action may be empty, in which case a tap does nothing.
    if (m_action) {
        m_action();
    }
}

void ActionTileWithIcon::paintEvent(QPaintEvent *) {
    if (!m_params.showBorder) {
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(
        QPen(HexColor(m_params.borderColor.isEmpty() ? appPrimaryColor : m_params.borderColor), 1));
    // The inset of half a pixel puts the one-pixel line on pixel centres. On a tile 100 wide it
    // runs from 0.5 to 99.5, so no side is cut off.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

void ActionTileWithIcon::mouseReleaseEvent(QMouseEvent *event) {
    // A press that is dragged off the tile before release does not count as a tap.
    if (rect().contains(event->position().toPoint())) {
        tap();
    }
}
