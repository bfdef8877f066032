#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

#include "catalogue/itemlist/rules/FoldedTextIndex.h"
#include "models/StockListModel.h"

// What the item list shows of the stock rows, apart from any widget: the shown items, the
// menu labels of an item, the low-stock and stock-figure rules, the grid's columns.
namespace itemlist {

// Who opened the list: bill entry's picker, catalogue management or the sticker choice.
enum class StockType { StockAdd, StockEdit, GenerateBarcode };

// The menu filter that shows every item.
inline const QString kAllMenuLabels = QStringLiteral("all");

// The menu-label ids of an item, as trimmed texts, empty ones dropped.
QStringList menuItemLabels(const StockListDatum &item);

// A barcode in its text form, whatever kind the server sent it as.
QString barcodeText(const rules::Json &barcode);

// What tells a barcode apart without reading its text, for a search index's key: its kind,
// and its number or where its text lies (a barcode given another text holds another; a
// walk that read each row's text too would wait on one more place in memory a row).
std::array<quint64, 3> barcodeKey(const rules::Json &barcode);

// Asks memory early for the searched fields of the rows a walk at place i reaches soon:
// rows lie far apart, and a walk that waits on each in turn is several times slower.
void prefetchSearchedFields(const QList<StockRow> &rows, qsizetype i);

// The search over name, variant, barcode, HSN and SKU, with the mode's and the menu
// label's narrowing. The search text is trimmed and compared without regard to case.
struct ItemQuery {
    StockType mode = StockType::StockAdd;
    QString menuFilter = kAllMenuLabels;
    QString search;
};
bool itemMatches(const StockListDatum &item, const ItemQuery &query);
// The shown items of rows, in their order. One walk over the rows: no lookups inside it.
QList<StockRow> filteredList(const QList<StockRow> &rows, const ItemQuery &query);

// The same search kept fast for a keystroke: one case-folded text per row, made the first
// time the row is searched and made again only when the row's searched fields change,
// all of them scanned at once. Entries follow the rows' places in the list, so no row is
// looked up. A keystroke over the list the index last read, with no change reported since,
// reads only the index: the rows lie far apart, and reading each of them again would cost
// more than the scan.
class ItemSearchIndex {
public:
    QList<StockRow> filter(const QList<StockRow> &rows, const ItemQuery &query);
    // Rows of the list may have changed in place (the state reported a change): the next
    // filter reads every row's searched fields again and makes the changed ones' texts anew.
    void rowsChanged() { m_current = false; }

private:
    FoldedTextIndex m_texts;
    // The list the texts were last brought up to date with, while no change was reported.
    const StockRow *m_listData = nullptr;
    qsizetype m_listSize = -1;
    bool m_current = false;
};

// A text read as a whole number; anything else counts 0.
qint64 cartQuantity(const QString &text);

bool showLowStock(const StockListDatum &item);
// The stock figure a row or tile shows, or none.
std::optional<QString> stockFigure(const StockListDatum &item);
// "/" and the unit type after a price; empty for an item whose stock is not managed.
QString unitSuffix(const StockListDatum &item);
// A price text worth showing: present and neither "0" nor "0.00".
bool priceShown(const std::optional<QString> &text);
// The sale and purchase price texts a row shows.
std::optional<QString> salePriceText(const StockListDatum &item);
std::optional<QString> purchasePriceText(const StockListDatum &item);
bool isBatchTracked(const StockListDatum &item);
bool isSerialTracked(const StockListDatum &item);

// Columns of the grid for an available width: width / 130, held within 3 and 8.
int gridColumns(qreal width);
inline constexpr int kGridGap = 4;
qreal gridTileWidth(qreal width);
inline int gridTileHeight(StockType mode) {
    return mode == StockType::StockAdd ? 190 : 170;
}

// Next pages are asked for once a row within the last five shown becomes visible.
bool wantsNextPage(int visibleRow, int shownCount, bool firstPageLoading, bool hasMore);

}  // namespace itemlist
