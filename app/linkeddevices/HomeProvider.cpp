/*
 * Loads the linked devices and the tax slabs over HTTP, signs devices out, and confirms a scanned
 * code over the socket. The two loading requests clear m_lastResult, raise it once the reply has
 * been read and hand it on from their completion, while changed() tells the screens to redraw. The
 * rows shown and their ticks live in m_devices, a filtered copy of the reply, and selectedIds
 * turns the ticks into the text link_log_out takes. The filter values are just held here: applying
 * them sends no request.
 */
#include "linkeddevices/HomeProvider.h"

#include <QLocale>
#include <QLoggingCategory>
#include <QTimer>

#include <memory>

#include "core/base/Notices.h"
#include "core/gateway/Api.h"
#include "core/gateway/FormData.h"
#include "core/realtime/SocketAck.h"
#include "core/realtime/SocketIoClient.h"
#include "core/realtime/SocketManager.h"
#include "core/text/ShopClock.h"
#include "engine/LogCategory.h"
#include "link/ChatUserListProvider.h"

TANDIRO_LOGGING_CATEGORY(lcLinkedDevices, "tandiro.devices")

namespace {

using Json = nlohmann::ordered_json;

// Decides whether a scanned text is a device link at all; the longer marker below tells where its
// token starts.
const QString kDeviceLinkScheme = QStringLiteral("pellumo://connect");
const QString kDeviceLinkMarker = QStringLiteral("pellumo://connect?qr=");

// Gives an empty text for a reply that is no object, for an absent key and for a value of another
// type, so toastReplyText shows nothing rather than a blank notice.
QString replyText(const ApiReply &reply, const char *key) {
    if (!reply.isObject()) {
        return {};
    }
    const auto it = reply.json.find(key);
    return it != reply.json.end() && it->is_string()
               ? QString::fromStdString(it->get<std::string>())
               : QString();
}

void toastReplyText(const ApiReply &reply, const char *key) {
    const QString text = replyText(reply, key);
    if (!text.isEmpty()) {
        presentNotice({Notice::Kind::Toast, text, QString(), nullptr});
    }
}

// The listeners the last scan bound, so the next one replaces only its own.
struct DeviceLinkListeners {
    // Listener ids as on() returned them; 0 means that none is bound yet.
    quint64 error = 0;
    quint64 verified = 0;
};

// One pair for the whole process, made at the first scan and kept between calls of linkDevice.
DeviceLinkListeners &deviceLinkListeners() {
    static DeviceLinkListeners listeners;
    return listeners;
}

}  // namespace

void HomeProvider::getlinkeddevice(const std::optional<QString> &deviceos, QObject *context,
                                   Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    m_devicesLoading = true;
    // Lowered before sending, so that an early return in the reply handler counts as a failure
    // without having to say so.
    m_lastResult = false;
    Q_EMIT changed();
    Json params = Json::object();
    params["app"] = nullptr;
    params["deviceos"] = deviceos ? Json(deviceos->toStdString()) : Json();
    Api::request(QStringLiteral("linkeddevice Api"), HttpMethod::get,
                 ApiHandler(this,
                            [this](const ApiReply &reply) {
                                // The early returns leave m_devices and m_deviceReply untouched,
                                // so a failed reload keeps the list that was last read.
                                if (reply.isEmptyText() || !reply.isObject()) {
                                    return;
                                }
                                if (!reply.isTrue("success")) {
                                    toastReplyText(reply, "message");
                                    return;
                                }
                                auto model = LinkedDeviceModel::fromJson(reply.json);
                                if (!model) {
                                    qCDebug(lcLinkedDevices)
                                        << "device list not read:" << model.error().text();
                                    return;
                                }
                                QList<LinkedDeviceDatum> shown;
                                shown.reserve(model.value().data.size());
                                for (const LinkedDeviceDatum &device : model.value().data) {
                                    // Type 1 devices are the server's own kind, never listed.
                                    if (device.device_type != 1) {
                                        shown.append(device);
                                    }
                                }
                                // The move comes after the loop, which still reads this data.
                                // m_deviceReply keeps type 1 devices too, so its rows do not line
                                // up with m_devices: types 2, 1, 2 make three rows there and two
                                // here.
                                m_deviceReply = std::move(model.value());
                                m_devices = std::move(shown);
                                m_lastResult = true;
                            }),
                 params, QStringLiteral("common/link_device"), Completion<>(this, [this, done] {
                     // Ended here and not in the reply handler, whose early returns would leave
                     // the loading state on.
                     m_devicesLoading = false;
                     Q_EMIT changed();
                     done(m_lastResult);
                 }));
}

