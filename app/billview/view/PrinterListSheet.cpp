/*
 * Shows the paired Bluetooth devices whose names look like printers and connects to the one
 * chosen. _loadDevices fills the list, and _connect drops an existing link, checks that Bluetooth
 * is on and starts a chain of attempts that ends in connected or failed. These steps set the
 * shared loading, error and device fields, from which redraw rebuilds the body. The link answers
 * through callbacks, so each step guards the sheet with a QPointer and checks it before going on.
 * A successful end closes the route with the address, which show passes to its caller.
 */
#include "billview/view/PrinterListSheet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/Tappable.h"
#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"
#include "core/preferences/PrefStore.h"
#include "core/theme/ThemeNotifier.h"
#include "engine/LogCategory.h"
#include "printing/SavedPrintersStore.h"
#include "ui/AdaptiveSheet.h"
#include "ui/NavRoute.h"
#include "ui/Util.h"

TANDIRO_LOGGING_CATEGORY(lcPrinterList, "tandiro.billview.printerlist")

namespace {

// One set of delays for the whole program, created on first use. The timers read it when they are
// started, so a change also affects sheets that are already open.
PrinterListSheet::Delays &printerListDelays() {
    static PrinterListSheet::Delays delays;
    return delays;
}

// Holds the program-wide opener for the Bluetooth settings; it is empty until setOpenSettings
// fills it.
std::function<void(QWidget *)> &printerListOpenSettings() {
    static std::function<void(QWidget *)> open;
    return open;
}

// Written once a connection is confirmed, and read by _loadDevices to narrow the list and mark the
// connected device.
const QString kPrinterListMacKey = QStringLiteral("saved_printer_mac");

// Without a colour the label gets no style sheet of its own, so it follows the sheet's QLabel rule
// and its light or dark ink. A label given a colour keeps it until it is rebuilt.
QLabel *printerListLabel(const QString &text, QWidget *parent, int px, int weight,
                         const QColor &color = QColor()) {
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(px);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    if (color.isValid()) {
        label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    }
    return label;
}

void printerListSettings(QWidget *context) {
    // The reference avoids copying the function; an empty one tests false and leads to the message
    // below.
    if (const auto &open = printerListOpenSettings()) {
        open(context);
        return;
    }
    // A desktop pairs its devices in the system's own Bluetooth settings.
    Util::showSnackBar(context,
                       QStringLiteral("Pair the printer in your system's Bluetooth settings"));
}

}  // namespace

