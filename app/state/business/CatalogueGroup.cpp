/*
 * Requests catalogue data from the server and keeps the decoded result in members that screens
 * read after a notify(). A request raises its loading flag or opens a loading box, sends through
 * m_services, and in the reply callback stores data or shows a message, settles the flags,
 * notifies and then calls done. Stock pages take a longer path: a reader builds the records off
 * the UI thread, applyStockPage checks the request's ticket, and takePage merges the rows with the
 * cart rows held by m_cartCarry. Product, unit, serial and suggestion loads compare a scope number
 * taken at sending, so a reply for a business already left is dropped.
 */
#include "state/business/CatalogueGroup.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QSet>

#include "core/base/Notices.h"
#include "core/gateway/RowsReader.h"
#include "engine/LogCategory.h"
#include "models/RowLists.h"
#include "models/rules/Converters.h"
#include "state/AddBusinesProvider.h"

TANDIRO_LOGGING_CATEGORY(lcCatalogue, "tandiro.business.catalogue")

namespace business {

namespace {

using CatalogueJson = nlohmann::ordered_json;

// A stock page as read off the UI thread.
struct StockPageRead {
    // Stays false when the server refused the request, and model is then left empty. A set model
    // can still hold a read error, so applyStockPage tests the page pointer, status, the optional
    // and the result in turn.
    bool status = false;
    std::optional<rules::ReadResult<StockListModel>> model;
    int skipped = 0;  // rows that did not read, left out
    QString firstSkipped;
};

// Removes rows by object identity, not by stock id: another row object with an equal id stays. The
// set keeps the pass linear, which matters with lists of thousands of rows, and the rows that stay
// keep their order.
void dropRows(QList<StockRow> &rows, const QList<StockRow> &leaving) {
    if (leaving.isEmpty()) {
        return;
    }
    QSet<const StockListDatum *> out;
    out.reserve(leaving.size());
    for (const StockRow &row : leaving) {
        out.insert(row.get());
    }
    rows.removeIf([&out](const StockRow &row) { return out.contains(row.get()); });
}

}  // namespace

// Hands the rows over and leaves the member empty, so a second call returns nothing until another
// load finishes with cart rows that were not found.
QList<StockRow> CatalogueGroup::takeCartRowsGone() {
    return std::exchange(m_cartRowsGone, {});
}

// A linear scan where the first match wins. The returned handle shares the row object with the
// lists, so a write through it, such as the serial units stored by Getstock_imei_list, shows
// wherever that row is held.
StockRow CatalogueGroup::displayedRowWithStockId(qint64 id) const {
    for (const StockRow &row : m_displayedStockList) {
        if (row->stock_id == id) {
            return row;
        }
    }
    return nullptr;
}

// A first load is accepted even while another load runs, and overtakes it through the ticket. The
// reply ends in applyStockPage, which is the only place here that turns the loading flags off for
// a request that was sent and not overtaken.
void CatalogueGroup::getStock_list(bool loadMore, const QString &posType, const QString &shopId,
                                   QObject *context, Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    // The refusal comes before a ticket is taken. Taking one first would make the load already
    // under way look outdated, and its page would be thrown away.
    if (loadMore && (m_stockListLoading || m_stockListLoadingMore || !m_stockListHasMore)) {
        m_services.later([done] { done(false); });
        return;
    }
    // Both kinds of load draw from one sequence, so a first load also outdates a load-more still
    // waiting for its reply, which would otherwise append rows of the old list to the new one.
    const RequestSequence::Ticket ticket = m_stockListSeq.next();
    if (loadMore) {
        m_stockListLoadingMore = true;
        // Raised before sending because the request reads the page number from this member.
        // applyStockPage takes the step back if the page can't be applied.
        ++m_stockListPage;
    } else {
        m_stockListLoading = true;
        // An overtaken load-more returns early in applyStockPage without clearing its flag, so the
        // flag has to be cleared here or it would stay on during the new load.
        m_stockListLoadingMore = false;
        m_stockListFailed = false;
        m_stockListPage = 1;
        m_stockListPosType = posType;
        m_stockListShopId = shopId;
        // The bill lives in these rows: while the first page is read only they stay.
        m_cartCarry.collect(m_stockList);
        // Must follow collect(), which reads the cart rows out of the old list; assigning first
        // would lose the bill. The displayed list is set from the same rows, so a screen redrawn
        // by the notify below shows the cart rows only.
        m_stockList = m_cartCarry.waiting();
        m_displayedStockList = m_stockList;
        m_stockListHasMore = true;
    }
    m_services.notify();

    CatalogueJson params = CatalogueJson::object();
    params["limit"] = std::to_string(kStockPageSize);
    params["shop_id"] = BusinessServices::utf8(shopId);
    params["product_id"] = nullptr;
    params["variant_id"] = nullptr;
    params["search"] = nullptr;
    params["tracking_type"] = nullptr;
    params["low_stock"] = nullptr;
    params["pos_type"] = BusinessServices::utf8(posType);
    params["page"] = std::to_string(m_stockListPage);
    // A page of 1000 rows takes longer to read than a frame: the records are made where
    // the reply was decoded, and the tree goes there too.
    m_services.sendReadingBody(
        QStringLiteral("Stock_list Api"), HttpMethod::get, params,
        QStringLiteral("product/stock/list"),
        lenientRowsReader<StockListModel>(
            [](const ApiReply &reply, rules::LenientRead<StockListModel> &&read) {
                // The reader runs off the UI thread, so it captures nothing of this object and
                // puts all it learns in the page. The pointer travels as const void, and
                // applyStockPage casts it back to StockPageRead without a check, so the two types
                // must be changed together.
                auto page = std::make_shared<StockPageRead>();
                page->status = reply.isTrue("status");
                if (page->status) {
                    page->model = std::move(read.record);
                    page->skipped = read.skipped;
                    page->firstSkipped = read.firstSkipped.text();
                }
                return std::shared_ptr<const void>(std::move(page));
            }),
        [this, loadMore, ticket, done](const ApiReply &reply) {
            applyStockPage(reply, loadMore, ticket, done);
        });
}

// Back on the owner's side: decides whether the reply still counts, folds its rows in through
// takePage, then settles page number and flags before telling listeners and the caller.
void CatalogueGroup::applyStockPage(const ApiReply &reply, bool loadMore,
                                    RequestSequence::Ticket ticket, Completion<bool> done) {
    // A newer stock request owns the lists, the page and the flags now.
    if (!m_stockListSeq.isLatest(ticket)) {
        // Nothing is cleared on this path: turning a flag off here would end the loading state of
        // the request that replaced this one.
        done(false);
        return;
    }
    bool applied = false;
    const auto *page = static_cast<const StockPageRead *>(reply.read.get());
    // Three ways to have nothing to apply: no reader result, a refusal by the server, or no model.
    // They all leave applied false, as does a model that failed to read.
    if (page != nullptr && page->status && page->model) {
        const rules::ReadResult<StockListModel> &model = *page->model;
        if (page->skipped > 0) {
            qCWarning(lcCatalogue).noquote() << "Stock_list:" << page->skipped
                                             << "rows not read, the first:" << page->firstSkipped;
        }
        if (model) {
            // A copy, since the page behind reply.read is const. Its row list is then moved out,
            // merged and put back, because merge can swap in a carried row object for one the
            // server sent. Without putting it back, the model would hold different objects from
            // the lists.
            m_stockListModel = model.value();
            QList<StockRow> rows;
            if (m_stockListModel->data) {
                rows = std::exchange(m_stockListModel->data->data, {});
            }
            QList<StockRow> taken = takePage(std::move(rows), loadMore);
            if (m_stockListModel->data) {
                m_stockListModel->data->data = std::move(taken);
            }
            applied = true;
        } else {
            qCWarning(lcCatalogue).noquote()
                << "Stock_list reply not read:" << model.error().text();
        }
    }
    // Lets the same page be asked for again: with page 3 loaded, a failed load-more went to 4 and
    // returns to 3, so the next one asks for 4 rather than skipping to 5.
    if (loadMore && !applied) {
        --m_stockListPage;
    }
    if (!loadMore) {
        // Only a first load sets this. A failed load-more leaves rows on screen, and they should
        // not be replaced by a failure state.
        m_stockListFailed = !applied;
    }
    // Only the latest ticket gets this far, so no other stock load still needs either flag. They
    // are cleared before notify and done, so a caller may start the next load from its callback
    // without being refused.
    m_stockListLoading = false;
    m_stockListLoadingMore = false;
    m_services.notify();
    done(applied);
}

// Example: cart rows A and B wait, and page 1 brings 1000 rows including A. The list becomes those
// 1000 plus B, 1001 in all. Page 2 brings 40 rows. If B is among them, it leaves its waiting place
// and the list ends at 1040; if not, B is dropped, the list also has 1040 rows, and B goes to
// m_cartRowsGone.
QList<StockRow> CatalogueGroup::takePage(QList<StockRow> rows, bool loadMore) {
    // Measured before the rows are moved into merge. A page of 1000 rows means another may follow,
    // even if that one turns out empty; 999 ends the list.
    const bool more = rows.size() >= kStockPageSize;
    QList<StockRow> found;
    QList<StockRow> page = m_cartCarry.merge(std::move(rows), &found);
    if (loadMore) {
        // A cart row found again moves from where it waited to its place in the page.
        dropRows(m_stockList, found);
        m_stockList.append(page);
    } else {
        // Replaces the carried rows that stood in during the load. Those found are already in the
        // page, and those not found are appended only while later pages may still bring them.
        m_stockList = page;
        if (more) {
            m_stockList.append(m_cartCarry.waiting());
        }
    }
    m_stockListHasMore = more;
    if (!more) {
        if (loadMore) {
            // Needed only after a load-more, since a short first page never appended the waiting
            // rows. It reads waiting() before finish() ends the carry.
            dropRows(m_stockList, m_cartCarry.waiting());
        }
        // Appended rather than assigned, so rows from an earlier load that nobody has taken yet
        // are kept.
        m_cartRowsGone.append(m_cartCarry.finish());
    }
    // Set after the last change to m_stockList; both lists must end with the same rows in the same
    // order.
    m_displayedStockList = m_stockList;
    return page;
}

void CatalogueGroup::getproduct_list(const QString &businessId, QObject *context,
                                     Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    // Emptied and announced before the request, so the old products are not shown during the load.
    // If the load fails, the list stays empty.
    m_productList = {};
    m_services.notify();
    CatalogueJson params = CatalogueJson::object();
    params["limit"] = "all";
    params["business_id"] = BusinessServices::utf8(businessId);
    params["type"] = "product";
    // "limit": "all" brings the whole catalogue: its rows are read one by one where the reply
    // is decoded.
    m_services.sendReadingBody(
        QStringLiteral("product_list Api"), HttpMethod::get, params,
        QStringLiteral("bussiness/product/list"),
        rowsReader<ProductListModel>(
            [](const ApiReply &, rules::ReadResult<ProductListModel> &&model) {
                // The reader's result, good or failed, is passed on whole. The callback casts it
                // back to this exact type, so both places have to change together.
                return std::shared_ptr<const void>(
                    std::make_shared<rules::ReadResult<ProductListModel>>(std::move(model)));
            }),
        [this, scope = m_services.scopeGeneration(), done](const ApiReply &reply) {
            // The scope number was taken when the request was built. A mismatch means these
            // products belong to a business no longer open, so the members stay as they are.
            if (!m_services.inScope(scope)) {
                done(false);  // the business left
                return;
            }
            bool ok = false;
            const auto *read =
                static_cast<const rules::ReadResult<ProductListModel> *>(reply.read.get());
            if (reply.isEmptyText()) {
                // nothing to apply
            } else if (reply.isTrue("success")) {
                // Without a record the reader gave up and left the whole tree.
                const rules::ReadResult<ProductListModel> model =
                    read ? *read : ProductListModel::fromJson(reply.json);
                if (model) {
                    m_productListModel = model.value();
                    // Copied out of the model, so the list and the model are separate from here
                    // on: a later change to one does not reach the other.
                    m_productList = m_productListModel->data;
                    ok = true;
                    m_services.notify();
                } else {
                    qCWarning(lcCatalogue).noquote()
                        << "product_list reply not read:" << model.error().text();
                }
            } else if (const auto msg = BusinessServices::textOf(reply, "message")) {
                m_services.toast(*msg);
            }
            m_services.notify();
            done(ok);
        });
}

// The product is not removed locally: a confirmed delete leads to a full reload instead.
void CatalogueGroup::Product_Delete(const QString &businessId, QObject *context,
                                    const QString &productId, const QString &variantId,
                                    Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    const std::function<void()> closeLoading = m_services.openLoading(context);
    m_services.notify();
    FormData form;
    form.addField(QStringLiteral("product_id"), productId);
    form.addField(QStringLiteral("variant_id"), variantId);
    m_services.sendForm(QStringLiteral("product_delete Api"), context, HttpMethod::delete_, form,
                        QStringLiteral("bussiness/product/delete"),
                        [this, businessId, closeLoading, done](const ApiReply &reply) {
                            // Called before the reply is examined, so the loading box closes on
                            // each outcome, including an empty or unreadable reply.
                            closeLoading();
                            bool deleted = false;
                            if (reply.isEmptyText()) {
                                // nothing to apply
                            } else if (!reply.isObject()) {
                                qCWarning(lcCatalogue) << "product_delete reply not read";
                            } else if (reply.isTrue("status")) {
                                deleted = true;
                                // Empties the product list at once and fills it when its own reply
                                // comes. done below does not wait for that, so a caller told true
                                // may still see an empty list.
                                getproduct_list(businessId);
                                m_services.notify();
                            } else if (const auto msg = BusinessServices::textOf(reply, "msg")) {
                                // This endpoint tells its refusal under msg.
                                m_services.toast(*msg);
                            }
                            m_services.notify();
                            done(deleted);
                        });
}

void CatalogueGroup::getunit_list(QObject *context, Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    m_unitListLoading = true;
    m_services.notify();
    CatalogueJson params = CatalogueJson::object();
    params["business_id"] = BusinessServices::utf8(m_owner.selectedBusinessId());
    m_services.send(QStringLiteral("unit_list Api"), HttpMethod::get, params,
                    QStringLiteral("bussiness/product/unit_list"),
                    [this, scope = m_services.scopeGeneration(), done](const ApiReply &reply) {
                        if (!m_services.inScope(scope)) {
                            done(false);  // the business left
                            return;
                        }
                        bool ok = false;
                        if (reply.isEmptyText()) {
                            // nothing to apply
                        } else if (reply.isTrue("success")) {
                            auto model = UnitListModel::fromJson(reply.json);
                            if (model) {
                                m_unitListModel = std::move(model).value();
                                m_allUnits = m_unitListModel->data;
                                // Rebuilt from zero on each load, otherwise a reload after
                                // setUnitMap would list units twice. A unit counts as the
                                // business's own when it has a mapping_id: with 10 units of which
                                // 3 are mapped, m_allUnits has 10 and m_businessUnits 3.
                                m_businessUnits.clear();
                                for (const UniListDatum &unit : std::as_const(m_allUnits)) {
                                    if (unit.mapping_id) {
                                        m_businessUnits.append(unit);
                                    }
                                }
                                // Cleared before this first notify, so a listener that sees the
                                // new units does not also see them as still loading. The same line
                                // after the branches covers the replies that gave no units.
                                m_unitListLoading = false;
                                ok = true;
                                m_services.notify();
                            } else {
                                qCWarning(lcCatalogue).noquote()
                                    << "unit_list reply not read:" << model.error().text();
                            }
                        } else if (const auto msg = BusinessServices::textOf(reply, "message")) {
                            m_services.toast(*msg);
                        }
                        m_unitListLoading = false;
                        m_services.notify();
                        done(ok);
                    });
}

// Posts the given ids as one array; an empty list is sent as an empty array, not left out. The
// unit lists here change only through the reload after success.
void CatalogueGroup::setUnitMap(const QString &businessId, QObject *context,
                                const QList<qint64> &unitIds, Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    m_unitMapSaving = true;
    const std::function<void()> closeLoading = m_services.openLoading(context);
    m_services.notify();
    CatalogueJson ids = CatalogueJson::array();
    for (const qint64 id : unitIds) {
        ids.push_back(id);
    }
    CatalogueJson body = CatalogueJson::object();
    body["business_id"] = BusinessServices::utf8(businessId);
    body["unit_ids"] = std::move(ids);
    // The screen may be destroyed before the reply arrives. The guarded pointer then gives null,
    // where a captured raw pointer would dangle.
    const QPointer<QObject> screen(context);
    m_services.send(
        QStringLiteral("bussiness_unit_mapp Api"), HttpMethod::post, body,
        QStringLiteral("bussiness_unit_mapp/upsert"),
        [this, screen, closeLoading, done](const ApiReply &reply) {
            bool saved = false;
            if (!reply.isObject()) {
                m_services.snackBar(screen.data(),
                                    QStringLiteral("Save units something went wrong"));
            } else if (reply.isTrue("success")) {
                saved = true;
                m_services.snackBar(screen.data(), BusinessServices::textOr(reply, "message", {}));
                // Brings the new mapping_id values, from which m_businessUnits is rebuilt.
                // done(saved) is called without waiting for it.
                getunit_list();
            } else {
                m_services.snackBar(screen.data(),
                                    BusinessServices::textOr(
                                        reply, "message", QStringLiteral("Failed to save units")));
            }
            closeLoading();
            m_unitMapSaving = false;
            m_services.notify();
            done(saved);
        });
}

// The old hits are dropped before the request, so a failed search ends with an empty list and not
// with the pictures of an earlier query.
void CatalogueGroup::ImageSearch(const QString &query, QObject *context, Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    m_imageSearching = true;
    m_imageSearchResults = {};
    m_services.notify();
    CatalogueJson body = CatalogueJson::object();
    body["query"] = BusinessServices::utf8(query);
    m_services.send(QStringLiteral("imagesearch Api"), HttpMethod::post, body,
                    QStringLiteral("kel/search"), [this, done](const ApiReply &reply) {
                        bool ok = false;
                        // An absent or empty reply ends without a message from this method; the
                        // caller learns of it only through done(false). The other failures show a
                        // toast.
                        if (reply.kind == ApiReply::Kind::Absent || reply.isEmptyText()) {
                            // nothing to apply
                        } else if (!reply.isObject()) {
                            m_services.toast(QStringLiteral("Failed to imagesearch"));
                        } else if (reply.isTrue("success")) {
                            auto model = SearchImageModel::fromJson(reply.json);
                            if (model) {
                                m_imageSearchModel = std::move(model).value();
                                m_imageSearchResults = m_imageSearchModel->data;
                                ok = true;
                            } else {
                                qCWarning(lcCatalogue).noquote()
                                    << "imagesearch reply not read:" << model.error().text();
                                m_services.toast(QStringLiteral("Failed to imagesearch"));
                            }
                        } else {
                            m_services.toast(BusinessServices::textOr(
                                reply, "message", QStringLiteral("Something went wrong")));
                        }
                        m_imageSearching = false;
                        m_services.notify();
                        done(ok);
                    });
}

// The result is left in m_serialList, and done carries no success value. On a failed load that
// list keeps what it held before, so it may belong to the item asked for earlier.
void CatalogueGroup::Getstock_imei_list(const QString &stockId, QObject *context, Completion<> fn) {
    const Completion<> done(context, std::move(fn));
    const std::optional<qint64> id = rules::parseWholeText(stockId);
    // An id that is not a whole number finds no row, so the request is sent but its reply has no
    // row to go to. A row with an empty imei list is also asked for each time, since empty can't
    // be told apart from not yet loaded.
    if (const StockRow row = id ? displayedRowWithStockId(*id) : nullptr;
        row && !row->imei.isEmpty()) {
        m_serialList = row->imei;
        m_services.notify();
        m_services.later([done] { done(); });
        return;
    }
    m_serialListLoading = true;
    m_services.notify();
    CatalogueJson params = CatalogueJson::object();
    params["stock_id"] = BusinessServices::utf8(stockId);
    m_services.send(QStringLiteral("stock_imei_list Api"), HttpMethod::get, params,
                    QStringLiteral("product/stock/imei-list"),
                    [this, id, scope = m_services.scopeGeneration(), done](const ApiReply &reply) {
                        if (!m_services.inScope(scope)) {
                            done();  // the business left
                            return;
                        }
                        if (reply.isEmptyText()) {
                            // nothing to apply
                        } else if (reply.isTrue("status")) {
                            // Found again: the lists may have been reloaded meanwhile.
                            if (const StockRow row = id ? displayedRowWithStockId(*id) : nullptr) {
                                const CatalogueJson &data = rules::valueAt(reply.json, "data");
                                const CatalogueJson &items = rules::valueAt(data, "data");
                                QList<ImeiDatum> serials;
                                // A null list counts as read and means no units, so it clears both
                                // the row and the current list. Any other non-array value counts
                                // as unread and changes neither.
                                bool read = items.is_array() || items.is_null();
                                if (items.is_array()) {
                                    serials.reserve(qsizetype(items.size()));
                                    for (const CatalogueJson &item : items) {
                                        auto serial = ImeiDatum::fromJson(item);
                                        if (!serial) {
                                            qCWarning(lcCatalogue).noquote()
                                                << "stock_imei_list reply not read:"
                                                << serial.error().text();
                                            // One unreadable unit rejects the whole reply. Keeping
                                            // the part read so far would make the row look
                                            // complete, and the shortcut at the top of the method
                                            // would go on answering from it.
                                            read = false;
                                            break;
                                        }
                                        serials.append(std::move(serial).value());
                                    }
                                }
                                if (read) {
                                    // Copied to the row first, then moved to the current list; the
                                    // other order would store an emptied list in the row.
                                    row->imei = serials;
                                    m_serialList = std::move(serials);
                                    m_services.notify();
                                }
                            }
                        } else if (const auto msg = BusinessServices::textOf(reply, "message")) {
                            m_services.toast(*msg);
                        }
                        m_serialListLoading = false;
                        m_services.notify();
                        done();
                    });
}

// A null row is allowed: only the current serial list changes then. The row gets its copy before
// the units are moved away.
void CatalogueGroup::setSerialList(const StockRow &row, QList<ImeiDatum> serials) {
    if (row) {
        row->imei = serials;
    }
    m_serialList = std::move(serials);
    m_services.notify();
}

void CatalogueGroup::Product_autocomplete(const QString &keyword, QObject *context,
                                          Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    // Spaces at the ends do not count: "ab " has 2 characters after trimming and sends nothing,
    // while "abc" is sent. The keyword goes out as typed, untrimmed.
    if (keyword.trimmed().size() < 3) {
        m_autocompleteLoading = false;
        m_services.notify();
        m_services.later([done] { done(false); });
        return;
    }
    m_autocompleteLoading = true;
    // Cleared before sending, so suggestions for the previous keyword are not shown against the
    // new one, and an empty reply leaves none.
    m_productSuggestions = {};
    m_services.notify();
    CatalogueJson params = CatalogueJson::object();
    params["keyword"] = BusinessServices::utf8(keyword);
    m_services.send(QStringLiteral("Product_autocomplete Api"), HttpMethod::get, params,
                    QStringLiteral("product/autocomplete"),
                    [this, scope = m_services.scopeGeneration(), done](const ApiReply &reply) {
                        if (!m_services.inScope(scope)) {
                            done(false);  // the business left
                            return;
                        }
                        bool ok = false;
                        if (reply.isEmptyText()) {
                            // nothing to apply
                        } else if (!reply.isObject()) {
                            m_productSuggestions = {};
                        } else if (reply.isTrue("status")) {
                            auto model = PrpductAutocompleteListModel::fromJson(reply.json);
                            if (model) {
                                m_autocompleteModel = std::move(model).value();
                                m_productSuggestions = m_autocompleteModel->data;
                                ok = true;
                            } else {
                                qCWarning(lcCatalogue).noquote()
                                    << "Product_autocomplete reply not read:"
                                    << model.error().text();
                                m_productSuggestions = {};
                            }
                        } else {
                            m_services.toast(BusinessServices::textOr(
                                reply, "message", QStringLiteral("Failed to load products")));
                            m_productSuggestions = {};
                        }
                        m_autocompleteLoading = false;
                        m_services.notify();
                        done(ok);
                    });
}

// Resets state without a notify, so the caller has to announce the change once its own state is
// settled.
void CatalogueGroup::leaveCatalogue() {
    // Draws a ticket that no request uses. A stock reply still under way then fails the isLatest
    // check and can't put the old business's rows back.
    m_stockListSeq.next();
    m_stockList.clear();
    m_displayedStockList.clear();
    m_stockListModel.reset();
    // Zero means no page asked for yet; a first load sets 1.
    m_stockListPage = 0;
    m_stockListLoading = false;
    m_stockListLoadingMore = false;
    m_stockListFailed = false;
    m_stockListHasMore = true;
    m_stockListPosType.clear();
    m_stockListShopId.clear();
    // A fresh carry forgets the waiting cart rows, which would otherwise be merged into the next
    // business's first page.
    m_cartCarry = StockCartCarry();
    m_cartRowsGone.clear();
    m_productList.clear();
    m_productListModel.reset();
    m_businessUnits.clear();
    m_unitListModel.reset();
    // The loading flags are reset here because replies from the old scope return before they reach
    // the lines that clear them.
    m_unitListLoading = false;
    m_unitMapSaving = false;
    m_serialList.clear();
    m_serialListLoading = false;
    m_productSuggestions.clear();
    m_autocompleteModel.reset();
    m_autocompleteLoading = false;
}

}  // namespace business
