/*
 * Supplies the functions through which the bill view reaches the server, the app's providers,
 * dialogs and the network. One set is kept in the app container: set() replaces it, and current()
 * hands out a copy whose empty members withDefaults has filled, leaving the stored set as it was.
 * The default functions look up their providers when they are called, not when they are filled in.
 * Work that takes time answers through a Completion, so code that touches the view afterwards
 * holds it by QPointer and checks it first.
 */
#include "billview/view/BillInvoiceServices.h"

#include <QHostAddress>
#include <QLabel>
#include <QLoggingCategory>
#include <QNetworkInterface>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

#include "billview/figures/BillFigures.h"
#include "billview/pdf/BillPdfFile.h"
#include "billview/pdf/PartyChatInvoice.h"
#include "billview/print/BillPrintDialog.h"
#include "billview/view/BillInvoiceScreenState.h"
#include "billview/view/BillInvoiceScreens.h"
#include "billview/view/CollectPaymentSheet.h"
#include "billview/view/PrinterListSheet.h"
#include "core/async/TimerSource.h"
#include "core/base/Directories.h"
#include "core/container/ProviderContainer.h"
#include "core/gateway/Api.h"
#include "core/gateway/ApiEndPoints.h"
#include "engine/LogCategory.h"
#include "link/ChatUserListProvider.h"
#include "printing/PrinterProbe.h"
#include "printing/WifiPrinterAutoConnect.h"
#include "state/AddBusinesProvider.h"
#include "state/CommonProvider.h"
#include "state/business/PartiesGroup.h"
#include "ui/AdaptiveSheet.h"
#include "ui/Dialogs.h"
#include "ui/NavRoute.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/Responsive.h"
#include "ui/ScreenRegistry.h"
#include "ui/ShareSheetDialog.h"
#include "ui/Util.h"

TANDIRO_LOGGING_CATEGORY(lcBillViewServices, "tandiro.billview.services")

