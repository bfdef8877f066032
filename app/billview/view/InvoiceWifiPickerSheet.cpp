/*
 * Finds network printers by probing the host addresses around the machine's own one, lists those
 * that answer, and also takes a typed address. The first show queues scan, which works out the own
 * address, builds the targets and sends the probes; found hosts come back through safeSet, which
 * changes the state and redraws in one step. A tapped row and the Connect button both end in
 * useIp, which saves the address and finishes the sheet. Late answers meet two guards: a QPointer
 * for the widget's life and the shared m_open flag for the sheet being open.
 */
#include "billview/view/InvoiceWifiPickerSheet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"
#include "core/preferences/PrefStore.h"
#include "core/theme/HexColor.h"
#include "printing/NetworkPrinter.h"
#include "printing/SavedPrintersStore.h"
#include "ui/NavRoute.h"
#include "ui/Util.h"

namespace {

const QColor kWifiPickerGrey(0x75, 0x75, 0x75);
constexpr int kWifiPickerListMaxHeight = 200;

// A found printer: tapping it uses its address.
class WifiPickerEntry final : public QFrame {
public:
    // The tap handler is called without a check for an empty function, so a caller must pass a
    // real one, as entryFor does.
    WifiPickerEntry(const QString &address, std::function<void()> onTap, QWidget *parent)
        : QFrame(parent), m_onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("printerEntry"));
        setProperty("address", address);
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 8, 8, 8);
        row->setSpacing(12);
        auto *glyph =
            new MaterialIcon(QStringLiteral("print"), 22, ThemePalette::accentInk(), this);
        glyph->followThemeColor(ThemePalette::accentInk);
        row->addWidget(glyph);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *title =
            new QLabel(QStringLiteral("Network Printer (") + address + QStringLiteral(")"), this);
        title->setObjectName(QStringLiteral("entryTitle"));
        texts->addWidget(title);
        auto *subtitle = new QLabel(
            address + QStringLiteral(":") + QString::number(NetworkPrinter::kDefaultPort), this);
        subtitle->setObjectName(QStringLiteral("entrySubtitle"));
        subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(kWifiPickerGrey.name()));
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        // The release must be the left button and still lie inside the row, so dragging off the
        // row before letting go cancels the tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_onTap();
        }
    }

private:
    std::function<void()> m_onTap;
};

}  // namespace

// The bookkeeping of one scan, shared by its probe callbacks and freed with the last of them. It
// lives outside the widget, so an answer that arrives after the sheet is gone can still count down
// without touching freed memory.
struct InvoiceWifiPickerSheet::ScanRun {
    // Probes that have not answered yet; the scan ends when this reaches zero.
    int pending = 0;
    // Hosts already listed in this run, so a repeated answer for one host adds no second row.
    QSet<QString> seen;
};

// Builds the fixed parts once; later changes go through redraw, which swaps only the rows in
// m_listLayout and the spinner and refresh states. No scan starts here, that waits for the first
// show.
InvoiceWifiPickerSheet::InvoiceWifiPickerSheet(const BillInvoiceServices &services,
                                               std::function<void()> onPicked, QWidget *parent)
    : QWidget(parent),
      m_services(services),
      m_onPicked(std::move(onPicked)),
      m_open(std::make_shared<bool>(true)) {
    setObjectName(QStringLiteral("invoiceWifiPicker"));
    // The sheet's frame paints nothing itself.
    setAttribute(Qt::WA_StyledBackground);
    // The theme flag is read inside the function, so each call gives the colours for the theme of
    // that moment.
    ThemePalette::followStyle(this, [] {
        return QStringLiteral("#invoiceWifiPicker { background: %1; } QLabel { color: %2; }")
            .arg(appIsDark ? QStringLiteral("#1E1E1E") : QStringLiteral("white"),
                 appIsDark ? QStringLiteral("white") : QStringLiteral("#212121"));
    });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    // Room for the sheet's own close icon at the corner.
    header->setContentsMargins(0, 0, 32, 0);
    auto *title = new QLabel(QStringLiteral("Select WiFi Printer"), this);
    title->setObjectName(QStringLiteral("title"));
    QFont bold = title->font();
    bold.setPixelSize(17);
    bold.setBold(true);
    title->setFont(bold);
    header->addWidget(title, 1);
    m_spinner = new Loading(18, 2, this);
    m_spinner->setObjectName(QStringLiteral("scanSpinner"));
    header->addWidget(m_spinner);
    m_refresh = new QToolButton(this);
    m_refresh->setObjectName(QStringLiteral("refresh"));
    m_refresh->setAutoRaise(true);
    auto *refreshIcon = new QHBoxLayout(m_refresh);
    refreshIcon->setContentsMargins(2, 2, 2, 2);
    auto *refreshGlyph =
        new MaterialIcon(QStringLiteral("refresh"), 20, ThemePalette::accentInk(), m_refresh);
    refreshGlyph->followThemeColor(ThemePalette::accentInk);
    refreshIcon->addWidget(refreshGlyph);
    m_refresh->setFixedSize(28, 28);
    connect(m_refresh, &QToolButton::clicked, this, &InvoiceWifiPickerSheet::scan);
    header->addWidget(m_refresh);
    column->addLayout(header);

    auto *note = new QLabel(QStringLiteral("Printer and phone should be on same WiFi."), this);
    note->setObjectName(QStringLiteral("note"));
    note->setStyleSheet(QStringLiteral("color: %1;").arg(kWifiPickerGrey.name()));
    column->addWidget(note);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("foundList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // A longer list scrolls inside this height instead of pushing the address field and the button
    // down.
    scroll->setMaximumHeight(kWifiPickerListMaxHeight);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, #foundListArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    // Parent of the rows, dividers and empty state that redraw creates.
    m_listArea = new QWidget(scroll);
    m_listArea->setObjectName(QStringLiteral("foundListArea"));
    m_listLayout = new QVBoxLayout(m_listArea);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    scroll->setWidget(m_listArea);
    column->addWidget(scroll);

    auto *fieldLabel = new QLabel(QStringLiteral("IP manually daalein"), this);
    column->addWidget(fieldLabel);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("ipField"));
    m_field->setPlaceholderText(QStringLiteral("192.168.1.100"));
    m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(m_field);

    // Qt reads a single ampersand in button text as a shortcut marker; the doubled one shows as a
    // plain "&".
    auto *connectButton = new QPushButton(QStringLiteral("Connect && Print"), this);
    connectButton->setObjectName(QStringLiteral("connectAndPrint"));
    ThemePalette::followStyle(connectButton, [] {
        return QStringLiteral(
                   "QPushButton { background: %1; color: white; border-radius: 8px; "
                   "padding: 10px; font-weight: 600; }")
            .arg(HexColor::hexToColor(appPrimaryColor).name());
    });
    connect(connectButton, &QPushButton::clicked, this, [this] {
        // Spaces around the address are dropped first, so a field holding only blanks counts as
        // empty and gets the message.
        const QString typed = m_field->text().trimmed();
        if (typed.isEmpty()) {
            Util::showSnackBar(this, QStringLiteral("Valid IP address daalein"));
            return;
        }
        useIp(typed);
    });
    column->addWidget(connectButton);
    // Must come last: redraw uses the spinner, the refresh button and the list layout without null
    // checks. With nothing found and no scan running, it shows the "No printer found" text.
    redraw();
}