PrinterListSheet::PrinterListSheet(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("printerListSheet"));
    setAttribute(Qt::WA_StyledBackground);
    ThemePalette::followStyle(this, [] {
        const QString ink = appIsDark ? QStringLiteral("white") : QStringLiteral("#212121");
        return QStringLiteral(
                   "#printerListSheet { background: %1; } QLabel { color: %2; } "
                   "QPushButton:flat { color: %2; }")
            .arg(appIsDark ? QStringLiteral("#1E1E1E") : QStringLiteral("white"), ink);
    });
    // Opens at about half the window, so a list that arrives later has its room.
    if (parent != nullptr && parent->window() != nullptr) {
        // The floor is 360 pixels: a window 1000 high gives 550, one 600 high gives 330 and so
        // 360. The height is read once here, so resizing the window later does not change it.
        setMinimumHeight(qMax(360, int(parent->window()->height() * 0.55)));
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 16);
    column->setSpacing(10);
    auto *handle = new QFrame(this);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: #BDBDBD; border-radius: 2px;"));
    column->addWidget(handle, 0, Qt::AlignHCenter);

    auto *title = new QHBoxLayout();
    title->addWidget(printerListLabel(QStringLiteral("Select Printer"), this, 18, 700), 1);
    m_refresh = new QPushButton(this);
    m_refresh->setObjectName(QStringLiteral("refresh"));
    m_refresh->setText(QStringLiteral("Refresh"));
    m_refresh->setFlat(true);
    connect(m_refresh, &QPushButton::clicked, this, [this] { _loadDevices(); });
    title->addWidget(m_refresh);
    auto *closeGlyph =
        new MaterialIcon(QStringLiteral("close"), 22, appIsDark ? Qt::white : Qt::black);
    closeGlyph->followThemeColor([] { return appIsDark ? Qt::white : Qt::black; });
    auto *closeIcon = new Tappable(
        closeGlyph,
        [this] {
            if (NavRoute *route = NavRoute::of(this)) {
                route->close();
            }
        },
        this);
    closeIcon->setObjectName(QStringLiteral("close"));
    title->addWidget(closeIcon);
    column->addLayout(title);

    auto *band = printerListLabel(QStringLiteral("Paired Devices"), this, 13, 600);
    ThemePalette::followStyle(band, [] {
        return QStringLiteral("background: %1; padding: 6px 10px;")
            .arg(appIsDark ? QStringLiteral("#2A2A2A") : QStringLiteral("#F5F5F5"));
    });
    column->addWidget(band);

    // The only part redraw rebuilds. It takes the spare height, which keeps the label and settings
    // button below it at the bottom.
    m_body = new QWidget(this);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(0);
    column->addWidget(m_body, 1);

    column->addWidget(printerListLabel(QStringLiteral("Didn't see your device?"), this, 13, 400), 0,
                      Qt::AlignHCenter);
    auto *settings = new QPushButton(QStringLiteral("Open Bluetooth Settings"), this);
    settings->setObjectName(QStringLiteral("openSettings"));
    settings->setMinimumHeight(40);
    connect(settings, &QPushButton::clicked, this, [this] { printerListSettings(this); });
    column->addWidget(settings);
    // Needs m_refresh and m_bodyLayout, so it can't move above their creation.
    redraw();
    // The rows bake the accent in: a theme change draws them anew.
    ThemeNotifier::followLater(this, [this] { redraw(); });
}

PrinterListSheet::~PrinterListSheet() = default;

// Opens the sheet over the given context and turns the route's result into an optional: an invalid
// or empty value becomes nullopt, while a chosen device arrives as its address.
void PrinterListSheet::show(QWidget *context, Completion<std::optional<QString>> done) {
    Util::showAdaptiveSheet(
        context, [](QWidget *parent) { return new PrinterListSheet(parent); },
        [done](const QVariant &value) {
            const QString address = value.toString();
            done(address.isEmpty() ? std::nullopt : std::optional<QString>(address));
        });
}

void PrinterListSheet::setDelaysForTests(const Delays &delays) {
    printerListDelays() = delays;
}

// Applies to every sheet, open ones included, since the opener is looked up at each click. Passing
// an empty function brings the message back.
void PrinterListSheet::setOpenSettings(std::function<void(QWidget *)> open) {
    printerListOpenSettings() = std::move(open);
}

// Entries must be lower case, because _isPrinter lowers the device name before searching and
// compares case-sensitively.
const QStringList &PrinterListSheet::printerKeywords() {
    static const QStringList keywords{
        QStringLiteral("print"),    QStringLiteral("printer"),  QStringLiteral("pos"),
        QStringLiteral("kpc"),      QStringLiteral("thermal"),  QStringLiteral("receipt"),
        QStringLiteral("rpp"),      QStringLiteral("mtp"),      QStringLiteral("mpp"),
        QStringLiteral("gprinter"), QStringLiteral("xprinter"), QStringLiteral("rongta"),
        QStringLiteral("epson"),    QStringLiteral("bixolon"),  QStringLiteral("sewoo"),
        QStringLiteral("star"),     QStringLiteral("citizen"),  QStringLiteral("kpc"),
        QStringLiteral("woosim"),   QStringLiteral("iposp"),    QStringLiteral("pt-"),
        QStringLiteral("zj-"),      QStringLiteral("zjiang"),   QStringLiteral("hoin"),
        QStringLiteral("goojprt"),  QStringLiteral("bt-"),      QStringLiteral("inner"),
        QStringLiteral("dpp"),      QStringLiteral("srp"),      QStringLiteral("tsp"),
        QStringLiteral("sm-")};
    return keywords;
}

