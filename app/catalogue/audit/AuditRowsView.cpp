/*
 * Paints the product and log lists from two separate sources: the model knows only how many
 * entries there are and whether the spinner shows, while each delegate reads the entry itself from
 * a list it points to. The index row ties them together, so a change to the list has to be
 * followed by setRows. Both delegates first ask the model whether the row is the footer, then
 * check the row against their list, and only then draw a tile. Sizes and painting share the same
 * tile height and gap constants and have to stay in step.
 */
#include "catalogue/audit/AuditRowsView.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <optional>

#include "catalogue/audit/AuditLook.h"
#include "catalogue/audit/StockAudit.h"

namespace {

constexpr int auditRowsFooterSpace = 20;
constexpr int auditRowsFooterSpinner = 40;

void auditRowsCard(QPainter *painter, const QRect &tile) {
    QPainterPath path;
    // The half pixel inset puts the middle of the 1 pixel outline on pixel centres, so it stays
    // sharp and inside the tile.
    path.addRoundedRect(QRectF(tile).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter->fillPath(path, auditlook::card());
    painter->setPen(QPen(auditlook::line(), 1));
    painter->drawPath(path);
}

// The row after the last tile is the footer: whether it shows the loading spinner, or
// nothing for a tile.
std::optional<bool> auditFooterSpinner(const QModelIndex &index) {
    if (!index.data(AuditRowsModel::kFooterRole).toBool()) {
        return std::nullopt;
    }
    // The spinner flag has no role of its own, so it is read from the model directly; an index of
    // another model type gets the plain footer without a spinner.
    const auto *model = qobject_cast<const AuditRowsModel *>(index.model());
    return model != nullptr && model->moreSpinner();
}

// tileRow already includes the gap under the tile: 76 + 8 = 84 for a product and 66 + 8 = 74 for a
// log row. The footer has no gap added.
QSize auditRowSize(const QStyleOptionViewItem &option, const QModelIndex &index, int tileRow) {
    if (const std::optional<bool> spinner = auditFooterSpinner(index)) {
        return {option.rect.width(), *spinner ? auditRowsFooterSpinner : auditRowsFooterSpace};
    }
    return {option.rect.width(), tileRow};
}

// Takes the family from the view so the painted text matches its widgets; without a view the
// application's default font serves.
QFont auditRowsFont(const QWidget *view, int pixelSize, int weight) {
    QFont font = view != nullptr ? view->font() : QFont();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    return font;
}

}  // namespace

void AuditRowsModel::setRows(int count, bool moreSpinner) {
    // A reset would put the view back at the top; a list that only grew keeps its place.
    auto *view = qobject_cast<QAbstractItemView *>(parent());
    // Read before the reset, which sends the scroll bar back to 0. Only a model whose parent is
    // the view can do this; with another parent the rows are still reset, but no position is
    // restored.
    const int kept = view != nullptr ? view->verticalScrollBar()->value() : 0;
    beginResetModel();
    m_count = count;
    m_spinner = moreSpinner;
    endResetModel();
    if (view != nullptr) {
        // Lays the rows out at once, because the scroll bar cuts a value down to its current range
        // and that range has to cover the new rows first. After a list has shrunk, the kept value
        // ends at the new maximum.
        view->doItemsLayout();
        view->verticalScrollBar()->setValue(kept);
    }
}

// With 25 entries there are 26 rows and row 25 is the footer; an empty list still has its footer
// at row 0. A valid parent gets 0 because the list is flat.
int AuditRowsModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_count + 1;
}

QVariant AuditRowsModel::data(const QModelIndex &index, int role) const {
    if (role == kFooterRole) {
        return index.row() >= m_count;
    }
    // The display role is empty too: the delegates draw from their own lists, so nothing that
    // relies on the model's text will find any.
    return {};
}

void paintAuditFooter(QPainter *painter, const QRect &rect, bool spinner) {
    if (!spinner) {
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(auditlook::blue(), 2.5, Qt::SolidLine, Qt::RoundCap));
    const QRectF ring(rect.center().x() - 10, rect.center().y() - 10, 20, 20);
    // Angles count in sixteenths of a degree, and a negative span runs clockwise: from the top,
    // three quarters round to the left side. Each call draws the same arc.
    painter->drawArc(ring, 90 * 16, -270 * 16);
    painter->restore();
}

