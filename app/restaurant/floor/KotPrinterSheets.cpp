/*
 * Leads the user through choosing a kitchen printer and stores the choice in the preferences and
 * the saved printers. The type sheet goes on to the Wi-Fi scan or the USB list, and the scan can
 * hand over to a sheet for a typed address. A sheet closes its route with a value or leaves its
 * result in shared state, and the completion given to showAdaptiveSheet then opens the next step
 * or answers the caller. The answer is true once a printer has been saved, and false when the user
 * skips, cancels or cannot go on.
 */
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

#include "components/Loading.h"
#include "core/async/TimerSource.h"
#include "core/base/Notices.h"
#include "core/preferences/PrefStore.h"
#include "printing/NetworkPrinter.h"
#include "printing/PrinterDiscovery.h"
#include "printing/PrinterProbe.h"
#include "printing/SavedPrintersStore.h"
#include "printing/UsbPrinterHelper.h"
#include "restaurant/floor/FloorSheets.h"
#include "restaurant/floor/RestroTableState.h"
#include "ui/AdaptiveSheet.h"
#include "ui/NavRoute.h"

namespace {

// In milliseconds: a typed address gets 4 seconds to answer the probe.
constexpr int kTypedAddressTestMs = 4000;

// Text wraps unless the caller turns that off afterwards, and the object name is set only when one
// is given.
QLabel *sheetText(const QString &text, const QString &style, QWidget *parent,
                  const QString &name = {}) {
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(style);
    label->setWordWrap(true);
    if (!name.isEmpty()) {
        label->setObjectName(name);
    }
    return label;
}

// Takes any widget the route can be found from and does nothing when there is none. Without a
// value the route closes with an invalid QVariant, which the completions below read as no choice:
// toString() gives an empty string and isValid() is false.
void closeSheet(QWidget *content, const QVariant &value = {}) {
    if (NavRoute *route = NavRoute::of(content)) {
        route->close(value);
    }
}

QWidget *dragHandle(QWidget *parent) {
    auto *handle = new QWidget(parent);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background:#D3D3D3;border-radius:2px;"));
    return handle;
}

// One choice: icon, title, grey subtitle and a chevron; a tap runs the action.
QPushButton *kotPrinterTile(const QString &icon, const QString &title, const QString &subtitle,
                            const QString &name, QWidget *parent, std::function<void()> action) {
    auto *tile = new QPushButton(parent);
    tile->setObjectName(name);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setMinimumHeight(58);
    tile->setStyleSheet(
        QStringLiteral("QPushButton{background:white;border:1px solid #E2E8F0;"
                       "border-radius:10px;text-align:left;}"
                       "QPushButton:hover{background:#F7F8F9;}"));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 8, 12, 8);
    auto *glyph = sheetText(icon, QStringLiteral("font-size:20px;"), tile);
    // An icon is a single glyph, so it keeps its natural width and leaves the wrapping to the
    // texts, which take the row's stretch.
    glyph->setWordWrap(false);
    // The labels lie on top of the button. Letting the mouse through makes a press on the icon,
    // the texts or the chevron count as a press on the tile, and keeps the hover style working.
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(glyph);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    for (QLabel *label :
         {sheetText(title, QStringLiteral("font-weight:600;"), tile),
          sheetText(subtitle, QStringLiteral("color:#858597;font-size:12px;"), tile)}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(label);
    }
    row->addLayout(texts, 1);
    auto *chevron =
        sheetText(QStringLiteral("›"), QStringLiteral("font-size:20px;color:#858597;"), tile);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(chevron);
    // The tile is also the connection's context, so the action is dropped together with the tile
    // when a list is rebuilt.
    QObject::connect(tile, &QPushButton::clicked, tile, std::move(action));
    return tile;
}

// Makes a network printer the current one. The address and type are written and the mac key
// removed, so the preferences describe one printer and keep nothing of an earlier one. The list
// entry comes last, and done runs from its completion, when both places have been written.
void saveWifiPrinter(const QString &name, const QString &address, Completion<> done) {
    PrefStore::setString(QStringLiteral("saved_printer_ip"), address);
    PrefStore::setString(QStringLiteral("saved_printer_type"), QStringLiteral("wifi"));
    PrefStore::remove(QStringLiteral("saved_printer_mac"));
    // Of the three optional values a network printer fills the first, its address; the USB sheet
    // fills the third with the system name instead.
    SavedPrintersStore::upsert(name, QStringLiteral("wifi"), {address, std::nullopt, std::nullopt},
                               Completion<SavedPrinter>([done](const SavedPrinter &) { done(); }));
}