namespace {

// The stored set starts with all members empty, so until set() is called current() yields the
// app's own functions throughout.
const Provider<BillInvoiceServices> billInvoiceServices{"billInvoiceServices",
                                                        [] { return new BillInvoiceServices(); }};

// A reply that is no object, a missing message, one that is not text and an empty one all give an
// empty string. The caller then has a single case to test before it falls back on its own wording.
QString billViewReplyMessage(const ApiReply &reply) {
    if (reply.isObject()) {
        const auto it = reply.json.find("message");
        if (it != reply.json.end() && it->is_string() && !it->get<std::string>().empty()) {
            return QString::fromStdString(it->get<std::string>());
        }
    }
    return QString();
}

// A bill is drawn and printed only with its lines and its total.
bool billViewDrawable(const BillDetailsModel &details) {
    // The total only has to be present: a bill whose total is zero still passes, while one without
    // lines does not.
    const std::optional<Bill> bill = BillFigures::billOf(details);
    return bill && !bill->bill_items.isEmpty() && bill->total_amount.has_value();
}

// Success is told by result.bill alone. Each path through the reply handler calls done once: with
// the bill, with neither bill nor message when a successful reply cannot be drawn, or with the
// server's message when the status is not true.
void billViewLoadBill(const QString &billId, QObject *context, Completion<BillLoadResult> done) {
    Api::request(QStringLiteral("getbill Api"), HttpMethod::get,
                 ApiHandler(context,
                            [done](const ApiReply &reply) {
                                BillLoadResult result;
                                if (reply.isObject() && reply.isTrue("status")) {
                                    // A success that cannot be drawn is a failure, never
                                    // the server's success message.
                                    auto read = BillDetailsModel::fromJson(reply.json);
                                    if (read && billViewDrawable(read.value())) {
                                        result.bill = std::move(read).value();
                                    } else {
                                        qCWarning(lcBillViewServices) << "bill reply not readable";
                                    }
                                    done(result);
                                    return;
                                }
                                result.message = billViewReplyMessage(reply);
                                done(result);
                            }),
                 nlohmann::ordered_json::object(), ApiEndPoints::getbill(billId));
}

// The desktop's share: a copy of the file in the sent documents folder, and the message
// in the share sheet over the upper half of the window.
void billViewSharePdf(QWidget *view, const QString &path, const QString &, const QString &text) {
    // The copy reports back through a callback, by which time the view may have been deleted; the
    // QPointer is null then and nothing is shown. The message text is captured by value because
    // the reference parameter does not outlive this call.
    PartyChatInvoice::saveToSentDocuments(
        QString(), QString(), path, [view = QPointer<QWidget>(view), text](const auto &saved) {
            if (!view || !view->window()) {
                return;
            }
            // The snack bar comes up for both outcomes; the share sheet follows only after a
            // successful copy.
            Util::showSnackBar(
                view, saved.ok ? saved.message : QStringLiteral("Error sharing: ") + saved.message);
            if (!saved.ok) {
                return;
            }
            QWidget *window = view->window();
            auto *sheet = new ShareSheetDialog(text, QStringLiteral("Invoice"), window);
            // open() returns at once and nothing here keeps the pointer, so the sheet has to
            // delete itself when it closes.
            sheet->setAttribute(Qt::WA_DeleteOnClose);
            // A dialog is a window of its own and is placed in screen coordinates, hence
            // mapToGlobal. A window of 1200 by 801 gives a sheet of 1200 by 400, as the halving is
            // integer division.
            sheet->setGeometry(QRect(window->mapToGlobal(QPoint(0, 0)),
                                     QSize(window->width(), window->height() / 2)));
            sheet->open();
        });
}

void billViewProbe(const QString &host, quint16 port, int timeoutMs, Completion<bool> open) {
    // The one probe of the printing layer, with its guard; its clock lives for the run.
    static const std::unique_ptr<TimerSource> timers = TimerSource::makeSystem();
    PrinterProbe::open(host, port, std::chrono::milliseconds(timeoutMs), *timers, std::move(open));
}

// Takes the first IPv4 address of the first Wi-Fi adapter that is up and has one. Wired adapters,
// and those whose type Qt cannot tell, are passed over, so none can also come back on a connected
// machine.
std::optional<QString> billViewWifiAddress() {
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &nic : interfaces) {
        if (nic.type() != QNetworkInterface::Wifi || !(nic.flags() & QNetworkInterface::IsUp)) {
            continue;
        }
        for (const QNetworkAddressEntry &entry : nic.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) {
                return entry.ip().toString();
            }
        }
    }
    return std::nullopt;
}

// Unlike billViewWifiAddress this does not look at the adapter's type, so wired, virtual and
// loopback addresses can be in the list as well.
QStringList billViewInterfaceAddresses() {
    QStringList all;
    const auto addresses = QNetworkInterface::allAddresses();
    for (const QHostAddress &address : addresses) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            all << address.toString();
        }
    }
    return all;
}

}  // namespace

// Replaces the whole set, not single members: whatever is empty in the new one goes back to the
// app's own. Copies already handed out by current() keep the functions they had.
void BillInvoiceServices::set(BillInvoiceServices services) {
    *appContainer().read(billInvoiceServices) = std::move(services);
}

BillInvoiceServices BillInvoiceServices::current() {
    return withDefaults(*appContainer().read(billInvoiceServices));
}

BillInvoiceServices BillInvoiceServices::defaults() {
    return withDefaults({});
}

