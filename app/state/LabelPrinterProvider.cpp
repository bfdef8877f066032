/*
 * Keeps a business's label-printer settings in step with the server: pages of the list, one opened
 * setting, creates, updates and the choice of the default. Requests go out through send(); a reply
 * is applied only when it has text and refusedShown lets it pass, and then changed() is emitted
 * before done runs, so listeners see the new state first. List and single loads also carry a
 * ticket, and a reply whose ticket was overtaken only answers false. Creates and updates run
 * through a WriteOnce, each with a check that reads the settings back from the server to learn
 * whether a write took effect.
 */
#include "state/LabelPrinterProvider.h"

#include <QLoggingCategory>

#include "core/base/Notices.h"
#include "core/gateway/Api.h"
#include "core/gateway/ApiEndPoints.h"
#include "engine/LogCategory.h"
#include "models/rules/Converters.h"

TANDIRO_LOGGING_CATEGORY(lcLabelPrinters, "tandiro.labelprinters")

namespace {

using Json = nlohmann::ordered_json;

// Both a test and a side effect: true means the caller must stop, and the server's message, if
// there is one, has then already been shown. A reply that is no object, or whose message is
// missing, empty or not text, still counts as refused but shows nothing.
bool refusedShown(const ApiReply &reply) {
    if (reply.isTrue("status")) {
        return false;
    }
    if (reply.isObject()) {
        const auto it = reply.json.find("message");
        if (it != reply.json.end() && it->is_string() && !it->get<std::string>().empty()) {
            presentNotice({Notice::Kind::Toast, QString::fromStdString(it->get<std::string>()),
                           QString(), nullptr});
        }
    }
    return true;
}

// Called only after refusedShown has let the reply pass, so status is true here. The fallback
// stands in for a message that is missing, empty or not text.
void toastMessageOr(const ApiReply &reply, const QString &fallback) {
    const auto it = reply.json.find("message");
    const QString text =
        it != reply.json.end() && it->is_string() && !it->get<std::string>().empty()
            ? QString::fromStdString(it->get<std::string>())
            : fallback;
    presentNotice({Notice::Kind::Toast, text, QString(), nullptr});
}

// `data`, or its inner `setting` map when it holds one.
std::optional<Setting> settingOf(const ApiReply &reply, const char *what) {
    const auto found = reply.json.find("data");
    if (found == reply.json.end()) {
        return std::nullopt;
    }
    const Json *data = &*found;
    // Callers get the same result for {"data": {"setting": {...}}} and {"data": {...}}. A setting
    // entry that is not an object is ignored, and data itself is then read as the setting.
    if (data->is_object() && data->contains("setting") && (*data)["setting"].is_object()) {
        data = &(*data)["setting"];
    }
    if (!data->is_object()) {
        return std::nullopt;
    }
    auto setting = Setting::fromJson(*data);
    // An unreadable setting is logged and answered as none; `what` tells in the log which
    // operation it came from.
    if (!setting) {
        qCWarning(lcLabelPrinters).noquote() << what << setting.error().text();
        return std::nullopt;
    }
    return std::move(setting).value();
}

}  // namespace

void LabelPrinterProvider::send(const QString &tag, HttpMethod method, const Json &params,
                                const QString &path, std::function<void(const ApiReply &)> handle) {
    Api::request(tag, method, ApiHandler(this, std::move(handle)), params, path);
}

