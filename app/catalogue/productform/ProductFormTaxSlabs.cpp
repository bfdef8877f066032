/*
 * Loads the tax slabs with a single request and answers whoever asked for them in the meantime. A
 * caller gets its answer from the held list or joins m_waiting, which the reply empties once list,
 * loading flag and signal are up to date. Only a list with entries counts as held, so after a
 * failed or empty reply the next call sends a new request.
 */
#include "catalogue/productform/ProductFormTaxSlabs.h"

#include <QLoggingCategory>

#include "core/gateway/Api.h"
#include "engine/LogCategory.h"

TANDIRO_LOGGING_CATEGORY(lcProductFormSlabs, "tandiro.productform.slabs")

ProductFormTaxSlabs &ProductFormTaxSlabs::instance() {
    return *appContainer().read(productFormTaxSlabsProvider);
}

void ProductFormTaxSlabs::ensureLoaded(QObject *context, Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    if (!m_slabs.isEmpty()) {
        // Queued, so done does not run before ensureLoaded has returned, even when the slabs are
        // already held.
        QMetaObject::invokeMethod(
            this, [done] { done(true); }, Qt::QueuedConnection);
        return;
    }
    m_waiting.append(done);
    if (m_loading) {
        return;
    }
    m_loading = true;
    Q_EMIT changed();
    Api::request(QStringLiteral("gst_slabs Api"), HttpMethod::get,
                 ApiHandler(this,
                            [this](const ApiReply &reply) {
                                if (reply.isObject()) {
                                    auto model = GstSlabListModel::fromJson(reply.json);
                                    if (model && model.value().status.value_or(false)) {
                                        m_slabs = model.value().results;
                                    } else if (!model) {
                                        qCWarning(lcProductFormSlabs)
                                            << "tax slabs not read:" << model.error().text();
                                    }
                                }
                                m_loading = false;
                                Q_EMIT changed();
                                // The queue is emptied before the waiters run: one that calls
                                // ensureLoaded again joins a new queue and not the list being
                                // walked here.
                                const auto waiting = std::exchange(m_waiting, {});
                                for (const auto &waiter : waiting) {
                                    waiter(!m_slabs.isEmpty());
                                }
                            }),
                 nlohmann::ordered_json::object(), QStringLiteral("common/gst_slabs"));
}
