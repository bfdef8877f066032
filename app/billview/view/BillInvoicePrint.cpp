// The print dispatch of the bill view: the invoice role's printer and its transport.
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "billview/view/BillInvoiceScreenState.h"
#include "billview/view/ChoosePrinterTypeSheet.h"
#include "billview/view/InvoiceWifiPickerSheet.h"
#include "components/Loading.h"
#include "core/preferences/PrefStore.h"
#include "engine/LogCategory.h"
#include "printing/BluetoothPrinterLink.h"
#include "printing/NetworkPrinter.h"
#include "printing/RolePrinterResolver.h"
#include "printing/SavedPrintersStore.h"
#include "printing/UsbPrinterHelper.h"
#include "ui/AdaptiveSheet.h"
#include "ui/Dialogs.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"

TANDIRO_LOGGING_CATEGORY(lcInvoicePrint, "tandiro.billview.print")

namespace {

const QString kInvoicePrintSent = QStringLiteral("Invoice sent to printer ✓");
const QString kInvoiceNoData = QStringLiteral("No data generated to print");
// Pauses in milliseconds: before the adapter is asked a second time, between dropping a link and
// connecting again, and between a successful connect and the check that the link still stands.
constexpr int kInvoiceBtSecondLookMs = 2000;
constexpr int kInvoiceBtAfterDisconnectMs = 300;
constexpr int kInvoiceBtSettleMs = 500;
// The link leaves the wait to its caller; a connect that never answers counts as failed.
constexpr int kInvoiceBtConnectBoundMs = 10000;

QString invoicePrefText(const QString &key) {
    return PrefStore::getString(key).value_or(QString());
}

QWidget *invoiceLoadingBox(const QString &message, QWidget *parent) {
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("printLoadingDialog"));
    box->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the white to the box itself; a rule without a selector would reach the
    // label and the spinner too.
    box->setStyleSheet(QStringLiteral("#printLoadingDialog { background: white; }"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(16);
    row->addWidget(new Loading(28, 3, box));
    auto *text = new QLabel(message, box);
    text->setObjectName(QStringLiteral("loadingMessage"));
    QFont font = text->font();
    font.setPixelSize(14);
    text->setFont(font);
    text->setStyleSheet(QStringLiteral("color: black;"));
    row->addWidget(text, 1);
    return box;
}

}  // namespace

// Opens the popup and returns the function that closes it. The closer holds a guarded pointer, so
// it does nothing once the route is destroyed, and it leaves a route alone that is no longer
// active. When the screen is not shown it is an empty function, so callers can call it without a
// test.
std::function<void()> BillInvoiceScreenState::_showLoadingDialog(const QString &message) {
    if (!stillShown()) {
        return [] {};
    }
    const QPointer<NavRoute> route(childPopup(m_view, invoiceLoadingBox(message, nullptr), false));
    return [route] {
        if (route && route->isActive()) {
            route->close();
        }
    };
}

void BillInvoiceScreenState::_isBtEnabled(Completion<bool> done) {
    BluetoothPrinterLink::instance().isOn(done);
}

// The one source of receipt bytes for the network, system and Bluetooth paths. Settings are read
// at the time of the print, and the result reaches the caller through done, with either bytes or
// an error text.
void BillInvoiceScreenState::buildReceipt(const BillDetailsModel &bill,
                                          Completion<InvoiceReceipt::Result> done) {
    InvoiceReceipt::Sources sources;
    sources.settings = viewSettings();
    sources.fetchImage = m_services.fetchImage;
    InvoiceReceipt::_buildInvoiceBytes(
        bill, sources, Completion<InvoiceReceipt::Result>(this, [done](InvoiceReceipt::Result r) {
            // A build that succeeds with zero bytes is turned into a failure, so no path sends an
            // empty buffer and then reports a printed invoice.
            if (r.ok && r.bytes.isEmpty()) {
                r.ok = false;
                r.error = kInvoiceNoData;
            }
            done(r);
        }));
}

// Finds the printer of the invoice role and hands the bill to the path for its type. done travels
// along with the bill and is called where a path ends, so a new branch has to call it or pass it
// on. forceAsk also changes what happens when no printer comes back.
void BillInvoiceScreenState::_handlePrint(bool forceAsk, Completion<> done) {
    const BillDetailsModel *loaded = loadedBill();
    if (loaded == nullptr) {
        snack(QStringLiteral("Invoice data not loaded yet"));
        done();
        return;
    }
    // A copy, because the callbacks below run later and the pointer leads into the state, whose
    // bill may be replaced by a reload in the meantime.
    const BillDetailsModel bill = *loaded;
    RolePrinterResolver::resolveRolePrinter(
        m_view, invoiceRole(), QStringLiteral("Invoice"), forceAsk,
        Completion<std::optional<SavedPrinter>>(
            this, [this, bill, forceAsk, done](const std::optional<SavedPrinter> &printer) {
                // No printer has three outcomes: a forced ask on a shown screen goes to the
                // printer settings check, an ordinary print offers the printer types, and a screen
                // no longer shown just ends the print.
                if (!printer) {
                    if (forceAsk && stillShown()) {
                        openPrinterSettingsWhenNone(done);
                    } else if (forceAsk || !stillShown()) {
                        done();
                    } else {
                        _showChoosePrinterTypeSheet(bill, done);
                    }
                    return;
                }
                if (printer->type == QStringLiteral("regular")) {
                    printRegularPath(bill, done);
                } else if (printer->type == QStringLiteral("wifi")) {
                    _handleWifiPrint(bill, printer->ip, done);
                } else if (printer->type == QStringLiteral("usb")) {
                    _handleUsbPrint(bill, *printer, done);
                } else {
                    // The fallback: any type other than the three tested above lands here, an
                    // empty one included.
                    _handleBluetoothPrint(bill, printer->mac, done);
                }
            }));
}

void BillInvoiceScreenState::printRegularPath(const BillDetailsModel &bill, Completion<> done) {
    if (!stillShown()) {
        done();
        return;
    }
    // The outcome is dropped: done follows a failed regular print as it does a good one.
    m_services.printRegular(*this, bill, [done](bool) { done(); });
}

// --- network printers

void BillInvoiceScreenState::_handleWifiPrint(const BillDetailsModel &bill,
                                              const std::optional<QString> &ip, Completion<> done) {
    // An absent ip and an empty one count the same. Both fall back to the stored address, and the
    // picker opens only when that is empty as well.
    const QString address =
        ip && !ip->isEmpty() ? *ip : invoicePrefText(QStringLiteral("saved_printer_ip"));
    if (address.isEmpty()) {
        // The sheet keeps the callback below, so it holds a guarded pointer instead of relying on
        // this object to be there at the time of the pick.
        const QPointer<BillInvoiceScreenState> self(this);
        _showInvoiceWifiPickerSheet(
            [self, bill, done] {
                if (!self) {
                    return;
                }
                // The picker made the picked printer the active one.
                SavedPrintersStore::getActive(Completion<std::optional<SavedPrinter>>(
                    self, [self, bill, done](const std::optional<SavedPrinter> &active) {
                        if (!active) {
                            done();
                            return;
                        }
                        // The pick is stored for the invoice role before anything is printed, then
                        // the method runs again with the picked ip. An active printer without an
                        // ip passes an empty text, which leads back to the stored address.
                        SavedPrintersStore::setRolePrinterId(
                            invoiceRole(), active->id,
                            Completion<>(self, [self, bill, active, done] {
                                self->_handleWifiPrint(bill, active->ip.value_or(QString()), done);
                            }));
                    }));
            },
            done);
        return;
    }
    // A connected watcher allows the send at once; otherwise the send starts from the callback of
    // the check.
    if (m_services.wifiWatcherConnected()) {
        sendWifi(bill, address, done);
        return;
    }
    // Its outcome changes nothing: the send below finds out for itself.
    m_services.wifiWatcherCheck(
        Completion<>(this, [this, bill, address, done] { sendWifi(bill, address, done); }));
}

void BillInvoiceScreenState::sendWifi(const BillDetailsModel &bill, const QString &ip,
                                      Completion<> done) {
    // Tested here because the watcher check and the picker take time, and the user may have left
    // the bill meanwhile.
    if (!stillShown()) {
        done();
        return;
    }
    const LoadingHandle loading = showLoading(m_view);
    // For a failed send only. The transport's own error goes to the log, while the user is told
    // which address did not answer.
    const auto fail = [this, ip, loading, done](const QString &error) {
        qCDebug(lcInvoicePrint) << "WiFi print error: " << error;
        hideLoading(loading);
        snack(QStringLiteral("Printer not reachable at ") + ip +
              QStringLiteral(". Please reconnect in Printer Settings."));
        done();
    };
    buildReceipt(
        bill, Completion<InvoiceReceipt::Result>(this, [this, ip, loading, done,
                                                        fail](const InvoiceReceipt::Result &built) {
            if (!built.ok) {
                // The printer was never asked: say what went wrong, not that it is unreachable.
                qCDebug(lcInvoicePrint) << "WiFi print: receipt not built: " << built.error;
                hideLoading(loading);
                snack(QStringLiteral("Could not prepare the receipt: ") + built.error);
                done();
                return;
            }
            qCDebug(lcInvoicePrint).nospace()
                << "WiFi print: sending " << built.bytes.size() << " bytes to " << ip << ":"
                << NetworkPrinter::port();
            NetworkPrinter::send(
                built.bytes, ip,
                Completion<std::optional<QString>>(
                    this, [this, loading, done, fail](const std::optional<QString> &error) {
                        // The result is an error, not a success flag: a value means the send
                        // failed, an empty optional means it went through.
                        if (error) {
                            fail(*error);
                            return;
                        }
                        hideLoading(loading);
                        snack(kInvoicePrintSent);
                        done();
                    }));
        }));
}

// Exactly one of the two callbacks should end up continuing the print. A result that is valid
// counts as a pick and is left to onPicked; a sheet closed without one, or never opened, runs
// dismissed.
void BillInvoiceScreenState::_showInvoiceWifiPickerSheet(std::function<void()> onPicked,
                                                         Completion<> dismissed) {
    if (!stillShown()) {
        dismissed();
        return;
    }
    // The builder gets its own copy of the services, so it does not reach back into this object.
    const BillInvoiceServices services = m_services;
    NavRoute *route = Util::showAdaptiveSheet(
        m_view,
        [services, onPicked](QWidget *parent) -> QWidget * {
            return new InvoiceWifiPickerSheet(services, onPicked, parent);
        },
        [dismissed](const QVariant &result) {
            if (!result.isValid()) {
                dismissed();
            }
        });
    // Without a route there is no sheet to close, so the result callback cannot be relied on to
    // end the print.
    if (route == nullptr) {
        dismissed();
    }
}

// --- printers installed in the system

void BillInvoiceScreenState::_handleUsbPrint(const BillDetailsModel &bill,
                                             const SavedPrinter &printer, Completion<> done) {
    // The popup stays up over three steps: presence, receipt, print. Presence comes first, so an
    // unplugged printer is reported without building a receipt, which may have to fetch images.
    const std::function<void()> close = _showLoadingDialog(QStringLiteral("Printing invoice..."));
    UsbPrinterHelper::isPresentFor(
        printer, Completion<bool>(this, [this, bill, printer, close, done](bool present) {
            if (!present) {
                close();
                snack(QStringLiteral("USB printer not found. Check cable / OTG and try again."));
                done();
                return;
            }
            buildReceipt(
                bill, Completion<InvoiceReceipt::Result>(
                          this, [this, printer, close, done](const InvoiceReceipt::Result &built) {
                              if (!built.ok) {
                                  qCDebug(lcInvoicePrint) << "USB print error: " << built.error;
                                  close();
                                  snack(QStringLiteral("USB print error: ") + built.error);
                                  done();
                                  return;
                              }
                              // Here true means success, unlike the network send, whose value is
                              // an error.
                              UsbPrinterHelper::printBytes(
                                  printer, built.bytes,
                                  Completion<bool>(this, [this, close, done](bool ok) {
                                      close();
                                      snack(ok ? kInvoicePrintSent
                                               : QStringLiteral("USB print failed. Allow USB "
                                                                "permission and retry."));
                                      done();
                                  }));
                          }));
        }));
}

// --- Bluetooth printers

void BillInvoiceScreenState::_handleBluetoothPrint(const BillDetailsModel &bill,
                                                   const std::optional<QString> &address,
                                                   Completion<> done) {
    // Three conditions are met in turn: permission granted, adapter on, address known. The first
    // two end the print with a message when they fail; a missing address opens the printer list
    // instead.
    m_services.bluetoothPermission(
        Completion<bool>(this, [this, bill, address, done](bool granted) {
            if (!granted) {
                snack(QStringLiteral("Bluetooth permissions required"));
                done();
                return;
            }
            // Held in a lambda because both looks at the adapter continue the same way.
            const auto withBluetoothOn = [this, bill, address, done] {
                // The address of the resolved printer wins over the stored one.
                const QString mac = address && !address->isEmpty()
                                        ? *address
                                        : invoicePrefText(QStringLiteral("saved_printer_mac"));
                if (mac.isEmpty()) {
                    _showPrinterListAndPrint(bill, done);
                    return;
                }
                connectSavedBluetooth(bill, mac, done);
            };
            // The adapter is asked twice at most. If it is still off after the 2000 ms pause, the
            // print ends.
            _isBtEnabled(Completion<bool>(this, [this, withBluetoothOn, done](bool on) {
                if (on) {
                    withBluetoothOn();
                    return;
                }
                // One second look: an adapter often reports on a moment after it was switched on.
                QTimer::singleShot(kInvoiceBtSecondLookMs, this, [this, withBluetoothOn, done] {
                    _isBtEnabled(Completion<bool>(this, [this, withBluetoothOn, done](bool again) {
                        if (again) {
                            withBluetoothOn();
                            return;
                        }
                        snack(QStringLiteral("Please turn on Bluetooth and try again"));
                        done();
                    }));
                });
            }));
        }));
}

// Runs disconnect, a 300 ms pause, connect with a limit of 10 s, a 500 ms pause and a last look at
// the link before printing. A failure at either the connect or the last look leads to the printer
// list, so an absent saved printer does not end the print.
void BillInvoiceScreenState::connectSavedBluetooth(const BillDetailsModel &bill,
                                                   const QString &address, Completion<> done) {
    const std::function<void()> close =
        _showLoadingDialog(QStringLiteral("Connecting to saved printer..."));
    BluetoothPrinterLink &link = BluetoothPrinterLink::instance();
    link.disconnect(Completion<>(this, [this, bill, address, close, done] {
        QTimer::singleShot(kInvoiceBtAfterDisconnectMs, this, [this, bill, address, close, done] {
            // Shared, because the timer and the connect each hold their own copy of the lambda and
            // a bool captured by value would be separate in each. The first to answer wins: after
            // a connect at 3 s the timer at 10 s does nothing, and a connect that answers at 12 s
            // is ignored because the list has already been offered.
            auto answered = std::make_shared<bool>(false);
            const auto connected = [this, bill, close, done, answered](bool ok) {
                if (*answered) {
                    return;
                }
                *answered = true;
                // Closed before the list or the printing popup opens, so the two do not lie on top
                // of each other.
                close();
                if (!ok) {
                    snack(QStringLiteral("Saved printer unavailable. Please select a printer."));
                    _showPrinterListAndPrint(bill, done);
                    return;
                }
                QTimer::singleShot(kInvoiceBtSettleMs, this, [this, bill, done] {
                    // The link can drop during the pause, and _printInvoice does not test it, so
                    // it is asked once more here.
                    if (BluetoothPrinterLink::instance().isConnected()) {
                        _printInvoice(bill, done);
                        return;
                    }
                    snack(QStringLiteral("Saved printer unavailable. Please select a printer."));
                    _showPrinterListAndPrint(bill, done);
                });
            };
            // Armed before the connect, so the limit covers its whole run. The timer is not
            // cancelled on success; it finds the flag set and returns.
            QTimer::singleShot(kInvoiceBtConnectBoundMs, this, [connected] { connected(false); });
            BluetoothPrinterLink::instance().connect(address, Completion<bool>(this, connected));
        });
    }));
}

// Nothing here connects to the chosen printer: _printInvoice writes to the link that is open, so
// the list has to come back with that link already up. An absent or empty address means nothing
// was chosen and ends the print.
void BillInvoiceScreenState::_showPrinterListAndPrint(const BillDetailsModel &bill,
                                                      Completion<> done) {
    if (!stillShown()) {
        done();
        return;
    }
    m_services.showPrinterList(
        m_view, Completion<std::optional<QString>>(
                    this, [this, bill, done](const std::optional<QString> &address) {
                        if (!address || address->isEmpty()) {
                            done();
                            return;
                        }
                        // The id is put together from the kind and the address, not looked up as
                        // in the network path, so it must keep the form under which saved
                        // Bluetooth printers are stored.
                        SavedPrintersStore::setRolePrinterId(
                            invoiceRole(), QStringLiteral("bluetooth:") + *address,
                            Completion<>(this, [this, bill, done] { _printInvoice(bill, done); }));
                    }));
}

// The last step of each Bluetooth route, which needs an open link. Both outcomes close the popup,
// show their message and then call done.
void BillInvoiceScreenState::_printInvoice(const BillDetailsModel &bill, Completion<> done) {
    const std::function<void()> close = _showLoadingDialog(QStringLiteral("Printing invoice..."));
    // Used for a receipt that was not built and for a write that failed.
    const auto fail = [this, close, done](const QString &error) {
        qCDebug(lcInvoicePrint) << "Print error: " << error;
        close();
        snack(QStringLiteral("Print error: ") + error);
        done();
    };
    buildReceipt(bill, Completion<InvoiceReceipt::Result>(
                           this, [this, close, done, fail](const InvoiceReceipt::Result &built) {
                               if (!built.ok) {
                                   fail(built.error);
                                   return;
                               }
                               BluetoothPrinterLink::instance().writeBytes(
                                   built.bytes,
                                   Completion<bool>(this, [this, close, done, fail](bool ok) {
                                       if (!ok) {
                                           fail(QStringLiteral("Bluetooth write failed"));
                                           return;
                                       }
                                       close();
                                       snack(kInvoicePrintSent);
                                       done();
                                   }));
                           }));
}

// --- no printer yet

void BillInvoiceScreenState::openPrinterSettingsWhenNone(Completion<> done) {
    // "Change Printer" with nothing saved has nothing to change to: the printer settings
    // add one. A picker the user closed leaves the bill as it was.
    SavedPrintersStore::getAll(Completion<SavedPrintersStore::Printers>(
        this, [this, done](const SavedPrintersStore::Printers &printers) {
            if (!printers.isEmpty() || !stillShown()) {
                done();
                return;
            }
            // The global navigator is preferred, with the one around the view as a fallback. The
            // message below covers both a missing navigator and a page that could not be pushed;
            // the null test stands first so that pushNamed is not called on nothing.
            Navigator *navigator = navigatorKey.currentState();
            if (navigator == nullptr) {
                navigator = Navigator::of(m_view);
            }
            if (navigator == nullptr ||
                navigator->pushNamed(QStringLiteral("PrinterSettingsScreen")) == nullptr) {
                snack(QStringLiteral("Add a printer in Printer Settings first."));
            }
            done();
        }));
}

// Reached from an ordinary print for which no printer was found. An invalid result means the sheet
// was closed without a choice.
void BillInvoiceScreenState::_showChoosePrinterTypeSheet(const BillDetailsModel &bill,
                                                         Completion<> done) {
    if (!stillShown()) {
        done();
        return;
    }
    NavRoute *route = Util::showAdaptiveSheet(
        m_view, [](QWidget *parent) -> QWidget * { return new ChoosePrinterTypeSheet(parent); },
        Completion<QVariant>(this, [this, bill, done](const QVariant &result) {
            if (!result.isValid()) {
                done();
                return;
            }
            const QString type = result.toString();
            // Only the kind is remembered: no printer is assigned, so the next print asks again.
            PrefStore::setString(QStringLiteral("saved_printer_type"), type);
            if (type == QStringLiteral("regular")) {
                printRegularPath(bill, done);
            } else if (type == QStringLiteral("wifi")) {
                // With no ip given, _handleWifiPrint takes the stored address or opens its picker.
                _handleWifiPrint(bill, std::nullopt, done);
            } else {
                snack(QStringLiteral("Please connect your USB printer in Printer Settings first."));
                done();
            }
        }));
    // No sheet opened, so done is called here.
    if (route == nullptr) {
        done();
    }
}