void LabelPrinterProvider::getList(qint64 businessId, bool loadMore, QObject *context,
                                   Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    // One flag serves list, single, update and default calls, so it tells about the latest of them
    // and not about a particular one. create leaves it alone.
    m_lastRequestOk = false;
    if (loadMore) {
        // A missing pagination, page or total counts as 1, so before a first list has loaded the
        // test below reads 1 >= 1 and no further page is requested.
        const qint64 shown = m_pagination && m_pagination->page ? *m_pagination->page : 1;
        const qint64 pages =
            m_pagination && m_pagination->total_pages ? *m_pagination->total_pages : 1;
        if (m_listLoadingMore || m_listLoading || shown >= pages) {
            // Queued so that done runs after getList has returned, as it would with a server
            // reply. With this as the receiver, the call is dropped if the provider is destroyed
            // first.
            QMetaObject::invokeMethod(
                this, [done] { done(false); }, Qt::QueuedConnection);
            return;
        }
        m_listLoadingMore = true;
    } else {
        // A first-page load does not wait for one already running: the newer ticket below outdates
        // it.
        m_listLoading = true;
        m_page = 1;
    }
    Q_EMIT changed();
    // m_page moves on only when a further page has been applied, so a failed load-more asks for
    // the same page again. With m_page at 2 it requests 3, and m_page becomes 3 once those rows
    // are appended.
    const qint64 requested = loadMore ? m_page + 1 : 1;
    const RequestSequence::Ticket ticket = m_listSeq.next();
    send(QStringLiteral("LabelPrinter list Api"), HttpMethod::get, Json::object(),
         ApiEndPoints::LabelPrinterList(businessId, requested),
         [this, loadMore, requested, ticket, done](const ApiReply &reply) {
             // The loading flags stay untouched here because they now belong to the newer load, or
             // were already cleared by leaveBusiness.
             if (!m_listSeq.isLatest(ticket)) {
                 done(false);
                 return;
             }
             // The order matters: an empty reply ends here without a toast, while refusedShown
             // shows the server's message as it is evaluated.
             if (reply.isEmptyText() || refusedShown(reply)) {
                 // nothing to apply
             } else if (auto model = LabelPrinterListModel::fromJson(reply.json)) {
                 m_listReply = std::move(model).value();
                 // A reply without data is still a successful load with no rows, so on the first
                 // page it empties the list. m_listReply holds just the latest page, while
                 // m_settings gathers the rows of the pages loaded so far.
                 const QList<Setting> rows =
                     m_listReply->data ? m_listReply->data->settings : QList<Setting>();
                 m_pagination = m_listReply->data ? m_listReply->data->pagination : std::nullopt;
                 if (loadMore) {
                     m_settings.append(rows);
                     m_page = requested;
                 } else {
                     m_settings = rows;
                 }
                 m_lastRequestOk = true;
             } else {
                 qCWarning(lcLabelPrinters).noquote()
                     << "LabelPrinter list parsing error: " << model.error().text();
             }
             // Both flags are cleared whichever kind of load this was, since a first-page load may
             // have overtaken a load-more whose own reply no longer clears its flag.
             m_listLoading = false;
             m_listLoadingMore = false;
             Q_EMIT changed();
             done(m_lastRequestOk);
         });
}

void LabelPrinterProvider::getSingle(qint64 businessId, qint64 id, QObject *context,
                                     Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    m_lastRequestOk = false;
    m_singleLoading = true;
    // Dropped before the request so that the previous setting is not shown while another loads;
    // after a failed load there is none open.
    m_openSetting.reset();
    Q_EMIT changed();
    const RequestSequence::Ticket ticket = m_singleSeq.next();
    send(QStringLiteral("LabelPrinter single Api"), HttpMethod::get, Json::object(),
         ApiEndPoints::LabelPrinterOne(id, businessId),
         [this, ticket, done](const ApiReply &reply) {
             if (!m_singleSeq.isLatest(ticket)) {
                 done(false);
                 return;
             }
             if (!reply.isEmptyText() && !refusedShown(reply)) {
                 if (auto setting = settingOf(reply, "LabelPrinter single parsing error: ")) {
                     m_openSetting = std::move(setting);
                     m_lastRequestOk = true;
                 }
             }
             m_singleLoading = false;
             Q_EMIT changed();
             done(m_lastRequestOk);
         });
}

void LabelPrinterProvider::create(const Json &payload, QObject *context,
                                  Completion<std::optional<Setting>> fn) {
    const Completion<std::optional<Setting>> done(context, std::move(fn));
    // The local name hides the member function, hence this->send inside the lambda.
    const auto send = [this, payload](const WriteOnce::Reply &reply) {
        this->send(QStringLiteral("LabelPrinter create Api"), HttpMethod::post, payload,
                   QStringLiteral("label_printers"), reply);
    };
    // Counted before the request goes out, as the baseline for findCreated. Existing settings may
    // share the name and size, so finding one on the server would not prove that this create
    // landed; only a higher count does.
    int heldBefore = 0;
    for (const Setting &setting : m_settings) {
        heldBefore += labelSettingIs(setting.toJson(), payload) ? 1 : 0;
    }
    const qint64 business =
        rules::tolerantWhole(rules::valueAt(payload, "business_id")).value_or(0);
    const WriteOnce::Check check = [this, payload, business, heldBefore](
                                       const std::function<void(const WriteOnce::Found &)> &found) {
        findCreated(business, payload, 1, 0, Json(), heldBefore, found);
    };
    m_createWrite.run(context, send, check, [this, done](const std::optional<ApiReply> &answer) {
        std::optional<Setting> created;
        if (answer && !answer->isEmptyText() && !refusedShown(*answer)) {
            // done gets none also when the reply was accepted but its setting could not be read;
            // the toast still reports the save in that case.
            created = settingOf(*answer, "LabelPrinter create parsing error: ");
            toastMessageOr(*answer, QStringLiteral("Saved"));
        }
        Q_EMIT changed();
        done(created);
    });
}