// The Wi-Fi sheet: what it has found, in the order printers answered.
struct WifiScanState {
    // Addresses without duplicates; emptied at the start of each scan.
    QStringList found;
    bool scanning = false;
    // Set once the tapped printer has been saved, and given to the caller as the answer when the
    // sheet closes.
    bool picked = false;
    // Set when the user would rather type an address; the sheet's completion then opens the
    // address sheet instead of answering.
    bool manual = false;
};

// Shows the shared WifiScanState: scan() and pick() change it and rebuild() draws the list from
// it. The state is held by shared_ptr because two readers can outlast this widget, the scan's
// callbacks and the completion in _showKOTWifiScanSheet that looks at manual and picked after the
// close.
class KotWifiScanContent final : public QWidget {
public:
    KotWifiScanContent(std::shared_ptr<WifiScanState> state, QWidget *screen, QWidget *parent)
        : QWidget(parent), m_state(std::move(state)), m_screen(screen) {
        setObjectName(QStringLiteral("KotWifiSheet"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(20, 12, 20, 20);
        layout->setSpacing(10);
        layout->addWidget(dragHandle(this), 0, Qt::AlignHCenter);
        auto *head = new QHBoxLayout();
        head->addWidget(sheetText(QStringLiteral("WiFi Printers"),
                                  QStringLiteral("font-size:16px;font-weight:600;"), this),
                        1);
        m_spinner = new Loading(18, 2, this);
        head->addWidget(m_spinner);
        m_rescan = new QPushButton(QStringLiteral("Rescan"), this);
        m_rescan->setObjectName(QStringLiteral("KotWifiRescan"));
        m_rescan->setFlat(true);
        m_rescan->setCursor(Qt::PointingHandCursor);
        m_rescan->setStyleSheet(QStringLiteral("QPushButton{color:#3D5CFF;border:none;}"));
        connect(m_rescan, &QPushButton::clicked, this, [this] { scan(); });
        head->addWidget(m_rescan);
        layout->addLayout(head);
        m_scanningText = sheetText(QStringLiteral("Scanning network for printers on port 9100..."),
                                   QStringLiteral("color:#858597;"), this);
        layout->addWidget(m_scanningText);
        auto *divider = new QWidget(this);
        divider->setFixedHeight(1);
        divider->setStyleSheet(QStringLiteral("background:#E2E8F0;"));
        layout->addWidget(divider);
        auto *scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setStyleSheet(QStringLiteral("QScrollArea{background:white;}"));
        auto *rows = new QWidget(scroll);
        rows->setObjectName(QStringLiteral("KotWifiRows"));
        rows->setStyleSheet(QStringLiteral("QWidget#KotWifiRows{background:white;}"));
        m_rows = new QVBoxLayout(rows);
        m_rows->setContentsMargins(0, 0, 0, 0);
        m_rows->setSpacing(6);
        scroll->setWidget(rows);
        layout->addWidget(scroll, 1);
        QPushButton *manual = FloorSheets::outlinedButton(QStringLiteral("Enter IP Manually"),
                                                          QStringLiteral("KotWifiManual"), this);
        connect(manual, &QPushButton::clicked, this, [this] {
            // Must come before the close, since the completion run for that close decides by this
            // flag where to go next.
            m_state->manual = true;
            closeSheet(this);
        });
        layout->addWidget(manual);
        // The sheet asks for six tenths of the window's height less 60 px, so a window 1000 px
        // high gives 600 - 60 = 540. Without a screen no minimum is set.
        if (QWidget *window = screen ? screen->window() : nullptr) {
            setMinimumHeight(window->height() * 6 / 10 - 60);
        }
        rebuild();
        // The first scan starts once the sheet is up.
        QMetaObject::invokeMethod(
            this, [this] { scan(); }, Qt::QueuedConnection);
    }

private:
    // Runs one scan at a time for this state. Rescan is hidden while a scan runs, and the check
    // also stops a second call that arrives by another way, which would otherwise clear the list
    // the first one is still filling.
    void scan() {
        if (m_state->scanning) {
            return;
        }
        m_state->found.clear();
        m_state->scanning = true;
        rebuild();
        // The scan may end after the sheet has closed. The callbacks therefore hold a QPointer,
        // which turns null with the widget, and their own share of the state, which stays valid.
        const QPointer<KotWifiScanContent> self(this);
        const std::shared_ptr<WifiScanState> state = m_state;
        const QPointer<QWidget> screen = m_screen;
        PrinterDiscovery::scan(
            [self](const WifiDevice &device) {
                // A printer that answers twice gets one row: reports of .50, .51 and .50 again on
                // the same network leave two rows. The list is redrawn for each new address, so
                // printers can be tapped while the scan goes on.
                if (self && !self->m_state->found.contains(device.ip)) {
                    self->m_state->found << device.ip;
                    self->rebuild();
                }
            },
            Completion<PrinterDiscovery::ScanEnd>([self, state,
                                                   screen](const PrinterDiscovery::ScanEnd &end) {
                // Cleared before the check on the widget, so the state is right even when the
                // sheet has gone. The rebuild further down needs it false to bring Rescan back
                // and, with nothing found, to show the empty message.
                state->scanning = false;
                if (!self) {
                    return;
                }
                // The notice is tied to the screen behind the sheet, not to the sheet, so closing
                // the sheet does not take its owner away.
                if (end.message) {
                    presentNotice({Notice::Kind::SnackBar, *end.message, QString(), screen.data()});
                }
                self->rebuild();
            }));
    }

    // Brings the whole sheet in line with the state: header first, then the rows, which are thrown
    // away and made again. Call it after every change to found or scanning, as nothing else
    // updates them.
    void rebuild() {
        m_spinner->setVisible(m_state->scanning);
        m_rescan->setVisible(!m_state->scanning);
        m_scanningText->setVisible(m_state->scanning);
        // takeAt hands over the layout item but leaves its widget alive under the parent, so both
        // have to be released. deleteLater waits for the event loop, which spares a row that is
        // still handling an event. The stretch at the end is an item without a widget, hence the
        // null check.
        while (QLayoutItem *item = m_rows->takeAt(0)) {
            if (QWidget *w = item->widget()) {
                w->deleteLater();
            }
            delete item;
        }
        QWidget *area = m_rows->parentWidget();
        // While a scan has found nothing yet the loop adds no rows and the list stays blank; the
        // empty message is kept for when no scan is running.
        if (!m_state->found.isEmpty() || m_state->scanning) {
            for (const QString &ip : m_state->found) {
                m_rows->addWidget(
                    kotPrinterTile(QStringLiteral("🖨"),
                                   QStringLiteral("Network Printer (") + ip + QLatin1Char(')'),
                                   QStringLiteral("Port 9100"), QStringLiteral("KotWifiRow:") + ip,
                                   area, [this, ip] { pick(ip); }));
            }
        } else {
            m_rows->addWidget(
                sheetText(QStringLiteral("No WiFi printers found."),
                          QStringLiteral("font-weight:600;"), area, QStringLiteral("KotWifiEmpty")),
                0, Qt::AlignHCenter);
            m_rows->addWidget(sheetText(QStringLiteral("Make sure printer is on the same WiFi."),
                                        QStringLiteral("color:#858597;"), area),
                              0, Qt::AlignHCenter);
        }
        // Keeps a short list at the top; it is an item of the layout too and goes with the rows at
        // the next rebuild.
        m_rows->addStretch(1);
    }

    // Saves the tapped printer and then closes the sheet. m_picking is never reset, so the first
    // tap wins and later taps, on this row or another, do nothing while the save is under way.
    void pick(const QString &ip) {
        if (m_picking) {
            return;
        }
        m_picking = true;
        const QPointer<KotWifiScanContent> self(this);
        const std::shared_ptr<WifiScanState> state = m_state;
        saveWifiPrinter(QStringLiteral("Network Printer (") + ip + QLatin1Char(')'), ip,
                        Completion<>([self, state] {
                            // Set before closeSheet, because the sheet's completion passes this
                            // value on to the caller.
                            state->picked = true;
                            if (self) {
                                closeSheet(self);
                            }
                        }));
    }

    std::shared_ptr<WifiScanState> m_state;
    QPointer<QWidget> m_screen;
    Loading *m_spinner = nullptr;
    QPushButton *m_rescan = nullptr;
    QLabel *m_scanningText = nullptr;
    QVBoxLayout *m_rows = nullptr;
    bool m_picking = false;
};

}  // namespace

// Asks how to print and hands done on to the chosen sheet, which then answers in its place. It
// answers false itself when the screen has gone, no route was made, or the user skipped or
// dismissed the sheet.
void RestroTableState::_showKOTChoosePrinterTypeSheet(Completion<bool> done) {
    if (screenGone()) {
        done(false);
        return;
    }
    QPointer<RestroTableState> self(this);
    NavRoute *route = Util::showAdaptiveSheet(
        m_screen.data(),
        [](QWidget *parent) -> QWidget * {
            auto *content = new QWidget(parent);
            content->setObjectName(QStringLiteral("KotPrinterTypeSheet"));
            auto *layout = new QVBoxLayout(content);
            layout->setContentsMargins(20, 12, 20, 20);
            layout->setSpacing(10);
            layout->addWidget(dragHandle(content), 0, Qt::AlignHCenter);
            layout->addWidget(sheetText(QStringLiteral("Connect Printer"),
                                        QStringLiteral("font-size:17px;font-weight:700;"),
                                        content));
            layout->addWidget(
                sheetText(QStringLiteral("No printer connected. Choose how to print the KOT."),
                          QStringLiteral("color:#858597;"), content));
            // The fourth text is the key of a choice. It ends the tile's object name and is also
            // the value the sheet closes with, so a new key needs a branch in the completion below
            // or it counts as skipping.
            const QList<std::tuple<QString, QString, QString, QString>> tiles{
                {QStringLiteral("📶"), QStringLiteral("WiFi / Network Printer"),
                 QStringLiteral("Scan & connect on same WiFi"), QStringLiteral("wifi")},
                {QStringLiteral("🔌"), QStringLiteral("USB Thermal Printer"),
                 QStringLiteral("Printer installed on this PC"), QStringLiteral("usb")},
                {QStringLiteral("🚫"), QStringLiteral("Skip Printing"),
                 QStringLiteral("KOT sent to kitchen — no paper copy"), QStringLiteral("skip")}};
            for (const auto &[icon, title, subtitle, key] : tiles) {
                // A structured binding cannot be captured by a lambda in C++17, so the key is
                // copied into an ordinary variable first.
                const QString choice = key;
                layout->addWidget(
                    kotPrinterTile(icon, title, subtitle, QStringLiteral("KotPrinterType:") + key,
                                   content, [content, choice] { closeSheet(content, choice); }));
            }
            return content;
        },
        Completion<QVariant>([self, done](const QVariant &value) {
            // The sheet stays open as long as the user likes, and the table state or its screen
            // may be gone by the time it closes, so both are checked again before another sheet is
            // opened.
            if (!self || self->screenGone()) {
                done(false);
                return;
            }
            const QString choice = value.toString();
            if (choice == QLatin1String("wifi")) {
                self->_showKOTWifiScanSheet(done);
            } else if (choice == QLatin1String("usb")) {
                self->_showKOTUsbSheet(done);
            } else {
                // Both "skip" and a dismissed sheet end here, the latter because an invalid value
                // turns into an empty string.
                done(false);
            }
        }));
    if (route == nullptr) {
        done(false);
    }
}

// Opens the scan sheet and ignores the value it closes with; the outcome is read from the shared
// state. With manual set, done travels on to the address sheet, otherwise the answer is picked,
// which is still false for a sheet that was simply dismissed.
void RestroTableState::_showKOTWifiScanSheet(Completion<bool> done) {
    if (screenGone()) {
        done(false);
        return;
    }
    auto state = std::make_shared<WifiScanState>();
    QPointer<RestroTableState> self(this);
    QPointer<QWidget> screen = m_screen;
    NavRoute *route = Util::showAdaptiveSheet(
        m_screen.data(),
        [state, screen](QWidget *parent) -> QWidget * {
            return new KotWifiScanContent(state, screen.data(), parent);
        },
        Completion<QVariant>([self, state, done](const QVariant &) {
            // If the screen has gone there is nothing to show the address sheet on, and the caller
            // gets picked as its answer.
            if (state->manual && self && !self->screenGone()) {
                self->_showKOTWifiDialog(done);
                return;
            }
            done(state->picked);
        }));
    if (route == nullptr) {
        done(false);
    }
}

// Takes a typed address in three steps: the sheet closes with the text, the address is probed, and
// only one that answers is saved. A failed probe leaves the preferences and the saved printers as
// they were.
void RestroTableState::_showKOTWifiDialog(Completion<bool> done) {
    if (screenGone()) {
        done(false);
        return;
    }
    QPointer<RestroTableState> self(this);
    NavRoute *route = Util::showAdaptiveSheet(
        m_screen.data(),
        [self](QWidget *parent) -> QWidget * {
            auto *content = new QWidget(parent);
            content->setObjectName(QStringLiteral("KotWifiDialog"));
            auto *layout = new QVBoxLayout(content);
            layout->setContentsMargins(20, 16, 20, 16);
            layout->setSpacing(10);
            layout->addWidget(sheetText(QStringLiteral("Enter Printer IP"),
                                        QStringLiteral("font-size:17px;font-weight:700;"),
                                        content));
            layout->addWidget(
                sheetText(QStringLiteral("Printer and phone must be on the same WiFi (port 9100)."),
                          QStringLiteral("color:#858597;"), content));
            auto *field = new QLineEdit(content);
            field->setObjectName(QStringLiteral("KotWifiAddress"));
            field->setPlaceholderText(QStringLiteral("192.168.1.100"));
            field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            layout->addWidget(field);
            auto *buttons = new QHBoxLayout();
            QPushButton *cancel = FloorSheets::outlinedButton(
                QStringLiteral("Cancel"), QStringLiteral("KotWifiCancel"), content);
            QPushButton *connectButton = FloorSheets::filledButton(
                QStringLiteral("Connect"), QStringLiteral("KotWifiConnect"), content);
            buttons->addWidget(cancel);
            buttons->addWidget(connectButton);
            layout->addLayout(buttons);
            // Closes without a value, which the completion reads as an empty address and answers
            // with false.
            QObject::connect(cancel, &QPushButton::clicked, content,
                             [content] { closeSheet(content); });
            auto submit = [content, field, self] {
                const QString text = field->text().trimmed();
                if (text.isEmpty() || !text.contains(QLatin1Char('.'))) {
                    if (self) {
                        self->snack(QStringLiteral("Enter a valid IP address"));
                    }
                    return;
                }
                closeSheet(content, text);
            };
            QObject::connect(connectButton, &QPushButton::clicked, content, submit);
            QObject::connect(field, &QLineEdit::returnPressed, content, submit);
            field->setFocus();
            return content;
        },
        Completion<QVariant>([self, done](const QVariant &value) {
            const QString address = value.toString();
            if (!self || self->screenGone() || address.isEmpty()) {
                done(false);
                return;
            }
            // The one probe of the printing layer, guarded; its clock lives for the run.
            static const std::unique_ptr<TimerSource> timers = TimerSource::makeSystem();
            PrinterProbe::open(
                address, NetworkPrinter::port(), std::chrono::milliseconds(kTypedAddressTestMs),
                *timers, Completion<bool>([self, done, address](bool reachable) {
                    // The table state is needed here only for the message. The caller is answered
                    // with false whether or not the state still exists.
                    if (!reachable) {
                        if (self) {
                            self->snack(QStringLiteral("Could not reach ") + address +
                                        QStringLiteral(":9100 — check IP & WiFi"));
                        }
                        done(false);
                        return;
                    }
                    // Uses nothing of the table state, so a printer that answered is saved even if
                    // the table has gone meanwhile. The caller hears true only after the save has
                    // reported back.
                    saveWifiPrinter(QStringLiteral("WiFi Printer (") + address + QLatin1Char(')'),
                                    address, Completion<>([done] { done(true); }));
                }));
        }));
    if (route == nullptr) {
        done(false);
    }
}

// Lists the installed printers first and opens the sheet when that list has arrived. An empty list
// still opens it, with a message and the refresh button, so the user can plug in a printer and
// look again.
void RestroTableState::_showKOTUsbSheet(Completion<bool> done) {
    if (screenGone()) {
        done(false);
        return;
    }
    QPointer<RestroTableState> self(this);
    UsbPrinterHelper::listDevices(
        Completion<QList<UsbDevice>>(this, [self, done](const QList<UsbDevice> &first) {
            if (!self || self->screenGone()) {
                done(false);
                return;
            }
            // One list shared by the rows, the refresh and the closing step. A row passes on only
            // its position, so all of them have to look at the same list for that number to mean
            // the same printer.
            auto devices = std::make_shared<QList<UsbDevice>>(first);
            NavRoute *route = Util::showAdaptiveSheet(
                self->m_screen.data(),
                [devices](QWidget *parent) -> QWidget * {
                    auto *content = new QWidget(parent);
                    content->setObjectName(QStringLiteral("KotUsbSheet"));
                    auto *layout = new QVBoxLayout(content);
                    layout->setContentsMargins(20, 12, 20, 20);
                    layout->setSpacing(10);
                    layout->addWidget(dragHandle(content), 0, Qt::AlignHCenter);
                    auto *head = new QHBoxLayout();
                    head->addWidget(
                        sheetText(QStringLiteral("Select USB Printer"),
                                  QStringLiteral("font-size:16px;font-weight:600;"), content),
                        1);
                    auto *refresh = new QPushButton(QStringLiteral("⟳"), content);
                    refresh->setObjectName(QStringLiteral("KotUsbRefresh"));
                    refresh->setFlat(true);
                    refresh->setCursor(Qt::PointingHandCursor);
                    head->addWidget(refresh);
                    auto *spinner = new Loading(18, 2, content);
                    spinner->hide();
                    head->addWidget(spinner);
                    layout->addLayout(head);
                    layout->addWidget(
                        sheetText(QStringLiteral("Printers installed on this computer."),
                                  QStringLiteral("color:#858597;"), content));
                    auto *rowsHost = new QWidget(content);
                    auto *rows = new QVBoxLayout(rowsHost);
                    rows->setContentsMargins(0, 0, 0, 0);
                    rows->setSpacing(6);
                    layout->addWidget(rowsHost, 1);
                    // Kept behind a shared_ptr so the refresh handler can call it long after this
                    // builder has returned. The raw widget pointers it captures belong to content,
                    // which is also the context of the handler's connection.
                    auto fill = std::make_shared<std::function<void()>>();
                    *fill = [rows, rowsHost, content, devices] {
                        while (QLayoutItem *item = rows->takeAt(0)) {
                            if (QWidget *w = item->widget()) {
                                w->deleteLater();
                            }
                            delete item;
                        }
                        if (devices->isEmpty()) {
                            rows->addWidget(sheetText(QStringLiteral("No USB printer found"),
                                                      QStringLiteral("color:#858597;"), rowsHost,
                                                      QStringLiteral("KotUsbEmpty")));
                        }
                        for (qsizetype i = 0; i < devices->size(); ++i) {
                            const UsbDevice &device = devices->at(i);
                            // The position is copied for each row, as the loop variable moves on,
                            // and made an int to match toInt() in the completion. The second row
                            // closes the sheet with 1.
                            const int at = int(i);
                            rows->addWidget(kotPrinterTile(
                                QStringLiteral("🔌"), device.name, device.sysName,
                                QStringLiteral("KotUsbRow:") + QString::number(i), rowsHost,
                                [content, at] { closeSheet(content, at); }));
                        }
                        rows->addStretch(1);
                    };
                    (*fill)();
                    QObject::connect(refresh, &QPushButton::clicked, content,
                                     [refresh, spinner, fill, devices, content] {
                                         // The spinner takes the button's place until the new list
                                         // arrives, so a second refresh cannot be started by a
                                         // click meanwhile.
                                         refresh->hide();
                                         spinner->show();
                                         UsbPrinterHelper::listDevices(Completion<QList<UsbDevice>>(
                                             content, [=](const QList<UsbDevice> &again) {
                                                 *devices = again;
                                                 // The shared list already holds the new devices
                                                 // here, before the rows are filled again, so every
                                                 // new row's position fits the list that the
                                                 // completion will read.
                                                 spinner->hide();
                                                 refresh->show();
                                                 (*fill)();
                                             }));
                                     });
                    return content;
                },
                Completion<QVariant>([self, done, devices](const QVariant &value) {
                    bool ok = false;
                    const int at = value.toInt(&ok);
                    // A dismissed sheet gives an invalid value, whose toInt() would be 0 and pass
                    // for the first row, so validity is checked as well as the range. With two
                    // devices, 0 and 1 are accepted and 2 is refused.
                    if (!value.isValid() || !ok || at < 0 || at >= devices->size() || !self ||
                        self->screenGone()) {
                        done(false);
                        return;
                    }
                    // A copy, so the steps below do not depend on the shared list.
                    const UsbDevice device = devices->at(at);
                    PrefStore::setString(QStringLiteral("saved_printer_type"),
                                         QStringLiteral("usb"));
                    // Clears both keys of other printer kinds, as saveWifiPrinter does for its
                    // own; the preferences then say only "usb", and the system name is kept in the
                    // saved printer's entry.
                    PrefStore::remove(QStringLiteral("saved_printer_mac"));
                    PrefStore::remove(QStringLiteral("saved_printer_ip"));
                    SavedPrintersStore::upsert(
                        device.name, QStringLiteral("usb"),
                        {std::nullopt, std::nullopt, device.sysName},
                        Completion<SavedPrinter>([done](const SavedPrinter &) { done(true); }));
                }));
            // Without a route there is no sheet to close, so the caller is answered here.
            if (route == nullptr) {
                done(false);
            }
        }));
}
