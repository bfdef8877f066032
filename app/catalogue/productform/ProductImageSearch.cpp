/*
 * Posts a picture search and sorts the reply into hits or a failure. The checks run from no reply
 * at all, through a reply that is no object or reports no success, to one the model cannot read.
 * Each branch calls done once and returns, so a caller can end its busy state there. Nothing is
 * kept between searches.
 */
#include "catalogue/productform/ProductImageSearch.h"

#include <QLoggingCategory>

#include "core/base/Notices.h"
#include "core/gateway/Api.h"
#include "engine/LogCategory.h"

TANDIRO_LOGGING_CATEGORY(lcProductImageSearch, "tandiro.productform.imagesearch")

namespace ProductImageSearch {

namespace {

void searchToast(const QString &text) {
    presentNotice({Notice::Kind::Toast, text, QString(), nullptr});
}

}  // namespace

void search(const QString &query, QObject *context,
            Completion<std::optional<QList<SearchImageDatum>>> fn) {
    const Completion<std::optional<QList<SearchImageDatum>>> done(context, std::move(fn));
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    // toStdString gives UTF-8, the encoding the JSON library expects in its strings.
    body["query"] = query.toStdString();
    Api::request(
        QStringLiteral("imagesearch Api"), HttpMethod::post,
        ApiHandler(context,
                   [done](const ApiReply &reply) {
                       // Stands before the object test so that an absent or empty reply ends
                       // without a toast from here.
                       if (reply.kind == ApiReply::Kind::Absent || reply.isEmptyText()) {
                           done(std::nullopt);
                           return;
                       }
                       if (!reply.isObject()) {
                           searchToast(QStringLiteral("Failed to imagesearch"));
                           done(std::nullopt);
                           return;
                       }
                       if (!reply.isTrue("success")) {
                           // The server's own message is shown if it is a text with content. The
                           // type is tested before get, which throws on any other JSON type.
                           const auto message = reply.json.find("message");
                           searchToast(message != reply.json.end() && message->is_string() &&
                                               !message->get<std::string>().empty()
                                           ? QString::fromStdString(message->get<std::string>())
                                           : QStringLiteral("Something went wrong"));
                           done(std::nullopt);
                           return;
                       }
                       auto model = SearchImageModel::fromJson(reply.json);
                       if (!model) {
                           // The log gets the cause of the read error, while the user sees only
                           // the general text.
                           qCWarning(lcProductImageSearch).noquote()
                               << "imagesearch reply not read:" << model.error().text();
                           searchToast(QStringLiteral("Failed to imagesearch"));
                           done(std::nullopt);
                           return;
                       }
                       done(std::move(model).value().data);
                   }),
        body, QStringLiteral("kel/search"));
}

}  // namespace ProductImageSearch