void LabelPrinterProvider::update(qint64 id, const Json &payload, QObject *context,
                                  Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    m_lastRequestOk = false;
    const auto send = [this, id, payload](const WriteOnce::Reply &reply) {
        this->send(QStringLiteral("LabelPrinter update Api"), HttpMethod::put, payload,
                   ApiEndPoints::LabelPrinterUpdate(id), reply);
    };
    const qint64 business =
        rules::tolerantWhole(rules::valueAt(payload, "business_id")).value_or(0);
    // An update whose reply said nothing landed when the setting holds what was sent.
    const WriteOnce::Check check = [this, id, payload, business](
                                       const std::function<void(const WriteOnce::Found &)> &found) {
        this->send(
            QStringLiteral("LabelPrinter update check Api"), HttpMethod::get, Json::object(),
            ApiEndPoints::LabelPrinterOne(id, business), [payload, found](const ApiReply &reply) {
                // A failed read says nothing about the update, so the answer is unknown and not
                // notLanded.
                if (!reply.answered || !reply.isTrue("status")) {
                    found({WriteLanding::unknown, {}});
                    return;
                }
                // Unwraps an inner setting in the same way as settingOf.
                Json data = rules::valueAt(reply.json, "data");
                if (data.is_object() && data.contains("setting") && data["setting"].is_object()) {
                    data = data["setting"];
                }
                // Name and size alone would also match a setting whose config is still the old
                // one. Ordered JSON compares keys by position, so both configs are re-parsed into
                // plain json, which sorts them: {"a":1,"b":2} then equals {"b":2,"a":1}.
                const bool holds =
                    labelSettingIs(data, payload) &&
                    nlohmann::json::parse(rules::valueAt(data, "config").dump()) ==
                        nlohmann::json::parse(rules::valueAt(payload, "config").dump());
                // Shaped like an accepted server reply, so that the handler below can treat it as
                // one and toast "Updated".
                found({holds ? WriteLanding::landed : WriteLanding::notLanded,
                       ApiReply::fromJson(Json{{"status", true}, {"message", "Updated"}})});
            });
    };
    m_updateWrite.run(context, send, check, [this, done](const std::optional<ApiReply> &answer) {
        if (answer && !answer->isEmptyText() && !refusedShown(*answer)) {
            m_lastRequestOk = true;
            toastMessageOr(*answer, QStringLiteral("Updated"));
        }
        Q_EMIT changed();
        done(m_lastRequestOk);
    });
}

// Compares trimmed text with case kept: " Shelf " equals "Shelf" but not "shelf". A value that is
// missing or not text reads as empty, so two settings both lacking a size agree on it.
bool LabelPrinterProvider::labelSettingIs(const Json &setting, const Json &payload) {
    const auto text = [](const Json &object, const char *key) {
        const Json value = rules::valueAt(object, key);
        return value.is_string() ? QString::fromStdString(value.get<std::string>()).trimmed()
                                 : QString();
    };
    return text(setting, "name") == text(payload, "name") &&
           text(setting, "size") == text(payload, "size");
}

// A created setting whose reply said nothing landed when the server lists one more setting
// of that name and size than this device held before it went out.
void LabelPrinterProvider::findCreated(qint64 business, const Json &payload, qint64 page, int seen,
                                       const Json &newest, int heldBefore,
                                       const std::function<void(const WriteOnce::Found &)> &found) {
    // Walks the list one page per call, passing on the matches counted so far (seen) and the match
    // with the highest id (newest, null at the start). With heldBefore 1, a match with id 7 on
    // page 1 and one with id 12 on page 2 give 2 matches, so the create landed and id 12 is
    // reported.
    send(QStringLiteral("LabelPrinter create check Api"), HttpMethod::get, Json::object(),
         ApiEndPoints::LabelPrinterList(business, page),
         [this, business, payload, page, seen, newest, heldBefore, found](const ApiReply &reply) {
             const Json data = rules::valueAt(reply.json, "data");
             const Json rows = rules::valueAt(data, "settings");
             // One unreadable page makes the whole answer unknown, whatever earlier pages held,
             // because the count would be incomplete.
             if (!reply.answered || !reply.isTrue("status") || !rows.is_array()) {
                 found({WriteLanding::unknown, {}});
                 return;
             }
             int matches = seen;
             Json mine = newest;
             for (const Json &row : rows) {
                 if (!labelSettingIs(row, payload)) {
                     continue;
                 }
                 ++matches;
                 const auto idOf = [](const Json &setting) {
                     return rules::tolerantWhole(rules::valueAt(setting, "id")).value_or(0);
                 };
                 // The highest id is taken as the newest setting; an id that cannot be read counts
                 // as 0 and loses to any positive one.
                 if (mine.is_null() || idOf(row) > idOf(mine)) {
                     mine = row;
                 }
             }
             const qint64 pages =
                 rules::tolerantWhole(
                     rules::valueAt(rules::valueAt(data, "pagination"), "total_pages"))
                     .value_or(1);
             // The walk ends at page 20 even if the server reports more, and the verdict then
             // rests on the pages read. A missing total counts as a single page.
             if (page < pages && page < 20) {
                 findCreated(business, payload, page + 1, matches, mine, heldBefore, found);
                 return;
             }
             if (matches <= heldBefore) {
                 found({WriteLanding::notLanded, {}});
                 return;
             }
             // The found row goes in as data, where settingOf looks for it, so create can hand it
             // to done as if the server had just returned it.
             found({WriteLanding::landed,
                    ApiReply::fromJson(
                        Json{{"status", true}, {"message", "Saved"}, {"data", mine}})});
         });
}

