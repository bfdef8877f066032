/*
 * Turns presses on one grid item into handing it on, choosing it or entering select mode. The
 * press, move and release handlers share m_pressed, m_longPressed and a one-shot timer, which
 * together tell a tap from a long press and a drag. The selection itself lives in the controller
 * reached through GalleryHolders. The veil and isBlocked() read it afresh, so refresh() has to
 * follow a change there.
 */
#include "media/gallery/screens/AssetCell.h"

#include <QMouseEvent>
#include <QPainter>

#include "components/MaterialIcon.h"
#include "core/container/AppGlobals.h"
#include "media/gallery/library/GalleryHolders.h"
#include "media/gallery/screens/GalleryThumb.h"
#include "ui/NoticeHost.h"

namespace {

// Drawn above the thumbnail: the veil and number of a chosen cell, or the blocked look.
class CellVeil final : public QWidget {
public:
    CellVeil(AssetCell *cell, GalleryHolders *holders)
        : QWidget(cell), m_cell(cell), m_holders(holders) {
        // Presses must fall through to the cell underneath, which does all the mouse handling.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_blocked = new MaterialIcon(QStringLiteral("block"), 18, Qt::white, this);
        m_blocked->hide();
    }

    void refresh() {
        m_blocked->setVisible(m_cell->isBlocked());
        // The 18 px icon at width - 22 leaves 4 px to the right edge, so this must run again after
        // a resize.
        m_blocked->move(width() - 22, 4);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const int position = m_holders->selection()->positionOf(m_cell->item());
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (position > 0) {
            p.fillRect(rect(), QColor(0, 0, 0, 110));
            const QRectF disc(width() - 26, 4, 22, 22);
            p.setPen(QPen(Qt::white, 1.5));
            p.setBrush(QColor(appPrimaryColor));
            p.drawEllipse(disc);
            QFont font = p.font();
            font.setPixelSize(12);
            font.setBold(true);
            p.setFont(font);
            p.drawText(disc, Qt::AlignCenter, QString::number(position));
        } else if (m_cell->isBlocked()) {
            // 40 % of the cell shows through.
            p.fillRect(rect(),
                       appIsDark ? QColor(0x0B, 0x14, 0x1B, 153) : QColor(0xEA, 0xEA, 0xFF, 153));
        }
    }

private:
    AssetCell *m_cell;
    GalleryHolders *m_holders;
    MaterialIcon *m_blocked;
};

}  // namespace

AssetCell::AssetCell(GalleryHolders *holders, const AssetWrapper &item, GalleryType type,
                     std::function<void(const QList<AssetWrapper> &)> handOver, QWidget *parent)
    : QWidget(parent),
      m_holders(holders),
      m_item(item),
      m_type(type),
      m_handOver(std::move(handOver)),
      m_thumb(new GalleryThumb(holders->library(), item.asset, 250, true, this)),
      m_veil(new CellVeil(this, holders)) {
    setObjectName(QStringLiteral("AssetCell"));
    m_pressTimer.setSingleShot(true);
    m_pressTimer.setInterval(longPressMs);
    connect(&m_pressTimer, &QTimer::timeout, this, [this] {
        m_longPressed = true;
        longPress();
    });
}

bool AssetCell::isBlocked() const {
    const GalleryState &state = m_holders->selection()->state();
    // A chosen cell is not blocked at the limit, so it keeps its number and not the blocked look.
    return state.canSelect && state.selectedAssets.size() >= GalleryStateController::maxSelection &&
           !m_holders->selection()->isSelected(m_item);
}

void AssetCell::refresh() {
    // The cast holds because the constructor puts nothing but a CellVeil in m_veil; the header
    // can't name that local type.
    static_cast<CellVeil *>(m_veil)->refresh();
}

void AssetCell::resizeEvent(QResizeEvent *) {
    m_thumb->setGeometry(rect());
    m_veil->setGeometry(rect());
    refresh();
}

void AssetCell::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    m_pressed = true;
    m_longPressed = false;
    m_pressAt = event->position().toPoint();
    // Without the timer no long press can happen, so a reels cell does not start select mode.
    if (m_type != GalleryType::forReels) {
        m_pressTimer.start();
    }
}

void AssetCell::mouseMoveEvent(QMouseEvent *event) {
    // A move of 5 px right and 4 px down adds up to 9, past the limit of 8: the press is dropped
    // and neither a long press nor a tap follows.
    if (m_pressed && (event->position().toPoint() - m_pressAt).manhattanLength() > 8) {
        m_pressTimer.stop();
        m_pressed = false;
    }
}

void AssetCell::mouseReleaseEvent(QMouseEvent *event) {
    m_pressTimer.stop();
    // After a long press the release must not count as a tap, or tap() would unselect the item
    // that longPress() has just selected.
    const bool wasTap = m_pressed && !m_longPressed && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (wasTap) {
        tap();
    }
}

void AssetCell::tap() {
    GalleryStateController *selection = m_holders->selection();
    // Outside select mode a tap hands on this one item at once and leaves the selection alone.
    if (!selection->state().canSelect) {
        m_handOver({m_item});
        return;
    }
    if (selection->isSelected(m_item)) {
        selection->unselectAsset(m_item);
        return;
    }
    if (!selection->selectAsset(m_item)) {
        NoticeHost::forWindow(window())->showSnackBar(
            QStringLiteral("You can select up to 5 items"), {}, 1000, true);
    }
}

void AssetCell::longPress() {
    GalleryStateController *selection = m_holders->selection();
    selection->enableSelectMode();
    if (!selection->isSelected(m_item)) {
        selection->selectAsset(m_item);  // a refusal says nothing here
    }
}