// Probe callbacks hold their own copy of the shared flag, so they can still read it after the
// widget is destroyed and see that the sheet is closed.
InvoiceWifiPickerSheet::~InvoiceWifiPickerSheet() {
    *m_open = false;
}

std::optional<QString> InvoiceWifiPickerSheet::ownAddress(const std::optional<QString> &wifiAddress,
                                                          const QStringList &interfaceAddresses) {
    if (wifiAddress && !wifiAddress->isEmpty()) {
        return wifiAddress;
    }
    for (const QString &address : interfaceAddresses) {
        if (address.startsWith(QStringLiteral("192.168.")) ||
            address.startsWith(QStringLiteral("10.")) ||
            address.startsWith(QStringLiteral("172."))) {
            return address;
        }
    }
    return std::nullopt;
}

QStringList InvoiceWifiPickerSheet::probeTargets(const QString &ownAddress) {
    const QStringList parts = ownAddress.split(QLatin1Char('.'));
    // An address in another notation, such as fe80::1, has no dots and splits into one part, so it
    // yields no targets.
    if (parts.size() != 4) {
        return {};
    }
    const QString prefix = parts.mid(0, 3).join(QLatin1Char('.')) + QLatin1Char('.');
    QStringList targets;
    targets.reserve(254);
    for (int host = 1; host <= 254; ++host) {
        targets << prefix + QString::number(host);
    }
    return targets;
}

void InvoiceWifiPickerSheet::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A widget can be shown more than once; only the first show hooks up the route and starts a
    // scan by itself.
    if (m_started) {
        return;
    }
    m_started = true;
    // However the sheet goes, answers that come later change nothing.
    if (NavRoute *route = NavRoute::of(this)) {
        const std::shared_ptr<bool> open = m_open;
        connect(route, &NavRoute::removed, this, [open] { *open = false; });
    }
    // The zero timer lets the show event finish before the scan starts, and Qt drops the call if
    // the sheet is destroyed first.
    QTimer::singleShot(0, this, &InvoiceWifiPickerSheet::scan);
}

// Applies a state change and redraws, so the view can't lag behind the fields. Once m_open is
// false the change itself is skipped too, and nothing sets the flag back to true.
void InvoiceWifiPickerSheet::safeSet(const std::function<void()> &change) {
    if (!*m_open) {
        return;
    }
    change();
    redraw();
}

