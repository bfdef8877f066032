/*
 * Builds the sheets of the printer settings: the network, USB and Bluetooth device sheets, the
 * manual address and rename forms, and a progress line. The device sheets keep no device data of
 * their own. Each constructor lays out the fixed parts, connects refresh to the screen's
 * stateChanged signal and calls it once; refresh then redraws the changing parts from the screen's
 * current state. Taps go back to PrinterSettingsScreen, which does the scanning and connecting,
 * and a sheet closes itself through the route that holds it. The helpers at the top give the
 * sheets their common header, rows, buttons and placeholder states.
 */
#include "printerscreens/PrinterDeviceSheets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/PrimaryAction.h"
#include "components/ThemePalette.h"
#include "core/i18n/TranslateX.h"
#include "printerscreens/PrinterSettingsParts.h"
#include "printerscreens/PrinterSettingsScreen.h"
#include "ui/NavRoute.h"

namespace pparts = printersettings;

namespace {

// The share of the window's height a device sheet asks for.
int deviceSheetHeight(const QWidget *anchor, qreal share) {
    // The result is cut to whole pixels: a window 901 high with a share of 0.55 gives 495. Without
    // an anchor the height is 420.
    const QWidget *window = anchor ? anchor->window() : nullptr;
    return window ? static_cast<int>(window->height() * share) : 420;
}

// Finds the route from the widget inside it, so a sheet needs no pointer to its own route. Does
// nothing when the content is not on a route. The default result is an invalid QVariant, which
// tells the opener that nothing was chosen.
void closeSheetOf(QWidget *content, const QVariant &result = {}) {
    if (NavRoute *route = NavRoute::of(content)) {
        route->close(result);
    }
}

// The sheets live on the root navigator and may outlast the screen: they close with it.
void closePrinterSheetWithScreen(QWidget *sheet, PrinterSettingsScreen *screen) {
    // The sheet is the context object, so the connection ends with it and the lambda cannot run on
    // a sheet that was destroyed first.
    QObject::connect(screen, &QObject::destroyed, sheet, [sheet] { closeSheetOf(sheet); });
}

// Title, the refresh slot (a spinner while busy) and the close button.
QHBoxLayout *deviceSheetHeader(QWidget *sheet, const QString &title, QWidget **refreshSlot) {
    auto *header = new QHBoxLayout;
    // The stretch of 1 gives the title the spare width and keeps the slot and the close button at
    // the right edge.
    header->addWidget(pparts::text(title, 18, pparts::kInk, sheet, true), 1);
    auto *slot = new QWidget(sheet);
    slot->setObjectName(QStringLiteral("refreshSlot"));
    // The fixed size keeps the header still when the spinner and the button change places.
    slot->setFixedSize(30, 30);
    header->addWidget(slot);
    *refreshSlot = slot;
    auto *close =
        pparts::iconButton(QStringLiteral("close"), QStringLiteral("close"), pparts::kInk, sheet);
    QObject::connect(close, &QPushButton::clicked, sheet, [sheet] { closeSheetOf(sheet); });
    header->addWidget(close);
    return header;
}

// Puts a spinner or a refresh button into the header's slot.
void fillRefreshSlot(QWidget *slot, bool busy, const std::function<void()> &refresh) {
    // Only direct children are removed, as their own children go with them. They are hidden at
    // once because deleteLater waits for the event loop. Deleting directly would be wrong here: a
    // tap on the refresh button can lead back to this function while that button is still sending
    // its clicked signal.
    for (QWidget *child : slot->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->deleteLater();
    }
    if (busy) {
        auto *spinner = new Loading(22, 2.5, slot);
        spinner->setObjectName(QStringLiteral("refreshSpinner"));
        // Centres the spinner by hand, as the slot has no layout: 4 + 22 + 4 fills its 30 pixels.
        spinner->setGeometry(4, 4, 22, 22);
        // A child added to a parent that is already visible stays hidden until it is shown, so
        // both branches call show themselves.
        spinner->show();
        return;
    }
    auto *button = pparts::iconButton(QStringLiteral("refresh"), QStringLiteral("refresh"),
                                      pparts::kInk, slot);
    // The slot is the context object, while the button's own end drops the connection at the next
    // refill.
    QObject::connect(button, &QPushButton::clicked, slot, refresh);
    button->show();
}

// Empties the list so that refresh can fill it from scratch. takeAt passes ownership of the item
// to the caller, and a layout item does not own its widget, so the two are deleted separately.
// Stretches have no widget and only lose their item.
void clearDeviceList(QVBoxLayout *list) {
    while (QLayoutItem *item = list->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Hidden first, so old rows do not show behind the new ones until deleteLater takes
            // effect. The delay also matters because a row's Connect button may be the sender of
            // the click being handled.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

QPushButton *connectButton(QWidget *parent) {
    auto *button = new QPushButton(QStringLiteral("Connect"), parent);
    button->setObjectName(QStringLiteral("connect"));
    button->setCursor(Qt::PointingHandCursor);
    // The style is passed as a function, not as finished text, so the primary colour is read each
    // time the function is called.
    ThemePalette::followStyle(button, [] {
        return QStringLiteral(
                   "QPushButton { background: %1; color: white; border: none;"
                   " border-radius: 8px; padding: 6px 14px; font-weight: 600; }")
            .arg(pparts::primary().name());
    });
    return button;
}

// Builds the part that network and USB rows share: an icon, then the name above a second line,
// which is address and port for one and the system name for the other. The row's layout is always
// a QHBoxLayout; both refresh methods cast to that type to append a badge or button, so it must
// not change here alone.
QWidget *deviceRow(const QString &icon, const QColor &iconColor, const QString &name,
                   const QString &second, QWidget *parent) {
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("deviceRow"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(4, 8, 4, 8);
    line->setSpacing(12);
    line->addWidget(new MaterialIcon(icon, 24, iconColor, row));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = pparts::text(name, 14, pparts::kInk, row, true);
    title->setObjectName(QStringLiteral("deviceName"));
    texts->addWidget(title);
    auto *address = pparts::text(second, 12, pparts::kGrey, row);
    address->setObjectName(QStringLiteral("deviceAddress"));
    texts->addWidget(address);
    // The texts take the spare width, which pushes whatever the caller adds afterwards to the
    // right edge.
    line->addLayout(texts, 1);
    return row;
}

// A filled button has the primary colour as background with white text; otherwise the colour goes
// to the text and border on white. The name becomes the object name by which the button can be
// found.
QPushButton *sheetButton(const QString &name, const QString &label, bool filled, QWidget *parent) {
    auto *button = new QPushButton(label, parent);
    button->setObjectName(name);
    button->setMinimumHeight(42);
    button->setCursor(Qt::PointingHandCursor);
    ThemePalette::followStyle(button, [filled] {
        return filled ? QStringLiteral(
                            "QPushButton { background: %1; color: white; border: none;"
                            " border-radius: 10px; font-weight: 600; }")
                            .arg(pparts::primary().name())
                      : QStringLiteral(
                            "QPushButton { background: white; color: %1; border: 1px "
                            "solid %1; border-radius: 10px; font-weight: 600; }")
                            .arg(pparts::primary().name());
    });
    return button;
}

// Returns the scroll area for the sheet's layout and hands out two pointers for later use: the
// column that receives the rows, and the widget that must be their parent.
QWidget *scrollingList(QWidget *sheet, QVBoxLayout **list, QWidget **host) {
    auto *scroll = new QScrollArea(sheet);
    // Lets the inner widget follow the viewport's width, so rows fill the sheet and long ones need
    // not scroll sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget(scroll);
    inner->setObjectName(QStringLiteral("deviceList"));
    // The inner widget and the viewport are separate surfaces, so each is painted.
    pparts::paintWhite(inner);
    pparts::paintWhite(scroll->viewport());
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The scroll area takes ownership of the inner widget here, so both out pointers are valid
    // only as long as the scroll area lives.
    scroll->setWidget(inner);
    *list = column;
    *host = inner;
    return scroll;
}

// Placeholder for a list without devices. An empty icon name or hint leaves that part out with its
// space; the USB sheet passes both empty and shows just the title.
QWidget *emptyState(const QString &icon, const QString &title, const QString &hint,
                    QWidget *parent) {
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("emptyState"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 30, 0, 30);
    if (!icon.isEmpty()) {
        column->addWidget(new MaterialIcon(icon, 48, pparts::kGrey, box), 0, Qt::AlignHCenter);
    }
    // The texts take the sheet's width and wrap there, so a narrow sheet shows them whole.
    auto *titleLabel = pparts::text(title, 15, pparts::kGrey, box, true);
    titleLabel->setObjectName(QStringLiteral("emptyTitle"));
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setWordWrap(true);
    column->addWidget(titleLabel);
    if (!hint.isEmpty()) {
        auto *hintLabel = pparts::text(hint, 12, pparts::kGrey, box);
        hintLabel->setObjectName(QStringLiteral("emptyHint"));
        hintLabel->setAlignment(Qt::AlignCenter);
        hintLabel->setWordWrap(true);
        column->addWidget(hintLabel);
    }
    return box;
}

// Placeholder while a scan runs and nothing has been found. With an empty line only the spinner is
// shown.
QWidget *busyState(const QString &line, QWidget *parent) {
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("busyState"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 30, 0, 30);
    column->addWidget(new Loading(36, 3, box), 0, Qt::AlignHCenter);
    if (!line.isEmpty()) {
        column->addWidget(pparts::text(line, 13, pparts::kGrey, box), 0, Qt::AlignHCenter);
    }
    return box;
}

}  // namespace

// --- Network printers

WifiDeviceSheet::WifiDeviceSheet(PrinterSettingsScreen *screen, QWidget *parent)
    : QWidget(parent), m_screen(screen) {
    setObjectName(QStringLiteral("wifiDeviceSheet"));
    pparts::paintWhite(this);
    // Sets a minimum and not a fixed height, so the sheet may still grow. It is measured once,
    // from the screen's window at the time of opening.
    setMinimumHeight(deviceSheetHeight(screen, 0.7));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(10);
    // Hands the slot to m_refresh, which refresh fills; like the status, count and list below, it
    // must be set before the first refresh.
    column->addLayout(deviceSheetHeader(this, QStringLiteral("WiFi Printers"), &m_refresh));
    auto *info = pparts::text(
        QStringLiteral("Automatic scan finds nearby printers. Tap to connect instantly."), 12,
        QColor(0x15, 0x65, 0xC0), this);
    info->setWordWrap(true);
    info->setStyleSheet(
        QStringLiteral("color: #1565C0; background: #E3F2FD; border-radius: 8px;"
                       " padding: 8px;"));
    column->addWidget(info);
    m_status = pparts::text(QString(), 12, pparts::kInk, this, true);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setStyleSheet(
        QStringLiteral("color: #424242; background: #F5F5F5; border-radius: 8px;"
                       " padding: 8px;"));
    auto *statusRow = new QHBoxLayout;
    statusRow->addWidget(m_status, 1);
    m_count = pparts::text(QString(), 12, pparts::kGrey, this, true);
    m_count->setObjectName(QStringLiteral("count"));
    statusRow->addWidget(m_count);
    column->addLayout(statusRow);
    // The stretch gives the list all the height that the fixed parts leave.
    column->addWidget(scrollingList(this, &m_list, &m_listHost), 1);
    auto *manual = sheetButton(QStringLiteral("enterIpManually"),
                               QStringLiteral("Enter IP Manually"), false, this);
    connect(manual, &QPushButton::clicked, this, [this] {
        // The screen pointer is copied to a local first, since closing may take this sheet and its
        // members away. The manual form opens only after this sheet was told to close, so the two
        // do not stack.
        const QPointer<PrinterSettingsScreen> owner = m_screen;
        closeSheetOf(this);
        if (owner) {
            owner->_showManualIpDialog();
        }
    });
    column->addWidget(manual);
    connect(screen, &PrinterSettingsScreen::stateChanged, this, &WifiDeviceSheet::refresh);
    closePrinterSheetWithScreen(this, screen);
    // Nothing has announced a change yet, so the first content is drawn by hand.
    refresh();
}

void WifiDeviceSheet::refresh() {
    // The screen may be gone while the sheet is still closing; what is shown then stays as it is.
    if (!m_screen) {
        return;
    }
    const PrinterSettingsScreen &state = *m_screen;
    const bool scanning = state.isWifiScanning();
    const QList<WifiDevice> &devices = state.wifiDevices();
    QPointer<PrinterSettingsScreen> screen(m_screen);
    // The lambda captures a guarded copy of the screen pointer and not the sheet, so a late tap
    // with no screen left does nothing.
    fillRefreshSlot(m_refresh, scanning, [screen] {
        if (screen) {
            screen->_scanWifiDevices();
        }
    });
    m_status->setText(scanning ? QStringLiteral("Scanning...") : QStringLiteral("Found Printers"));
    // The count is blank during a scan and for an empty list. One device gives "1 device", three
    // give "3 devices".
    m_count->setText(scanning || devices.isEmpty()
                         ? QString()
                         : QString::number(devices.size()) + QStringLiteral(" device") +
                               (devices.size() > 1 ? QStringLiteral("s") : QString()));

    clearDeviceList(m_list);
    // The spinner in the list appears only while nothing is found; devices already known stay
    // listed and usable during a new scan.
    if (devices.isEmpty()) {
        m_list->addWidget(
            scanning ? busyState(QStringLiteral("Scanning network..."), m_listHost)
                     : emptyState(QStringLiteral("wifi_off"), QStringLiteral("No printers found"),
                                  QStringLiteral("Ensure printer is on and connected to WiFi"),
                                  m_listHost));
        // The trailing stretch takes the leftover height, so the content sits at the top and is
        // not spread over the sheet.
        m_list->addStretch(1);
        return;
    }
    for (qsizetype i = 0; i < devices.size(); ++i) {
        // Copied, because the click handler below keeps the device after the screen's list may
        // have changed in a new scan.
        const WifiDevice device = devices[i];
        // Dividers go between rows only: three devices give two.
        if (i > 0) {
            m_list->addWidget(pparts::divider(m_listHost));
        }
        // Compares the address alone; the port plays no part in marking a row as connected.
        const bool connected = state.isConnected() && state.printerIp() == device.ip;
        QWidget *row = deviceRow(
            QStringLiteral("wifi"), connected ? pparts::kGreen : pparts::kGrey, device.name,
            device.ip + QLatin1Char(':') + QString::number(device.port), m_listHost);
        row->setProperty("ip", device.ip);
        // The cast relies on deviceRow giving each row a QHBoxLayout.
        auto *line = static_cast<QHBoxLayout *>(row->layout());
        if (connected) {
            line->addWidget(pparts::badge(QStringLiteral("Connected"), row));
        } else {
            auto *button = connectButton(row);
            // Connecting reports back through a callback that may come after the user closed the
            // sheet, so the callback holds a guarded pointer and not this.
            const QPointer<WifiDeviceSheet> self(this);
            connect(button, &QPushButton::clicked, this, [this, self, device] {
                if (!m_screen) {
                    return;
                }
                m_screen->_connectWifiDevice(device, [self](bool saved) {
                    // The sheet closes only once the printer was saved; after a failure it stays
                    // open so that another device can be tried.
                    if (saved && self) {
                        closeSheetOf(self);
                    }
                });
            });
            line->addWidget(button);
        }
        m_list->addWidget(row);
    }
    m_list->addStretch(1);
}

ManualIpSheet::ManualIpSheet(PrinterSettingsScreen *screen, QWidget *parent)
    : QWidget(parent), m_field(new QLineEdit(this)) {
    // Unlike the device sheets, this form shows nothing of the screen's state, so it neither
    // listens to stateChanged nor closes with the screen.
    setObjectName(QStringLiteral("manualIpSheet"));
    pparts::paintWhite(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(12);
    column->addWidget(
        pparts::text(QStringLiteral("Enter Printer IP Address"), 18, pparts::kInk, this, true));
    auto *note = pparts::text(
        QStringLiteral("Make sure your printer and phone are on the same WiFi network."), 12,
        pparts::kGrey, this);
    note->setWordWrap(true);
    column->addWidget(note);
    column->addWidget(pparts::text(QStringLiteral("IP Address"), 12, pparts::kInk, this, true));
    auto *fieldRow = new QHBoxLayout;
    fieldRow->addWidget(new MaterialIcon(QStringLiteral("router"), 22, pparts::kGrey, this));
    m_field->setObjectName(QStringLiteral("ipField"));
    m_field->setPlaceholderText(QStringLiteral("192.168.1.100"));
    // Only a hint for on-screen keyboards; the field still takes other text, and judging it is
    // left to _submitManualIp.
    m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_field->setMinimumHeight(40);
    fieldRow->addWidget(m_field, 1);
    column->addLayout(fieldRow);
    auto *buttons = new QHBoxLayout;
    auto *cancel = sheetButton(QStringLiteral("cancel"), QStringLiteral("Cancel"), false, this);
    auto *connectNow =
        sheetButton(QStringLiteral("connect"), QStringLiteral("Connect"), true, this);
    connect(cancel, &QPushButton::clicked, this, [this] { closeSheetOf(this); });
    const QPointer<PrinterSettingsScreen> owner(screen);
    connect(connectNow, &QPushButton::clicked, this, [this, owner] {
        // Closes only when the screen accepts the address, so a refused one stays in the field to
        // be corrected. With the screen gone the button does nothing.
        if (owner && owner->_submitManualIp(m_field->text())) {
            closeSheetOf(this);
        }
    });
    PrimaryAction::mark(connectNow);
    buttons->addWidget(cancel);
    buttons->addWidget(connectNow);
    column->addLayout(buttons);
    // The address can be typed straight away without tapping the field first.
    m_field->setFocus();
}

// --- Installed printers

UsbDeviceSheet::UsbDeviceSheet(PrinterSettingsScreen *screen, QWidget *parent)
    : QWidget(parent), m_screen(screen) {
    // Same build as the network sheet without the info and status lines: frame first, then the
    // connection to stateChanged, then a first refresh by hand.
    setObjectName(QStringLiteral("usbDeviceSheet"));
    pparts::paintWhite(this);
    setMinimumHeight(deviceSheetHeight(screen, 0.6));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(10);
    column->addLayout(deviceSheetHeader(this, QStringLiteral("USB Printers"), &m_refresh));
    column->addWidget(scrollingList(this, &m_list, &m_listHost), 1);
    connect(screen, &PrinterSettingsScreen::stateChanged, this, &UsbDeviceSheet::refresh);
    closePrinterSheetWithScreen(this, screen);
    refresh();
}

// Redraws the header slot and the whole list from the screen's state. It runs on every
// stateChanged, so nothing stored in a row survives it.
void UsbDeviceSheet::refresh() {
    if (!m_screen) {
        return;
    }
    const PrinterSettingsScreen &state = *m_screen;
    QPointer<PrinterSettingsScreen> screen(m_screen);
    fillRefreshSlot(m_refresh, state.isUsbScanning(), [screen] {
        if (screen) {
            screen->_scanUsbDevices();
        }
    });
    clearDeviceList(m_list);
    const QList<UsbDevice> &devices = state.usbDevices();
    // As in the network sheet, a scan shows its spinner here only while the list is empty.
    if (devices.isEmpty()) {
        m_list->addWidget(state.isUsbScanning()
                              ? busyState(QString(), m_listHost)
                              : emptyState(QString(), QStringLiteral("No printers found."),
                                           QString(), m_listHost));
        m_list->addStretch(1);
        return;
    }
    for (qsizetype i = 0; i < devices.size(); ++i) {
        // The click handler needs its own copy, as the screen's list may be replaced before the
        // tap.
        const UsbDevice device = devices[i];
        if (i > 0) {
            m_list->addWidget(pparts::divider(m_listHost));
        }
        // USB printers have no address to compare, so the active printer is recognised by the
        // device's id.
        const bool connected = state.isConnected() && state.activePrinterId() == device.id();
        QWidget *row =
            deviceRow(QStringLiteral("usb"), connected ? pparts::kGreen : pparts::primary(),
                      device.name, device.sysName, m_listHost);
        // Stores the system name on the row itself, so a row can be told from others with the same
        // display name.
        row->setProperty("sysName", device.sysName);
        auto *line = static_cast<QHBoxLayout *>(row->layout());
        if (connected) {
            auto *mark = pparts::text(QStringLiteral("Connected"), 13, pparts::kGreen, row, true);
            mark->setObjectName(QStringLiteral("connectedMark"));
            line->addWidget(mark);
        } else {
            auto *button = connectButton(row);
            const QPointer<UsbDeviceSheet> self(this);
            connect(button, &QPushButton::clicked, this, [this, self, device] {
                if (!m_screen) {
                    return;
                }
                // The callback may arrive after the sheet is gone, hence the guarded pointer; a
                // failed save keeps the sheet open.
                m_screen->_connectUsbDevice(device, [self](bool saved) {
                    if (saved && self) {
                        closeSheetOf(self);
                    }
                });
            });
            line->addWidget(button);
        }
        m_list->addWidget(row);
    }
    m_list->addStretch(1);
}

// --- Bluetooth printers

BluetoothDeviceSheet::BluetoothDeviceSheet(PrinterSettingsScreen *screen, QWidget *parent)
    : QWidget(parent), m_screen(screen) {
    setObjectName(QStringLiteral("bluetoothDeviceSheet"));
    pparts::paintWhite(this);
    setMinimumHeight(deviceSheetHeight(screen, 0.55));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(10);
    // A local pointer is enough: the slot gets its button once and, unlike in the other two
    // sheets, is not refilled later.
    QWidget *slot = nullptr;
    column->addLayout(
        deviceSheetHeader(this, TranslateX::tr(QStringLiteral("selectprinting")), &slot));
    // The button handlers below capture this guarded pointer, so each of them does nothing once
    // the screen is gone.
    const QPointer<PrinterSettingsScreen> owner(screen);
    auto *again = pparts::iconButton(QStringLiteral("refresh"), QStringLiteral("refresh"),
                                     pparts::kInk, slot);
    connect(again, &QPushButton::clicked, this, [owner] {
        if (owner) {
            owner->_scanDevices();
        }
    });
    auto *status = new QHBoxLayout;
    status->addWidget(
        pparts::text(TranslateX::tr(QStringLiteral("avldevice")), 14, pparts::kInk, this, true), 1);
    // Created without a label because the refresh at the end of the constructor sets it.
    m_filter = pparts::textButton(QStringLiteral("filter"), QString(), pparts::primary(), this);
    connect(m_filter, &QPushButton::clicked, this, [owner] {
        if (owner) {
            // The sheet does not change its own label here; that follows when the screen announces
            // its new state and refresh runs.
            owner->toggleShowAllDevices();
        }
    });
    status->addWidget(m_filter);
    column->addLayout(status);
    auto *none =
        pparts::text(TranslateX::tr(QStringLiteral("nodevicesfound")), 14, pparts::kGrey, this);
    none->setObjectName(QStringLiteral("deviceListText"));
    column->addWidget(none, 1, Qt::AlignCenter);
    column->addWidget(
        pparts::text(TranslateX::tr(QStringLiteral("didnotsee")), 13, pparts::kGrey, this), 0,
        Qt::AlignHCenter);
    auto *settings = sheetButton(QStringLiteral("bluetoothSettings"),
                                 TranslateX::tr(QStringLiteral("bluesetting")), false, this);
    connect(settings, &QPushButton::clicked, this, [owner] {
        if (owner) {
            owner->openBluetoothSettings();
        }
    });
    column->addWidget(settings);
    connect(screen, &PrinterSettingsScreen::stateChanged, this, &BluetoothDeviceSheet::refresh);
    closePrinterSheetWithScreen(this, screen);
    refresh();
}

void BluetoothDeviceSheet::refresh() {
    if (!m_screen) {
        return;
    }
    // The label names what a tap will switch to and not what is shown now: with all devices shown
    // it reads "Printers only".
    m_filter->setText(m_screen->showAllDevices() ? QStringLiteral("Printers only")
                                                 : QStringLiteral("Show all devices"));
}

// --- Rename and progress

RenamePrinterSheet::RenamePrinterSheet(const SavedPrinter &printer, QWidget *parent)
    : QWidget(parent), m_field(new QLineEdit(printer.name, this)) {
    // Works on the printer it was given and does not save: the new name leaves as the route's
    // result, and storing it is up to whoever opened the sheet.
    setObjectName(QStringLiteral("renamePrinterSheet"));
    pparts::paintWhite(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 12, 20, 20);
    column->setSpacing(10);
    auto *handle = new QFrame(this);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: #BDBDBD; border-radius: 2px;"));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    column->addWidget(pparts::text(QStringLiteral("Rename Printer"), 18, pparts::kInk, this, true));
    // A Bluetooth printer is shown by its MAC address, every other type by its IP address. A
    // missing value leaves the line empty.
    const std::optional<QString> address =
        printer.type == QLatin1String("bluetooth") ? printer.mac : printer.ip;
    column->addWidget(pparts::text(address.value_or(QString()), 12, pparts::kGrey, this));
    column->addWidget(pparts::text(QStringLiteral("Printer name"), 12, pparts::kInk, this, true));
    auto *fieldRow = new QHBoxLayout;
    fieldRow->addWidget(new MaterialIcon(QStringLiteral("print"), 22, pparts::kGrey, this));
    m_field->setObjectName(QStringLiteral("nameField"));
    m_field->setMinimumHeight(40);
    fieldRow->addWidget(m_field, 1);
    column->addLayout(fieldRow);
    auto *buttons = new QHBoxLayout;
    auto *cancel = sheetButton(QStringLiteral("cancel"), QStringLiteral("Cancel"), false, this);
    auto *save = sheetButton(QStringLiteral("save"), QStringLiteral("Save"), true, this);
    // Cancel closes with an invalid QVariant, so the opener can tell it from Save with an empty
    // name, which gives a valid but empty string.
    connect(cancel, &QPushButton::clicked, this, [this] { closeSheetOf(this); });
    // Spaces at both ends are cut, so "  Kitchen " is returned as "Kitchen". An empty name is not
    // refused here.
    connect(save, &QPushButton::clicked, this,
            [this] { closeSheetOf(this, m_field->text().trimmed()); });
    PrimaryAction::mark(save);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    m_field->setFocus();
    // With the old name selected, typing replaces it, while a tap or arrow key keeps it for a
    // small correction.
    m_field->selectAll();
}

PrinterProgressSheet::PrinterProgressSheet(const QString &message, QWidget *parent)
    : QWidget(parent) {
    // Has no button and no way to close itself, so whoever shows it must also close it when the
    // work ends.
    setObjectName(QStringLiteral("printerProgress"));
    pparts::paintWhite(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(16);
    row->addWidget(new Loading(30, 3, this));
    auto *line = pparts::text(message, 14, pparts::kInk, this);
    line->setObjectName(QStringLiteral("progressText"));
    // The message takes the width beside the spinner, which keeps its own size.
    row->addWidget(line, 1);
}