// A keyword may stand anywhere in the name: "MPT-II" becomes "mpt-ii" and matches through "pt-". A
// device with a blank name is never taken for a printer, so it does not reach the list.
bool PrinterListSheet::_isPrinter(const BluetoothDevice &device) {
    const QString name = device.name.toLower().trimmed();
    if (name.isEmpty()) {
        return false;
    }
    for (const QString &keyword : printerKeywords()) {
        if (name.contains(keyword)) {
            return true;
        }
    }
    return false;
}

void PrinterListSheet::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Only the first show loads by itself; later loads come from the refresh button. The zero
    // timer runs the load after the show event is done.
    if (!m_loadScheduled) {
        m_loadScheduled = true;
        QTimer::singleShot(0, this, [this] { _loadDevices(); });
    }
}

// Clears the old list and error and shows the loading state before asking the link, so an earlier
// result never stands beside a running search.
void PrinterListSheet::_loadDevices() {
    m_loading = true;
    m_devices.clear();
    m_error.clear();
    redraw();
    // A key that was never set becomes an empty string, which below means that no printer is
    // remembered.
    const QString saved = PrefStore::getString(kPrinterListMacKey).value_or(QString()).trimmed();
    const QPointer<PrinterListSheet> self(this);
    BluetoothPrinterLink::instance().pairedDevices(
        [self, saved](const QList<BluetoothDevice> &paired) {
            if (!self) {
                return;
            }
            QList<BluetoothDevice> printers;
            for (const BluetoothDevice &device : paired) {
                if (_isPrinter(device)) {
                    printers << device;
                }
            }
            // Forgets the earlier mark first; it is set again only if an address is saved and the
            // link reports a connection.
            self->m_connected.reset();
            if (!saved.isEmpty()) {
                QList<BluetoothDevice> mine;
                for (const BluetoothDevice &device : printers) {
                    if (device.address.trimmed() == saved) {
                        mine << device;
                    }
                }
                // The remembered printer narrows the list to itself. With three printers paired
                // and one of them saved, one row shows; if the saved one is no longer paired, the
                // three are offered.
                self->m_devices = mine.isEmpty() ? printers : mine;
                // The link is asked only whether it is connected, not to which device, so the
                // saved address is taken as the connected one.
                if (BluetoothPrinterLink::instance().isConnected()) {
                    self->m_connected = saved;
                }
            } else {
                self->m_devices = printers;
            }
            self->m_loading = false;
            self->redraw();
        });
}

// Starts a connection. The loading state replaces the rows and disables the refresh button, so no
// second attempt can be started from the sheet until this one succeeds or fails.
void PrinterListSheet::_connect(const QString &address) {
    m_loading = true;
    m_error.clear();
    redraw();
    const QPointer<PrinterListSheet> self(this);
    // Runs either at once or after the pause that follows a disconnect, hence the check of the
    // sheet at its start. It captures the address by value, because the row it came from is being
    // discarded.
    const auto afterDisconnect = [self, address] {
        if (!self) {
            return;
        }
        BluetoothPrinterLink::instance().isOn([self, address](bool on) {
            if (!self) {
                return;
            }
            if (!on) {
                self->failed(QStringLiteral("Please turn on Bluetooth"));
                return;
            }
            self->attempt(address, 1);
        });
    };
    BluetoothPrinterLink &link = BluetoothPrinterLink::instance();
    // Without a link there is nothing to drop, so both the disconnect and the pause after it are
    // skipped.
    if (!link.isConnected()) {
        afterDisconnect();
        return;
    }
    link.disconnect([self, afterDisconnect] {
        if (self) {
            // The pause separates the end of the old link from the next use of Bluetooth. With the
            // sheet as context, Qt cancels the timer if the sheet is destroyed.
            QTimer::singleShot(printerListDelays().afterDisconnectMs, self, afterDisconnect);
        }
    });
}