void HomeProvider::link_log_out(QObject *context, const QString &ids, Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    m_lastResult = false;
    // Without a showLoading hook this stays empty, and close below has nothing to call.
    std::function<void()> dialog = m_screens.showLoading ? m_screens.showLoading(context) : nullptr;
    // Both the reply handler and the completion hold a copy. The flag is shared between the
    // copies, so whichever runs second finds it true and does not close the dialog again.
    const auto close = [dialog, shut = std::make_shared<bool>(false)] {
        if (!*shut) {
            *shut = true;
            if (dialog) {
                dialog();
            }
        }
    };
    Q_EMIT changed();
    FormData form;
    form.addField(QStringLiteral("id"), ids);
    Api::formdatarequest(QStringLiteral("link_log_out Api"), context, true, HttpMethod::post,
                         ApiHandler(this,
                                    [this, close](const ApiReply &reply) {
                                        // The blocking dialog goes first, before a notice is shown
                                        // or the reload starts.
                                        close();
                                        if (reply.isEmptyText()) {
                                            return;
                                        }
                                        if (reply.isTrue("success")) {
                                            m_lastResult = true;
                                            getlinkeddevice();
                                        } else {
                                            // The text of this endpoint is read from "msg", while
                                            // the two loading requests read "message".
                                            toastReplyText(reply, "msg");
                                        }
                                        Q_EMIT changed();
                                    }),
                         form, QStringLiteral("common/link_log_out"),
                         Completion<>(this, [this, close, done] {
                             // A request that never reached the handler still closes its dialog.
                             close();
                             done(m_lastResult);
                         }));
}

void HomeProvider::getGst_slabs(QObject *context, Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    m_slabsLoading = true;
    m_lastResult = false;
    Q_EMIT changed();
    Api::request(QStringLiteral("gst_slabs Api"), HttpMethod::get,
                 ApiHandler(this,
                            [this](const ApiReply &reply) {
                                if (!reply.isObject()) {
                                    return;
                                }
                                // status has to be a real boolean: a missing one, or a text such
                                // as "true", ends silently, while false shows the server's
                                // message.
                                const auto status = reply.json.find("status");
                                if (status == reply.json.end() || !status->is_boolean()) {
                                    return;
                                }
                                if (!status->get<bool>()) {
                                    toastReplyText(reply, "message");
                                    return;
                                }
                                auto model = GstSlabListModel::fromJson(reply.json);
                                if (!model) {
                                    return;
                                }
                                // Copied before the next line moves the model away, which could
                                // leave results empty.
                                m_slabs = model.value().results;
                                m_slabReply = std::move(model.value());
                                m_lastResult = true;
                            }),
                 Json::object(), QStringLiteral("common/gst_slabs"),
                 Completion<>(this, [this, done] {
                     m_slabsLoading = false;
                     Q_EMIT changed();
                     done(m_lastResult);
                 }));
}

void HomeProvider::applyFilter(int period, const QList<int> &systems) {
    m_osFilter = systems;
    m_period = period;
    Q_EMIT changed();
}

// Returns to the values the members start with, so the filter looks as it did before the first
// choice.
void HomeProvider::resetFilter() {
    m_osFilter = {allSystems};
    m_period = 0;
    Q_EMIT changed();
}

std::optional<QString> HomeProvider::deviceLinkToken(const QString &scanned) {
    // The match is case-sensitive and starts at the first character, so even a leading space makes
    // the text no device link.
    if (!scanned.startsWith(kDeviceLinkScheme)) {
        return std::nullopt;
    }
    // The last marker counts: the marker twice and then abc gives abc. A text that ends in the
    // marker gives an empty token, not nullopt, so a caller that needs a token has to test for
    // both.
    const qsizetype marker = scanned.lastIndexOf(kDeviceLinkMarker);
    return marker < 0 ? scanned : scanned.mid(marker + kDeviceLinkMarker.size());
}