// Works on its own copy and touches empty members only, so an installed replacement always wins.
// fetchImage is not filled in: when it is empty the receipt uses its own fetch. A new member that
// has to be callable needs a default here, because calling an empty std::function throws.
BillInvoiceServices BillInvoiceServices::withDefaults(BillInvoiceServices s) {
    if (!s.loadBill) {
        s.loadBill = &billViewLoadBill;
    }
    if (!s.listedInvoiceNumber) {
        s.listedInvoiceNumber = [](const QString &billId) -> std::optional<QString> {
            for (const InvoiceBill &row : appContainer().read(addBusinesProvider)->billList()) {
                // Ids are compared as text: row 42 matches "42" but not "042". Rows without an id
                // are skipped. The first match ends the search, so a blank number on it gives
                // none, just like a bill that is not listed.
                if (row.id && QString::number(*row.id) == billId) {
                    const QString number = row.invoice_id.trimmed();
                    return number.isEmpty() ? std::nullopt : std::optional<QString>(number);
                }
            }
            return std::nullopt;
        };
    }
    if (!s.loadInvoiceSettings) {
        // The success flag is dropped here and in the next two loaders: done means the request has
        // ended, not that new data came. The caller goes on with whatever the providers hold at
        // that point.
        s.loadInvoiceSettings = [](QObject *context, Completion<> done) {
            AddBusinesProvider *business = appContainer().read(addBusinesProvider);
            // The key the invoice setup saves them under.
            business->getinvoiceSettings(business->selectedBusinessId(), context,
                                         QStringLiteral("1"), [done](bool) { done(); });
        };
    }
    if (!s.loadSwitches) {
        s.loadSwitches = [](QObject *context, Completion<> done) {
            appContainer().read(commonProvider)->getpossetting(context, [done](bool) { done(); });
        };
    }
    if (!s.loadPaymentAccounts) {
        s.loadPaymentAccounts = [](QObject *context, Completion<> done) {
            appContainer().read(commonProvider)->getpayment_method_list(context, [done](bool) {
                done();
            });
        };
    }
    if (!s.isPermissionIdOn) {
        s.isPermissionIdOn = [](qint64 id, bool defaultValue) {
            return appContainer().read(commonProvider)->isPermissionIdOn(id, defaultValue);
        };
    }
    if (!s.paymentAccounts) {
        s.paymentAccounts = [] { return appContainer().read(commonProvider)->paymentMethods(); };
    }
    if (!s.invoiceSettings) {
        s.invoiceSettings = []() -> std::optional<InvoiceSettingData> {
            // Two things can be missing, the stored settings and the data inside them; both come
            // out as none.
            const auto &stored = appContainer().read(addBusinesProvider)->invoiceSetting();
            if (stored && stored->data) {
                return stored->data;
            }
            return std::nullopt;
        };
    }
    if (!s.sendToPartyChat) {
        s.sendToPartyChat = [](BillInvoiceScreenState &view, Completion<> done) {
            // The callbacks below may run after the bill view has gone, so they hold it weakly. A
            // deleted state counts as not mounted, and its messages are dropped.
            const QPointer<BillInvoiceScreenState> state(&view);
            BillPdfFile::Sources sources;
            sources.settings = view.viewSettings();
            sources.billId = view.args().billId;
            PartyChatInvoice::Screens screens;
            screens.mounted = [state] { return state && state->mounted(); };
            screens.loading = [state]() -> std::function<void()> {
                if (!state || !state->view()) {
                    // A closer that does nothing, so the sender can call the result without
                    // testing it first.
                    return [] {};
                }
                // The closer keeps the handle by value and so closes this very overlay, without
                // having to reach the view again.
                const LoadingHandle handle = showLoading(state->view());
                return [handle] { hideLoading(handle); };
            };
            screens.snackBar = [state](const QString &text) {
                if (state && state->mounted()) {
                    Util::showSnackBar(state->view(), text);
                }
            };
            const QString userId = appContainer().read(chatUserListProvider)->userId();
            PartyChatInvoice::_sendInvoiceToPartyChat(view.loadedBill(), view.pdfFiles(), sources,
                                                      userId, screens,
                                                      &PartyChatInvoice::saveToSentDocuments, done);
        };
    }
    if (!s.openCollectSheet) {
        s.openCollectSheet = [](QWidget *view, const CollectSheetRequest &request) {
            Util::AdaptiveSheetOptions options;
            options.showCloseButton = false;
            Util::showAdaptiveSheet(
                view,
                [request](QWidget *parent) {
                    // The sheet gets a set completed at the moment it is built, so functions
                    // installed through set() reach it too. The request is captured by value
                    // because the parameter is only a reference.
                    return new CollectPaymentSheet(request, BillInvoiceServices::current(), parent);
                },
                {}, options);
        };
    }
    if (!s.fixDetailPaneWidth) {
        s.fixDetailPaneWidth = [](QWidget *view) {
            // On a mobile layout the pane width is left as it is.
            if (!Responsive::isMobile(view)) {
                appContainer().read(panelNavProvider)->setDetailPaneFixedWidth();
            }
        };
    }
    if (!s.bluetoothPermission) {
        // A desktop asks for no Bluetooth permission at run time.
        s.bluetoothPermission = [](Completion<bool> granted) { granted(true); };
    }
    if (!s.showPrinterList) {
        s.showPrinterList = [](QWidget *view, Completion<std::optional<QString>> address) {
            PrinterListSheet::show(view, address);
        };
    }
    if (!s.dashboardRoot) {
        // The call only fetches the function that builds the dashboard; no page is made at this
        // point.
        s.dashboardRoot = BillInvoiceScreens::dashboardRoot();
    }
    if (!s.sharePdf) {
        s.sharePdf = &billViewSharePdf;
    }
    if (!s.paymentAdd) {
        s.paymentAdd = [](QObject *context, const QString &partyId, const QString &paymentDate,
                          const QString &paymentMode,
                          const QList<business::BillPaymentShare> &payments,
                          Completion<bool> done) {
            appContainer()
                .read(addBusinesProvider)
                ->paymentadd(context, partyId, paymentDate, paymentMode, payments, done);
        };
    }
    if (!s.paymentAdding) {
        s.paymentAdding = [] { return appContainer().read(addBusinesProvider)->paymentAdding(); };
    }
    if (!s.openPaymentCollection) {
        // The sheet's result is ignored: done says that the settings page was closed, not that
        // anything was changed in it. The caller has to read the accounts again to find out.
        s.openPaymentCollection = [](QWidget *view, Completion<> done) {
            Util::AdaptiveSheetOptions options;
            options.maxDialogWidth = 560;  // the page's tiles are laid out for it
            Util::showAdaptiveSheet(
                view,
                [](QWidget *) {
                    return ScreenRegistry::make(ScreenKey::PaymentCollection{},
                                                "BillInvoiceScreen collect sheet");
                },
                [done](const QVariant &) { done(); }, options);
        };
    }
    if (!s.printRegular) {
        s.printRegular = [](BillInvoiceScreenState &view, const BillDetailsModel &reply,
                            Completion<bool> done) {
            BillPrintDialog::Sources sources;
            sources.settings = view.viewSettings();
            sources.billId = view.args().billId;
            // The fonts are loaded before faces() is read on the next line, so that the print
            // dialog is given the loaded faces.
            view.pdfFiles()._loadPdfFonts();
            sources.faces = view.pdfFiles().faces();
            BillPrintDialog::_printRegular(reply, sources, view.view(), done);
        };
    }
    if (!s.wifiWatcherConnected) {
        s.wifiWatcherConnected = [] { return WifiPrinterAutoConnect::instance()->connected(); };
    }
    if (!s.wifiWatcherCheck) {
        s.wifiWatcherCheck = [](Completion<> done) {
            WifiPrinterAutoConnect::instance()->_checkNow(std::move(done));
        };
    }
    if (!s.wifiAddress) {
        s.wifiAddress = &billViewWifiAddress;
    }
    if (!s.interfaceAddresses) {
        s.interfaceAddresses = &billViewInterfaceAddresses;
    }
    if (!s.probe) {
        s.probe = &billViewProbe;
    }
    return s;
}