// Makes one connection attempt; number counts from 1. Each failure schedules the next attempt, so
// the attempts follow one another and never overlap.
void PrinterListSheet::attempt(const QString &address, int number) {
    const QPointer<PrinterListSheet> self(this);
    const auto retry = [self, address, number] {
        if (!self) {
            return;
        }
        QTimer::singleShot(printerListDelays().betweenAttemptsMs, self, [self, address, number] {
            if (!self) {
                return;
            }
            // Checked after the pause, so the last failure is also reported with that delay. If
            // kAttempts were 3, attempts 1 and 2 would lead to the next one and attempt 3 to the
            // error.
            if (number >= kAttempts) {
                self->failed(QStringLiteral("Failed to connect after retries"));
                return;
            }
            self->attempt(address, number + 1);
        });
    };
    BluetoothPrinterLink::instance().connect(address, [self, address, retry](bool answered) {
        if (!self) {
            return;
        }
        if (!answered) {
            retry();
            return;
        }
        // A positive answer alone does not count as success. The link gets a moment to settle and
        // is then asked for its state; if it is not connected, that uses up the attempt like a
        // refusal.
        QTimer::singleShot(printerListDelays().beforeCheckMs, self, [self, address, retry] {
            if (!self) {
                return;
            }
            if (BluetoothPrinterLink::instance().isConnected()) {
                self->connected(address);
            } else {
                retry();
            }
        });
    });
}

// Remembers the address, finds a name for it, stores the printer and closes the sheet once the
// store has answered.
void PrinterListSheet::connected(const QString &address) {
    PrefStore::setString(kPrinterListMacKey, address);
    QString name;
    // as_const keeps the loop from detaching the shared Qt list, which could copy it just for
    // reading.
    for (const BluetoothDevice &device : std::as_const(m_devices)) {
        if (device.address.trimmed() == address.trimmed()) {
            name = device.name;
            break;
        }
    }
    // If the list has no named entry for the address, the address itself serves as the name, so
    // the stored printer is never nameless.
    if (name.isEmpty()) {
        name = address;
    }
    const QPointer<PrinterListSheet> self(this);
    SavedPrintersStore::upsert(name, QStringLiteral("bluetooth"),
                               {.ip = {}, .mac = address, .sysName = {}},
                               [self, address](const SavedPrinter &) {
                                   if (!self) {
                                       return;
                                   }
                                   self->m_loading = false;
                                   if (NavRoute *route = NavRoute::of(self)) {
                                       // The address becomes the route's result, which the handler
                                       // in show turns into the caller's value.
                                       route->close(address);
                                   }
                               });
}

void PrinterListSheet::failed(const QString &why) {
    qCDebug(lcPrinterList) << "Bluetooth Error:" << why;
    // The user sees why the printer did not connect; the list stays open for another try.
    m_error = why;
    // With loading off, redraw shows the message above the devices, which _connect left in place.
    // The message lasts until the next load or connection attempt clears it.
    m_loading = false;
    redraw();
}

// Builds one row for the state at this moment. Whether it is connected is fixed in colours, label
// and tap action, so a change shows only after a redraw.
QWidget *PrinterListSheet::deviceRow(const BluetoothDevice &device, QWidget *parent) {
    // The test of the optional comes first, as reading it while empty would be undefined.
    const bool isConnected = m_connected && device.address.trimmed() == m_connected->trimmed();
    const QColor primary = ThemePalette::accentInk();
    const QColor grey(0x75, 0x75, 0x75);
    auto *inner = new QWidget();
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(6, 10, 6, 10);
    row->addWidget(
        new MaterialIcon(QStringLiteral("bluetooth"), 22, isConnected ? primary : grey, inner));
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(printerListLabel(
        device.name.isEmpty() ? QStringLiteral("Unknown Device") : device.name, inner, 14, 600,
        isConnected ? primary : (appIsDark ? QColor(Qt::white) : QColor(Qt::black))));
    texts->addWidget(printerListLabel(device.address, inner, 12, 400, grey));
    row->addLayout(texts, 1);
    // The handlers need their own copy: device refers to an entry of m_devices, which the next
    // load clears.
    const QString address = device.address;
    if (isConnected) {
        row->addWidget(printerListLabel(QStringLiteral("Connected"), inner, 13, 600,
                                        QColor(0x2E, 0x7D, 0x32)));
    } else {
        auto *connectButton = new QPushButton(QStringLiteral("Connect"), inner);
        connectButton->setObjectName(QStringLiteral("connect"));
        // The button and a tap on the rest of the row do the same thing.
        connect(connectButton, &QPushButton::clicked, this, [this, address] { _connect(address); });
        row->addWidget(connectButton);
    }
    auto *tile = new Tappable(
        inner,
        [this, address, isConnected] {
            // The connected printer needs no new connection: a tap closes the sheet with its
            // address at once.
            if (isConnected) {
                if (NavRoute *route = NavRoute::of(this)) {
                    route->close(address);
                }
                return;
            }
            _connect(address);
        },
        parent);
    tile->setObjectName(QStringLiteral("deviceRow"));
    // The row spans the sheet; a tap area centres its child otherwise.
    tile->layout()->setAlignment(inner, Qt::Alignment());
    tile->setProperty("address", address);
    return tile;
}

