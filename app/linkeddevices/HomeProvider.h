#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include "core/async/Completion.h"
#include "core/container/ProviderContainer.h"
#include "models/GstSlabListModel.h"
#include "models/LinkedDeviceModel.h"

// The devices signed in to the account (signing them out, linking one more by its QR
// code), the filter the list was last asked with, and the GST tax slabs. Lives for the
// process, so the list and the filter survive between visits of the screen.
class HomeProvider final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HomeProvider)
public:
    // What the operations show beyond the state; the screens fill it in.
    struct Screens {
        // Opens the blocking loading dialog and returns what closes exactly that one.
        std::function<std::function<void()>(QObject *context)> showLoading;
    };

    // Operating systems of the filter: 0 all, 1 Android, 2 iOS, 3 Windows, 4 macOS.
    static constexpr int allSystems = 0;

    HomeProvider() = default;
    void setScreens(Screens screens) { m_screens = std::move(screens); }

    // GET common/link_device ?app&deviceos; both keys always go, a missing value as the
    // bare key. done gets lastResult.
    void getlinkeddevice(const std::optional<QString> &deviceos = std::nullopt,
                         QObject *context = nullptr, Completion<bool> done = {});
    // Signs out the devices of ids (one id, or several joined by ","), under the loading
    // dialog; a success reloads the full list.
    void link_log_out(QObject *context, const QString &ids, Completion<bool> done = {});
    void getGst_slabs(QObject *context = nullptr, Completion<bool> done = {});

    void applyFilter(int period, const QList<int> &systems);
    void resetFilter();

    // The scanned device-link text's token: after the last "pellumo://connect?qr=", the
    // whole text without that marker; none for a text that is no device link.
    static std::optional<QString> deviceLinkToken(const QString &scanned);
    // Sends verify_qr for the token on the shared connection (replacing the reply
    // handlers of an earlier scan) and reloads the list at once.
    void linkDevice(const QString &token);

    // "hh:mm a" today, "Yesterday", the weekday within six days, else "MMM dd".
    static QString formatLastActive(const QDateTime &at, const QDateTime &now);

    // The rows' ticks of selection mode.
    void setSelected(qsizetype row, bool selected);
    void setAllSelected(bool selected);
    // Ids of the ticked rows in list order, joined by ",".
    QString selectedIds() const;
    bool hasSelection() const;

    bool lastResult() const { return m_lastResult; }
    const QList<int> &osFilter() const { return m_osFilter; }
    int activeSincePeriod() const { return m_period; }
    bool devicesLoading() const { return m_devicesLoading; }
    const std::optional<LinkedDeviceModel> &deviceReply() const { return m_deviceReply; }
    const QList<LinkedDeviceDatum> &devices() const { return m_devices; }
    bool slabsLoading() const { return m_slabsLoading; }
    const std::optional<GstSlabListModel> &slabReply() const { return m_slabReply; }
    const QList<Result> &slabs() const { return m_slabs; }

Q_SIGNALS:
    void changed();

private:
    Screens m_screens;
    bool m_lastResult = false;
    QList<int> m_osFilter{allSystems};
    int m_period = 0;
    bool m_devicesLoading = true;
    std::optional<LinkedDeviceModel> m_deviceReply;
    QList<LinkedDeviceDatum> m_devices;
    bool m_slabsLoading = true;
    std::optional<GstSlabListModel> m_slabReply;
    QList<Result> m_slabs;
};

inline const Provider<HomeProvider> homeProvider{"homeProvider"};