void HomeProvider::linkDevice(const QString &token) {
    SocketIoClient *socket = SocketManager::instance().socket();
    if (!socket->connected()) {
        socket->connect();
    }
    DeviceLinkListeners &listeners = deviceLinkListeners();
    // Without taking the earlier pair off, a second scan would show the server's answer twice.
    if (listeners.error != 0) {
        socket->off(listeners.error);
    }
    if (listeners.verified != 0) {
        socket->off(listeners.verified);
    }
    listeners.error =
        socket->on(QStringLiteral("qr_error"), this, [](const Json &, const SocketAck &) {});
    listeners.verified =
        socket->on(QStringLiteral("verify_success"), this, [](const Json &args, const SocketAck &) {
            // Accepts both shapes: the first element of a filled array, or the value itself. An
            // empty array stays an array and then fails the object test.
            const Json payload = args.is_array() && !args.empty() ? args[0] : args;
            if (payload.is_object()) {
                const auto msg = payload.find("msg");
                if (msg != payload.end() && msg->is_string()) {
                    presentNotice({Notice::Kind::Toast,
                                   QString::fromStdString(msg->get<std::string>()), QString(),
                                   nullptr});
                }
            }
        });
    const QString userId = appContainer().read(chatUserListProvider)->userId();
    socket->emitEvent(QStringLiteral("verify_qr"),
                      Json{{"qrToken", token.toStdString()}, {"user_id", userId.toStdString()}});
    getlinkeddevice();
}

QString HomeProvider::formatLastActive(const QDateTime &at, const QDateTime &now) {
    // Both times move to shop time before their dates are compared, so the day changes at the
    // shop's midnight and not at the computer's.
    const QDateTime local = ShopClock::inShopTime(at);
    const QDateTime localNow = ShopClock::inShopTime(now);
    const QDate today = localNow.date();
    const QDate yesterday = localNow.addSecs(-86400).date();
    // A fixed locale keeps AM/PM and the names of days and months in English, whatever language
    // the system uses.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    if (local.date() == today) {
        return english.toString(local, QStringLiteral("hh:mm AP"));
    }
    if (local.date() == yesterday) {
        return QStringLiteral("Yesterday");
    }
    // Whole days of elapsed time, not calendar days, with the remainder cut off. From 5 March
    // 20:00 to 10 March 09:00 it is 4 days and 13 hours, so 4 and the weekday. 6 days and 23 hours
    // still count as 6; from a full 7 on the date is shown.
    const qint64 days = local.secsTo(localNow) / 86400;
    if (days > 6) {
        return english.toString(local, QStringLiteral("MMM dd"));
    }
    return english.toString(local, QStringLiteral("dddd"));
}

void HomeProvider::setSelected(qsizetype row, bool selected) {
    // row counts in devices(), the filtered list. One outside it, such as a row remembered from
    // before a shorter reload, is ignored without a changed().
    if (row < 0 || row >= m_devices.size()) {
        return;
    }
    m_devices[row].selected = selected;
    Q_EMIT changed();
}

void HomeProvider::setAllSelected(bool selected) {
    for (LinkedDeviceDatum &device : m_devices) {
        device.selected = selected;
    }
    // Sent once after the loop, so the screens redraw once and not for each row.
    Q_EMIT changed();
}

QString HomeProvider::selectedIds() const {
    QStringList ids;
    for (const LinkedDeviceDatum &device : m_devices) {
        // A ticked row without an id adds nothing here, though hasSelection counts it. Ticked ids
        // 7 and 12 give "7,12"; no ticks give an empty text.
        if (device.selected && device.id) {
            ids << QString::number(*device.id);
        }
    }
    return ids.join(QLatin1Char(','));
}

bool HomeProvider::hasSelection() const {
    return std::any_of(m_devices.begin(), m_devices.end(),
                       [](const LinkedDeviceDatum &device) { return device.selected; });
}