// Rebuilds the body from the fields, in fixed order: the error if there is one, then exactly one
// of the loading view, the empty view or the device rows.
void PrinterListSheet::redraw() {
    m_refresh->setEnabled(!m_loading);
    m_refresh->setText(m_loading ? QStringLiteral("…") : QStringLiteral("Refresh"));
    while (QLayoutItem *item = m_bodyLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            // A tap on a row leads through _connect to this place while the row's own handler is
            // still running. Deleting the row directly would destroy it under that handler, so
            // deletion waits for the event loop and hide removes it from view meanwhile.
            widget->deleteLater();
        }
        delete item;
    }
    if (!m_error.isEmpty()) {
        QLabel *error = printerListLabel(m_error, m_body, 13, 600, QColor(0xD3, 0x2F, 0x2F));
        error->setObjectName(QStringLiteral("connectError"));
        error->setWordWrap(true);
        m_bodyLayout->addWidget(error);
    }
    const QColor grey(0x75, 0x75, 0x75);
    // Loading is tested before the empty list, since _loadDevices clears the devices first and "No
    // Printer Found" would otherwise show during the search.
    if (m_loading) {
        // Equal stretches above and below centre the content vertically.
        m_bodyLayout->addStretch(1);
        m_bodyLayout->addWidget(new Loading(36, m_body), 0, Qt::AlignHCenter);
        m_bodyLayout->addWidget(
            printerListLabel(QStringLiteral("Searching for devices..."), m_body, 13, 400, grey), 0,
            Qt::AlignHCenter);
        m_bodyLayout->addStretch(1);
        return;
    }
    if (m_devices.isEmpty()) {
        m_bodyLayout->addStretch(1);
        m_bodyLayout->addWidget(
            new MaterialIcon(QStringLiteral("print_disabled"), 48, grey, m_body), 0,
            Qt::AlignHCenter);
        QLabel *none = printerListLabel(QStringLiteral("No Printer Found"), m_body, 16, 700);
        none->setObjectName(QStringLiteral("noPrinter"));
        m_bodyLayout->addWidget(none, 0, Qt::AlignHCenter);
        QLabel *hint = printerListLabel(
            QStringLiteral("Make sure your Bluetooth printer\nis paired in phone settings first."),
            m_body, 13, 400, grey);
        hint->setAlignment(Qt::AlignCenter);
        m_bodyLayout->addWidget(hint, 0, Qt::AlignHCenter);
        auto *settings = new QPushButton(QStringLiteral("Open Bluetooth Settings"), m_body);
        settings->setFlat(true);
        connect(settings, &QPushButton::clicked, this, [this] { printerListSettings(this); });
        m_bodyLayout->addWidget(settings, 0, Qt::AlignHCenter);
        m_bodyLayout->addStretch(1);
        return;
    }
    for (qsizetype i = 0; i < m_devices.size(); ++i) {
        // No divider before the first row, so two devices get one line between them.
        if (i > 0) {
            auto *divider = new QFrame(m_body);
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: #E0E0E0;"));
            m_bodyLayout->addWidget(divider);
        }
        m_bodyLayout->addWidget(deviceRow(m_devices[i], m_body));
    }
    // Gathers the spare height below the last row, so that the rows keep their own height and stay
    // at the top.
    m_bodyLayout->addStretch(1);
}