// Shared with paint so that the drawn button and its rect cannot drift apart. For a row at 0, 0 of
// 400 by 84 the tile is 76 high, its right() is 399 and its centre y is 37, so the button starts
// at 303, 21.
QRect AuditProductDelegate::auditButtonIn(const QRect &rowRect) {
    const QRect tile = rowRect.adjusted(0, 0, 0, -kGap);
    return {tile.right() - 12 - 84, tile.center().y() - 16, 84, 32};
}

QSize AuditProductDelegate::sizeHint(const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const {
    return auditRowSize(option, index, kTileHeight + kGap);
}

void AuditProductDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const {
    if (const std::optional<bool> spinner = auditFooterSpinner(index)) {
        paintAuditFooter(painter, option.rect, *spinner);
        return;
    }
    // The model's count and the list change at different moments, so a repaint in between can ask
    // for a row the list no longer has. The list is not owned here and has to outlive the
    // delegate.
    if (index.row() >= m_rows->size()) {
        return;
    }
    const StockListDatum &row = *m_rows->at(index.row());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect tile = option.rect.adjusted(0, 0, 0, -kGap);
    auditRowsCard(painter, tile);
    const QRect button = auditButtonIn(option.rect);
    const int textLeft = tile.left() + 14;
    // The text ends 12 pixels before the button. In the 400 pixel row above that leaves 303 - 12 -
    // 14 = 277.
    const int textWidth = button.left() - 12 - textLeft;

    painter->setFont(auditRowsFont(option.widget, 14, 600));
    painter->setPen(auditlook::text());
    const QString title = painter->fontMetrics().elidedText(StockAudit::_productTitle(row),
                                                            Qt::ElideRight, textWidth);
    painter->drawText(QRect(textLeft, tile.top() + 10, textWidth, 20),
                      Qt::AlignLeft | Qt::AlignVCenter, title);

    // The font is set before any measuring, since fontMetrics follows the painter's current font.
    painter->setFont(auditRowsFont(option.widget, 12, 400));
    painter->setPen(auditlook::grey());
    // The code line takes the left half and the chip the right, so a long code is cut short rather
    // than run under the chip.
    const int half = textWidth / 2;
    painter->drawText(
        QRect(textLeft, tile.top() + 32, half, 32), Qt::AlignLeft | Qt::AlignVCenter,
        painter->fontMetrics().elidedText(StockAudit::codeLine(row), Qt::ElideRight, half));

    const QString chip =
        QStringLiteral("Portal: ") + StockAudit::_fmtQty(StockAudit::_portalQty(row));
    // The chip is its text plus 8 pixels at each side, but never wider than its half; the text is
    // elided only when that limit bites.
    const int chipWidth = qMin(painter->fontMetrics().horizontalAdvance(chip) + 16, half);
    const QRect chipRect(textLeft + half, tile.top() + 38, chipWidth, 22);
    QPainterPath chipPath;
    chipPath.addRoundedRect(QRectF(chipRect), 11, 11);
    QColor tint = auditlook::blue();
    tint.setAlphaF(0.12);
    painter->fillPath(chipPath, tint);
    painter->setPen(auditlook::blue());
    painter->drawText(chipRect, Qt::AlignCenter,
                      painter->fontMetrics().elidedText(chip, Qt::ElideRight, chipWidth - 8));

    // This is paint and no widget, so a click has to be compared with auditButtonIn to count as a
    // press.
    QPainterPath buttonPath;
    buttonPath.addRoundedRect(QRectF(button), 8, 8);
    painter->fillPath(buttonPath, auditlook::blue());
    painter->setPen(Qt::white);
    painter->setFont(auditRowsFont(option.widget, 13, 600));
    painter->drawText(button, Qt::AlignCenter, QStringLiteral("Audit  \u2192"));
    painter->restore();
}

// The plus is added only above zero; for zero and below the text of _fmtQty stands as it is.
QString AuditLogDelegate::settledText(const StockLogDatum &row) {
    const Decimal difference = StockAudit::logValues(row).difference;
    const QString sign = difference > Decimal() ? QStringLiteral("+") : QString();
    return sign + StockAudit::_fmtQty(difference) + QStringLiteral(" Settled");
}

// Uses the same difference as settledText, so sign and colour agree: green above zero, red below,
// blue at zero.
QColor AuditLogDelegate::settledColour(const StockLogDatum &row) {
    const Decimal difference = StockAudit::logValues(row).difference;
    if (difference > Decimal()) {
        return auditlook::green();
    }
    return difference < Decimal() ? auditlook::red() : auditlook::blue();
}

QSize AuditLogDelegate::sizeHint(const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const {
    return auditRowSize(option, index, kTileHeight + kGap);
}

void AuditLogDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const {
    if (const std::optional<bool> spinner = auditFooterSpinner(index)) {
        paintAuditFooter(painter, option.rect, *spinner);
        return;
    }
    if (index.row() >= m_rows->size()) {
        return;
    }
    const StockLogDatum &row = m_rows->at(index.row());
    const StockAudit::LogValues values = StockAudit::logValues(row);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect tile = option.rect.adjusted(0, 0, 0, -kGap);
    auditRowsCard(painter, tile);

    // The settled text is measured first and keeps its full width; the name and the detail line
    // share what is left. With a tile right() of 399 and a settledWidth of 100 it starts at 285,
    // leaving 285 - 12 - 14 = 259.
    painter->setFont(auditRowsFont(option.widget, 13, 600));
    const QString settled = settledText(row);
    const int settledWidth = painter->fontMetrics().horizontalAdvance(settled) + 4;
    const QRect settledRect(tile.right() - 14 - settledWidth, tile.top(), settledWidth,
                            tile.height());
    painter->setPen(settledColour(row));
    painter->drawText(settledRect, Qt::AlignRight | Qt::AlignVCenter, settled);

    const int left = tile.left() + 14;
    const int width = settledRect.left() - 12 - left;
    painter->setFont(auditRowsFont(option.widget, 14, 600));
    painter->setPen(auditlook::text());
    painter->drawText(QRect(left, tile.top() + 10, width, 20), Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(row.stock_name.value_or(QString()),
                                                        Qt::ElideRight, width));

    // One line in three colours: portal, the actual count in green, the reason.
    const QString portal =
        QStringLiteral("Portal: ") + StockAudit::_fmtQty(values.system) + QStringLiteral(" ");
    const QString actual =
        QStringLiteral("Actual: ") + StockAudit::_fmtQty(values.actual) + QStringLiteral(" ");
    const QString separator = QStringLiteral("\u2022 ");
    const QString reason = row.adjustment_reason.value_or(QString());
    const QFont plain = auditRowsFont(option.widget, 12, 400);
    const QFont strong = auditRowsFont(option.widget, 12, 600);
    const struct {
        QString text;
        QFont font;
        QColor colour;
    } pieces[] = {{portal, plain, auditlook::grey()},
                  {separator, plain, auditlook::grey()},
                  {actual, strong, auditlook::green()},
                  {separator, plain, auditlook::grey()},
                  {reason, plain, auditlook::grey()}};
    int x = left;
    const int lineTop = tile.top() + 34;
    for (const auto &piece : pieces) {
        // Each piece is measured in the font it is drawn in, as the heavier one runs wider and
        // would otherwise overlap the next.
        const QFontMetrics metrics(piece.font);
        // The room shrinks as x moves on: of 259 pixels, a first piece of 70 leaves 189. The
        // reason comes last, so it is the first to be cut when the line is too long.
        const int room = left + width - x;
        if (room <= 0) {
            break;
        }
        const QString shown = metrics.elidedText(piece.text, Qt::ElideRight, room);
        painter->setFont(piece.font);
        painter->setPen(piece.colour);
        painter->drawText(QRect(x, lineTop, room, 20), Qt::AlignLeft | Qt::AlignVCenter, shown);
        x += metrics.horizontalAdvance(shown);
    }
    painter->restore();
}
