#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include "core/async/Completion.h"
#include "core/async/RequestSequence.h"
#include "core/container/ProviderContainer.h"
#include "core/gateway/ApiReply.h"
#include "core/gateway/HttpMethod.h"
#include "core/gateway/WriteOnce.h"
#include "models/LabelPrinterListModel.h"
#include "models/rules/JsonInstances.h"

// The business's named label-printer settings kept on the server: listed 20 a page, the
// one opened on the detail screen, created and updated for the designer, one made the
// default, and a one-line summary for list rows. Made once by the container.
//
// Every server operation follows the Completion rule. A list or single load overtaken by
// a newer one changes nothing; refusals show the server's message in a toast.
class LabelPrinterProvider final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LabelPrinterProvider)

public:
    using Json = nlohmann::ordered_json;

    LabelPrinterProvider() = default;

    bool lastRequestOk() const { return m_lastRequestOk; }
    bool listLoading() const { return m_listLoading; }
    bool listLoadingMore() const { return m_listLoadingMore; }
    const std::optional<LabelPrinterListModel> &listReply() const { return m_listReply; }
    const QList<Setting> &settings() const { return m_settings; }
    const std::optional<LabelPrinterListPagination> &pagination() const { return m_pagination; }
    qint64 page() const { return m_page; }
    bool singleLoading() const { return m_singleLoading; }
    const std::optional<Setting> &openSetting() const { return m_openSetting; }

    // The first page, or with loadMore the next one; a load-more while a load runs or
    // with no page left answers false without a request.
    void getList(qint64 businessId, bool loadMore = false, QObject *context = nullptr,
                 Completion<bool> done = {});
    void getSingle(qint64 businessId, qint64 id, QObject *context = nullptr,
                   Completion<bool> done = {});
    // The created setting, or none; it is not added to the list.
    void create(const Json &payload, QObject *context = nullptr,
                Completion<std::optional<Setting>> done = {});
    void update(qint64 id, const Json &payload, QObject *context = nullptr,
                Completion<bool> done = {});
    // On success the listed settings and the open one follow: only id is the default.
    void makeDefault(qint64 businessId, qint64 id, QObject *context = nullptr,
                     Completion<bool> done = {});

    // The business (or session) left: its settings go and its loads under way are outdated.
    void leaveBusiness();

    // The first listed setting marked default.
    std::optional<Setting> defaultSetting() const;
    // "TSPL • 203 dpi • gap 2 mm"; "No printer config saved" without a printer block.
    static QString labelSettingSummary(const Setting &setting);

Q_SIGNALS:
    void changed();

private:
    void send(const QString &tag, HttpMethod method, const Json &params, const QString &path,
              std::function<void(const ApiReply &)> handle);
    // Whether a setting (as the server lists it) has the payload's name and size.
    static bool labelSettingIs(const Json &setting, const Json &payload);
    void findCreated(qint64 business, const Json &payload, qint64 page, int seen,
                     const Json &newest, int heldBefore,
                     const std::function<void(const WriteOnce::Found &)> &found);

    bool m_lastRequestOk = false;
    bool m_listLoading = false;
    bool m_listLoadingMore = false;
    std::optional<LabelPrinterListModel> m_listReply;
    QList<Setting> m_settings;
    std::optional<LabelPrinterListPagination> m_pagination;
    qint64 m_page = 1;
    bool m_singleLoading = false;
    std::optional<Setting> m_openSetting;
    RequestSequence m_listSeq;
    RequestSequence m_singleSeq;
    // A create or an update whose reply said nothing is settled before the next one goes.
    WriteOnce m_createWrite{QStringLiteral("label setting create"), QStringLiteral("label setting"),
                            QStringLiteral("Save")};
    WriteOnce m_updateWrite{QStringLiteral("label setting update"), QStringLiteral("label setting"),
                            QStringLiteral("Save")};
};

inline const Provider<LabelPrinterProvider> labelPrinterProvider{"labelPrinterProvider"};
