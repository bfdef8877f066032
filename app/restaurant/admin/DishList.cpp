/*
 * Turns stock rows into dish cards: small helpers derive id, name, price, picture address and
 * label ids from a row, a list model holds the rows and the ticked ids, and a delegate paints each
 * card. The view ties these together and owns both. Screens push rows and ticks into the model and
 * listen to the view's clicks, while the model never changes ticks by itself. Pictures load on
 * demand during painting, with a fallback image until they arrive.
 */
#include "restaurant/admin/DishList.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSvgRenderer>
#include <QUrl>

#include "core/base/AppPaths.h"
#include "core/container/AppGlobals.h"
#include "core/gateway/NetworkImageCache.h"
#include "core/gateway/Urls.h"
#include "core/theme/HexColor.h"

namespace dishlist {

// This id is the one used for ticks and for linking a dish to a category, so both sides must
// obtain it here.
std::optional<qint64> itemId(const StockListDatum &row) {
    if (row.stock_id) {
        return row.stock_id;
    }
    return row.productId;
}

QString itemName(const StockListDatum &row) {
    return row.product_name.value_or(QString());
}

QString priceText(const StockListDatum &row) {
    // Rounding comes before the cut to a whole number, so 99.6 becomes "₹100" where cutting alone
    // would give "₹99".
    const qint64 whole = row.salePrice ? row.salePrice->rounded(0).truncated() : 0;
    return QStringLiteral("₹") + QString::number(whole);
}

QString pictureUrl(const StockListDatum &row) {
    const QString thumb = row.thumbnail.value_or(QString()).trimmed();
    // The name is one file of the uploads folder, never a way out of it.
    if (thumb.isEmpty() || thumb.contains(QLatin1Char('/')) || thumb.contains(QLatin1Char('\\')) ||
        thumb.contains(QStringLiteral(".."))) {
        return QString();
    }
    // Characters with a meaning in addresses are encoded, so "dal fry.jpg" ends as
    // "dal%20fry.jpg". The encoded bytes are plain ASCII, which fromLatin1 converts without loss.
    return Urls::baseurl() + QStringLiteral("uploads/product/") +
           QString::fromLatin1(QUrl::toPercentEncoding(thumb));
}

QStringList labelIds(const StockListDatum &row) {
    QStringList ids;
    // Labels without an id are left out, so the result never holds an empty text.
    for (const StockLabel &label : row.label) {
        if (label.id) {
            ids << QString::number(*label.id);
        }
    }
    return ids;
}

}  // namespace dishlist

void DishListModel::setRows(QList<StockRow> rows) {
    // The reset makes views drop their indexes and scroll position. m_ticked is left as it is:
    // ticks are kept by dish id, not by row number, so they still fit after the rows change.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void DishListModel::setTicked(const QSet<qint64> &ticked) {
    m_ticked = ticked;
    // Without rows the last index would be -1 and invalid, so nothing is announced. Otherwise the
    // whole range is reported with only the tick role, which repaints the cards without a reset.
    if (!m_rows.isEmpty()) {
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {kTickedRole});
    }
}

int DishListModel::rowCount(const QModelIndex &parent) const {
    // A flat list has children only below the invalid root index, so a real row reports none.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant DishListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size() || !m_rows[index.row()]) {
        return {};
    }
    const StockListDatum &row = *m_rows[index.row()];
    switch (role) {
        case Qt::DisplayRole:
            return dishlist::itemName(row);
        case kTickedRole: {
            const std::optional<qint64> id = dishlist::itemId(row);
            // A row without an id is never ticked.
            return id && m_ticked.contains(*id);
        }
        default:
            return {};
    }
}

DishCardDelegate::DishCardDelegate(bool withTicks, QListView *view)
    : QStyledItemDelegate(view), m_withTicks(withTicks), m_view(view) {}

QSize DishCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const {
    // The height must stay the same for every row, because the view is set to uniform item sizes.
    return QSize(option.rect.width(), 64);
}

QImage DishCardDelegate::pictureFor(const QString &url) const {
    // Read from disk once, at the first call, and then shared by all delegates.
    static const QImage fallback(
        AppPaths::asset(QStringLiteral("assets/images/imagefallback.png")));
    if (url.isEmpty()) {
        return fallback;
    }
    const QUrl address(url);
    if (const std::optional<QImage> held = NetworkImageCache::instance().cached(address)) {
        return *held;
    }
    // Painting comes here again on every repaint, so each address is noted before its request
    // starts. Without that, scrolling would ask for the same picture over and over.
    if (!m_asked.contains(url)) {
        m_asked.insert(url);
        // The view may be destroyed before the picture arrives. The callback repaints the whole
        // viewport, not one row, because rows may have moved by then; the next paint finds the
        // picture in the cache.
        const QPointer<QListView> view(m_view);
        NetworkImageCache::instance().load(address, m_view,
                                           Completion<QImage>([view](const QImage &) {
                                               if (view) {
                                                   view->viewport()->update();
                                               }
                                           }));
    }
    return fallback;
}

void DishCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const {
    // The card needs the full row and not just single roles, so it reads the model directly. With
    // a model of another class nothing is drawn.
    const auto *model = qobject_cast<const DishListModel *>(index.model());
    if (model == nullptr || index.row() >= model->rows().size()) {
        return;
    }
    const StockListDatum &row = *model->rows()[index.row()];
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QColor primary = HexColor::hexToColor(appPrimaryColor);
    // The inset of 4 above and below turns the row height of 64 into a card of 56 and leaves a gap
    // of 8 between cards.
    const QRectF card = QRectF(option.rect).adjusted(1, 4, -1, -4);
    painter->setPen(QPen(primary, 1));
    painter->setBrush(appIsDark ? QColor(0x1D, 0x26, 0x2C) : QColor(Qt::white));
    painter->drawRoundedRect(card, 10, 10);

    const QRectF picture(card.left() + 8, card.center().y() - 20, 40, 40);
    QPainterPath clip;
    clip.addRoundedRect(picture, 8, 8);
    // This inner save confines the rounded clip to the picture; without its restore, the text and
    // check box would be cut off too.
    painter->save();
    painter->setClipPath(clip);
    const QImage image = pictureFor(dishlist::pictureUrl(row));
    if (!image.isNull()) {
        // Cropped to fill the square.
        const QSize scaled = image.size().scaled(40, 40, Qt::KeepAspectRatioByExpanding);
        const QRectF target(picture.center().x() - scaled.width() / 2.0,
                            picture.center().y() - scaled.height() / 2.0, scaled.width(),
                            scaled.height());
        painter->drawImage(target, image);
    }
    painter->restore();

    const qreal textLeft = picture.right() + 10;
    // With ticks, 40 pixels stay free on the right: the box begins 30 from the edge, which leaves
    // 10 between it and the text.
    const qreal right = card.right() - (m_withTicks ? 40 : 10);
    QFont nameFont = option.font;
    nameFont.setPixelSize(12);
    painter->setFont(nameFont);
    painter->setPen(appIsDark ? QColor(Qt::white) : QColor(Qt::black));
    const QFontMetricsF nameMetrics(nameFont);
    // The 16 pixels taken off hold the food mark, a gap of 4 and a width of 10, so a long name is
    // shortened before it can push the mark out.
    const QString name =
        nameMetrics.elidedText(dishlist::itemName(row), Qt::ElideRight, right - textLeft - 16);
    // The rectangle is only as wide as the shortened name, so that the mark can follow right
    // behind the last letter.
    const QRectF nameRect(textLeft, card.center().y() - 18, nameMetrics.horizontalAdvance(name),
                          18);
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, name);
    // 1 draws the veg mark and 2 the non-veg mark; any other value or none draws nothing. The
    // renderers are static, so the SVG files are parsed once and not for every card.
    if (row.food_type == 1 || row.food_type == 2) {
        static QSvgRenderer veg(AppPaths::asset(QStringLiteral("assets/svg/vegicon.svg")));
        static QSvgRenderer nonVeg(AppPaths::asset(QStringLiteral("assets/svg/nonvegicon.svg")));
        (row.food_type == 1 ? veg : nonVeg)
            .render(painter, QRectF(nameRect.right() + 4, nameRect.center().y() - 5, 10, 10));
    }
    QFont priceFont = option.font;
    priceFont.setPixelSize(11);
    priceFont.setWeight(QFont::DemiBold);
    painter->setFont(priceFont);
    painter->setPen(QColor(0x85, 0x85, 0x97));
    painter->drawText(QRectF(textLeft, card.center().y() + 2, right - textLeft, 16),
                      Qt::AlignLeft | Qt::AlignVCenter, dishlist::priceText(row));

    if (m_withTicks) {
        const bool ticked = index.data(DishListModel::kTickedRole).toBool();
        const QRectF box(card.right() - 30, card.center().y() - 9, 18, 18);
        painter->setPen(QPen(primary, 1.5));
        painter->setBrush(ticked ? primary : QColor(Qt::transparent));
        painter->drawRoundedRect(box, 4, 4);
        if (ticked) {
            painter->setPen(QPen(Qt::white, 2));
            // Inside the box of 18 by 18 the tick runs from (4, 9) down to (8, 14) and up to (14,
            // 4).
            painter->drawPolyline(QPolygonF({QPointF(box.left() + 4, box.center().y()),
                                             QPointF(box.left() + 8, box.bottom() - 4),
                                             QPointF(box.right() - 4, box.top() + 4)}));
        }
    }
    painter->restore();
}

// Model and delegate are children of the view and are deleted with it. Whether cards carry ticks
// is fixed here for the view's lifetime.
DishListView::DishListView(bool withTicks, QWidget *parent)
    : QListView(parent), m_model(new DishListModel(this)) {
    setModel(m_model);
    setItemDelegate(new DishCardDelegate(withTicks, this));
    // Lets the view measure one row and reuse the result, which keeps the layout of long lists
    // quick.
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(false);
}
