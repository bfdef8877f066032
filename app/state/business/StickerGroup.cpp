/*
 * Holds what the user sets for barcode stickers before printing: a count, the text of its input
 * field and a code, each kept by stock id. The count is the number used, and the field text
 * follows it when a button or the final check changes it, but not while the user types. Rows
 * without a stock id are skipped, since nothing could be stored for them. The selection itself
 * lives on the stock rows of the owner, so removing or resetting stickers has to update those rows
 * as well as the maps.
 */
#include "state/business/StickerGroup.h"

#include <limits>

#include "models/rules/Converters.h"
#include "state/AddBusinesProvider.h"

#include <QLoggingCategory>

#include "engine/LogCategory.h"

TANDIRO_LOGGING_CATEGORY(lcStickerRows, "tandiro.business.stickers")

namespace business {

// Stores the count as given, without a range check, and leaves the field text unchanged.
void StickerGroup::setStickerCount(qint64 id, int count) {
    m_stickerCounts.insert(id, count);
    m_services.notify();
}

void StickerGroup::setStickerCountField(qint64 id, const QString &text) {
    m_stickerCountFields.insert(id, text);
    m_services.notify();
}

void StickerGroup::setStickerCode(qint64 id, const QString &code) {
    m_stickerCodes.insert(id, code);
    m_services.notify();
}

// Rewrites only a field already known and never adds one. It does not notify; the callers do so
// once they have finished.
void StickerGroup::showCount(qint64 id, int count) {
    const auto field = m_stickerCountFields.find(id);
    if (field != m_stickerCountFields.end()) {
        *field = QString::number(count);
    }
}

// Turns an unfinished entry into a usable one: a missing count or a 0 left by unreadable text
// becomes 1, in the field too. Counts from 1 up stay as they are.
void StickerGroup::finalizeStickerCount(const StockListDatum &row) {
    if (!row.stock_id) {
        return;
    }
    const qint64 id = *row.stock_id;
    if (m_stickerCounts.value(id, 0) < 1) {
        m_stickerCounts.insert(id, 1);
        showCount(id, 1);
    }
    m_services.notify();
}

void StickerGroup::setStickerCountFromText(const StockListDatum &row, const QString &text) {
    if (!row.stock_id) {
        return;
    }
    const std::optional<qint64> typed = rules::parseWholeText(text);
    // Text that is no whole number, or one outside 1 to the largest int, gives 0. With a 32-bit
    // int, 3000000000 is turned into 0 before the cast could change its value.
    const int count =
        typed && *typed >= 1 && *typed <= std::numeric_limits<int>::max() ? int(*typed) : 0;
    // The field text is not rewritten, so an emptied field stays empty while the user goes on
    // typing.
    m_stickerCounts.insert(*row.stock_id, count);
    m_services.notify();
}

void StickerGroup::increasesticker(const StockListDatum &row) {
    if (!row.stock_id) {
        return;
    }
    const qint64 id = *row.stock_id;
    // A row with no stored count is taken as showing 1, so the first press gives 2. A stored 0
    // gives 1.
    const int count = m_stickerCounts.value(id, 1) + 1;
    m_stickerCounts.insert(id, count);
    showCount(id, count);
    m_services.notify();
}

void StickerGroup::decreasesticker(const StockListDatum &row) {
    if (!row.stock_id) {
        return;
    }
    const qint64 id = *row.stock_id;
    const int count = m_stickerCounts.value(id, 1);
    // One is the lowest count the button reaches: 3 becomes 2, while 1 or a typed 0 stays.
    if (count > 1) {
        m_stickerCounts.insert(id, count - 1);
        showCount(id, count - 1);
    }
    m_services.notify();
}

void StickerGroup::removestickerItem(const StockListDatum &row) {
    if (!row.stock_id) {
        return;
    }
    const qint64 id = *row.stock_id;
    // The full list holds every row the displayed one does, and the rows a search hides.
    for (const StockRow &held : m_owner.stockList()) {
        // A held row without a stock id never equals the wanted one. The search ends at the first
        // match.
        if (held->stock_id == id) {
            held->isSelected = false;
            break;
        }
    }
    m_stickerCountFields.remove(id);
    m_stickerCounts.remove(id);
    m_stickerCodes.remove(id);
    m_services.notify();
}

void StickerGroup::resetBarcodeSelection() {
    // Pointers are used so that the loop walks the owner's own lists. A row in both is simply
    // cleared twice.
    for (const QList<StockRow> *rows : {&m_owner.displayedStockList(), &m_owner.stockList()}) {
        for (const StockRow &row : *rows) {
            row->isSelected = false;
        }
    }
    m_stickerCounts.clear();
    m_stickerCodes.clear();
    // The fields are plain texts; nothing waits for the frame to release them.
    m_stickerCountFields.clear();
    m_services.notify();
}

// Writes into the row itself, so whoever holds the same row sees the new barcode. The codes kept
// by stock id are not changed.
void StickerGroup::applyStickerBarcode(const StockRow &row, const QString &code) {
    if (row) {
        row->barcode = code.toStdString();
        m_services.notify();
    }
}

// The query narrows by shop, product and variant but not by stock id, so the wanted row is picked
// out of the answer. Refusal, unreadable data or no match all complete with null.
void StickerGroup::readStickerRow(const StockListDatum &row, const QString &shopId,
                                  QObject *context, Completion<StockRow> fn) {
    const Completion<StockRow> done(context, std::move(fn));
    if (!row.stock_id) {
        m_services.later([done] { done(nullptr); });
        return;
    }
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    // A single page with a high limit is asked for; no further page follows, so only rows within
    // it can be found.
    params["limit"] = "1000";
    params["shop_id"] = BusinessServices::utf8(shopId);
    // A missing product or variant id is sent as an empty text, keeping the key in the query.
    params["product_id"] = row.productId ? std::to_string(*row.productId) : std::string();
    params["variant_id"] = row.variant_id ? std::to_string(*row.variant_id) : std::string();
    // The same kind of rows as the lists the product was picked from.
    const QString posType = m_owner.stockListPosType();
    params["pos_type"] = posType.isEmpty() ? std::string("1") : BusinessServices::utf8(posType);
    params["page"] = "1";
    // Copied because the handler runs later, when the row passed in may no longer exist.
    const qint64 wanted = *row.stock_id;
    m_services.send(QStringLiteral("Sticker row Api"), HttpMethod::get, params,
                    QStringLiteral("product/stock/list"), [wanted, done](const ApiReply &reply) {
                        StockRow found;
                        if (reply.isObject() && reply.isTrue("status")) {
                            rules::ReadResult<StockListModel> model =
                                StockListModel::fromJson(reply.json);
                            if (!model) {
                                qCDebug(lcStickerRows).noquote()
                                    << "Sticker row not read:" << model.error().text();
                            } else if (model.value().data) {
                                for (const StockRow &candidate : model.value().data->data) {
                                    // Empty list entries are passed over before their id is read.
                                    if (candidate && candidate->stock_id == wanted) {
                                        found = candidate;
                                        break;
                                    }
                                }
                            }
                        }
                        done(found);
                    });
}

// Unlike resetBarcodeSelection, this neither unmarks the selected rows nor notifies.
void StickerGroup::leaveStickers() {
    m_stickerCounts.clear();
    m_stickerCountFields.clear();
    m_stickerCodes.clear();
}

}  // namespace business