void InvoiceWifiPickerSheet::scan() {
    // One scan at a time: a second one would clear m_found while the first one's answers were
    // still being added. Every early exit below therefore has to reset m_scanning, or Refresh
    // would stay blocked.
    if (m_scanning) {
        return;
    }
    safeSet([this] {
        m_scanning = true;
        m_found.clear();
    });
    const std::optional<QString> own =
        ownAddress(m_services.wifiAddress(), m_services.interfaceAddresses());
    if (!own) {
        Util::showSnackBar(this, QStringLiteral("Not connected to WiFi."));
        safeSet([this] { m_scanning = false; });
        return;
    }
    const QStringList targets = probeTargets(*own);
    if (targets.isEmpty()) {
        safeSet([this] { m_scanning = false; });
        return;
    }
    auto run = std::make_shared<ScanRun>();
    // The full count is set before the first probe goes out. Counting up inside the loop could
    // reach zero early if a probe answered at once, and the scan would end with hosts still to
    // ask.
    run->pending = int(targets.size());
    const QPointer<InvoiceWifiPickerSheet> self(this);
    const std::shared_ptr<bool> open = m_open;
    const quint16 port = NetworkPrinter::port();
    // All at once: the whole /24 is done within about one probe time-out.
    for (const QString &host : targets) {
        m_services.probe(host, port, kProbeTimeoutMs,
                         Completion<bool>([self, open, run, host](bool reachable) {
                             // An answer adds a row only if the host was reached, the sheet is
                             // open and the host is new in this run. Rows thus appear while other
                             // probes are still pending.
                             if (reachable && *open && self && !run->seen.contains(host)) {
                                 run->seen.insert(host);
                                 self->safeSet([&] { self->m_found << host; });
                             }
                             // Failed probes count down as well. With 254 targets the 254th answer
                             // brings pending to 0 and ends the scan, whatever the order of the
                             // answers.
                             if (--run->pending == 0 && self) {
                                 self->safeSet([&] { self->m_scanning = false; });
                             }
                         }));
    }
}

// Writes the two preferences first, then stores the printer, and only when the store answers
// closes the route and runs the callback.
void InvoiceWifiPickerSheet::useIp(const QString &address) {
    PrefStore::setString(QStringLiteral("saved_printer_ip"), address);
    PrefStore::setString(QStringLiteral("saved_printer_type"), QStringLiteral("wifi"));
    const QPointer<InvoiceWifiPickerSheet> self(this);
    // Taking the callback out of the member makes it run at most once: a second tap or click finds
    // it empty and stops before the store is touched.
    const std::function<void()> onPicked = std::exchange(m_onPicked, {});
    if (!onPicked) {
        return;  // already used
    }
    SavedPrintersStore::upsert(QStringLiteral("WiFi Printer (") + address + QStringLiteral(")"),
                               QStringLiteral("wifi"), {address, std::nullopt, std::nullopt},
                               Completion<SavedPrinter>([self, onPicked](const SavedPrinter &) {
                                   // The sheet may be gone by the time the store answers. Only the
                                   // closing depends on it; the callback was captured by value and
                                   // runs either way.
                                   if (self) {
                                       if (NavRoute *route = NavRoute::of(self)) {
                                           route->close(true);
                                       }
                                   }
                                   onPicked();
                               }));
}

// The row's handler holds a guarded pointer and its own copy of the address, so it depends neither
// on m_found staying unchanged nor on the sheet still existing.
QWidget *InvoiceWifiPickerSheet::entryFor(const QString &address) {
    const QPointer<InvoiceWifiPickerSheet> self(this);
    return new WifiPickerEntry(
        address,
        [self, address] {
            if (self) {
                self->useIp(address);
            }
        },
        m_listArea);
}

// Rebuilds the list from m_found and m_scanning. Found rows take precedence, so during a scan the
// "Scanning network..." text gives way to the first printer, while the spinner in the header keeps
// running.
void InvoiceWifiPickerSheet::redraw() {
    m_spinner->setVisible(m_scanning);
    m_refresh->setVisible(!m_scanning);
    m_refresh->setEnabled(!m_scanning);
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            // Deletion waits for the event loop, so the old row is hidden at once to keep it from
            // showing beside the new ones.
            old->hide();
            old->deleteLater();
        }
        // takeAt hands over ownership of the layout item, which is separate from its widget and
        // has to be deleted here.
        delete item;
    }
    if (!m_found.isEmpty()) {
        for (qsizetype i = 0; i < m_found.size(); ++i) {
            // Dividers go between rows only: three printers get two.
            if (i > 0) {
                auto *divider = new QFrame(m_listArea);
                divider->setFrameShape(QFrame::HLine);
                divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
                m_listLayout->addWidget(divider);
            }
            m_listLayout->addWidget(entryFor(m_found[i]));
        }
        // The stretch takes the spare height, so a short list stays at the top.
        m_listLayout->addStretch(1);
        return;
    }
    auto *empty = new QWidget(m_listArea);
    empty->setObjectName(QStringLiteral("emptyState"));
    auto *row = new QHBoxLayout(empty);
    row->setContentsMargins(0, 12, 0, 12);
    if (m_scanning) {
        row->addWidget(new Loading(18, 2, empty));
    }
    auto *text = new QLabel(m_scanning ? QStringLiteral("Scanning network...")
                                       : QStringLiteral("No printer found. Enter IP Manually or "
                                                        "Refresh."),
                            empty);
    text->setObjectName(QStringLiteral("emptyText"));
    text->setWordWrap(true);
    row->addWidget(text, 1);
    m_listLayout->addWidget(empty);
}