void LabelPrinterProvider::makeDefault(qint64 businessId, qint64 id, QObject *context,
                                       Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    m_lastRequestOk = false;
    send(QStringLiteral("LabelPrinter default Api"), HttpMethod::patch,
         Json{{"business_id", businessId}}, ApiEndPoints::LabelPrinterDefault(id),
         [this, id, done](const ApiReply &reply) {
             if (!reply.isEmptyText() && !refusedShown(reply)) {
                 m_lastRequestOk = true;
                 // Local marks change only after the server accepted, so a refusal leaves the old
                 // default showing. Each listed row is rewritten, which clears the earlier
                 // default; if id is not among the loaded rows, none of them stays marked.
                 for (Setting &setting : m_settings) {
                     setting.is_default = setting.id == id;
                 }
                 if (m_openSetting && m_openSetting->id == id) {
                     m_openSetting->is_default = true;
                 }
                 toastMessageOr(reply, QStringLiteral("Default printer setting changed"));
             }
             Q_EMIT changed();
             done(m_lastRequestOk);
         });
}

void LabelPrinterProvider::leaveBusiness() {
    // Taking a new ticket without sending anything outdates the loads under way: their replies
    // answer false and change nothing. They also skip clearing the loading flags, which is why
    // that is done here.
    m_listSeq.next();
    m_singleSeq.next();
    m_listLoading = false;
    m_listLoadingMore = false;
    m_listReply.reset();
    m_settings.clear();
    m_pagination.reset();
    m_page = 1;
    m_singleLoading = false;
    m_openSetting.reset();
    m_createWrite.forget();
    m_updateWrite.forget();
    Q_EMIT changed();
}

// Looks only at the rows loaded so far, so none may also mean that the default is on a page not
// yet loaded. A row without the mark counts as not default.
std::optional<Setting> LabelPrinterProvider::defaultSetting() const {
    for (const Setting &setting : m_settings) {
        if (setting.is_default.value_or(false)) {
            return setting;
        }
    }
    return std::nullopt;
}

QString LabelPrinterProvider::labelSettingSummary(const Setting &setting) {
    if (!setting.config || !setting.config->printer) {
        return QStringLiteral("No printer config saved");
    }
    const Printer &printer = *setting.config->printer;
    // A missing lang counts as tspl; any other value than exactly "tspl" is shown as ESC/POS.
    const QString lang = printer.lang.value_or(QStringLiteral("tspl")) == QLatin1String("tspl")
                             ? QStringLiteral("TSPL")
                             : QStringLiteral("ESC/POS");
    const QString dpi = printer.dpm == 12 ? QStringLiteral("300 dpi") : QStringLiteral("203 dpi");
    QString gap;
    if (printer.gap) {
        const Decimal &value = *printer.gap;
        QString number;
        // Whole gaps are handled apart because cutting trailing zeros suits fractions only: 2.50
        // becomes 2.5, but a text of 20 would shrink to 2 and 2.00 would end as "2.".
        if (value == Decimal::fromWhole(value.truncated())) {
            number = QString::number(value.truncated());
        } else {
            number = value.toString();
            while (number.endsWith(QLatin1Char('0'))) {
                number.chop(1);
            }
        }
        gap = QStringLiteral(" • gap ") + number + QStringLiteral(" mm");
    }
    return lang + QStringLiteral(" • ") + dpi + gap;
}
