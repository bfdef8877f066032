/*
 * Runs the page where a user picks a printer type, adds, switches, renames and removes saved
 * printers, assigns them to roles and prints a test page. The members mirror the stored settings:
 * _loadSavedPrinter() fills them, and later changes to what is drawn go through _updateState(),
 * which redraws the content and then signals the open sheets. Store reads, scans and reachability
 * checks answer through callbacks, which hold the screen by QPointer because it may be gone by
 * then. The title bar is built once, while the content below it is thrown away and built anew on
 * each redraw.
 */
#include "printerscreens/PrinterSettingsScreen.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

#include "components/MaterialIcon.h"
#include "components/PanelPageScope.h"
#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslateX.h"
#include "core/preferences/PrefStore.h"
#include "core/shell/NativeChannels.h"
#include "core/theme/ThemeNotifier.h"
#include "engine/ChannelNames.h"
#include "engine/LogCategory.h"
#include "printerscreens/PrinterDeviceSheets.h"
#include "printerscreens/PrinterSettingsParts.h"
#include "printing/BluetoothPrinterLink.h"
#include "printing/NetworkPrinter.h"
#include "printing/RolePrinterResolver.h"
#include "printing/SavedPrintersStore.h"
#include "state/AddBusinesProvider.h"
#include "state/PermissionProvider.h"
#include "ui/AdaptiveSheet.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/Util.h"

TANDIRO_LOGGING_CATEGORY(lcPrinterSettings, "tandiro.printing.settings")

namespace pparts = printersettings;

namespace {

// _loadSavedPrinter() reads these three keys and _persistSettings() writes them;
// savePrinterRecord() writes the page size too. With a key renamed, the stored choice would no
// longer be found and the default would take its place.
const QString kPaperSizeKey = QStringLiteral("saved_paper_size");
const QString kPrinterTypeKey = QStringLiteral("saved_printer_type");
const QString kPageSizeKey = QStringLiteral("saved_page_size");
// The switch's connect has no bound of its own; a device that is off would hold the
// progress dialog for as long as the stack tries.
constexpr int kSwitchBluetoothConnectMs = 10000;

// The provider holds a pointer to a function object, so setAppSettingsOpener() can put another
// function in its place and openBluetoothSettings() finds it at its next call. The default asks
// the permissions channel to open the app's settings.
const Provider<std::function<void()>> printerAppSettingsOpener{
    "printerAppSettingsOpener", [] {
        return new std::function<void()>([] {
            NativeChannels::invoke(
                NativeChannels::channel(QLatin1String(engine::channels::kPermissions)), nullptr,
                QStringLiteral("openAppSettings"), nullptr);
        });
    }};

// The Wifi case leaves the switch for the shared return at the end, so the function still has an
// answer for a value outside the listed cases.
QString printerIconGlyph(const SavedPrinter &printer) {
    switch (printerIcon(printer)) {
        case PrinterIcon::Bluetooth:
            return QStringLiteral("bluetooth");
        case PrinterIcon::Usb:
            return QStringLiteral("usb");
        case PrinterIcon::Wifi:
            break;
    }
    return QStringLiteral("wifi");
}

// A row or card that acts on a click anywhere on it.
class PrinterClickRow final : public QFrame {
public:
    PrinterClickRow(std::function<void()> onClick, QWidget *parent)
        : QFrame(parent), m_onClick(std::move(onClick)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Acts on the release and checks that it lies inside the row, so a press that is dragged off
    // the row before letting go does nothing.
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            // The callback may rebuild the page and so discard this very row. That works because
            // rebuild() deletes the old content later, after this handler has returned.
            m_onClick();
        }
    }

private:
    std::function<void()> m_onClick;
};

// The chosen printer's card: a green tint of the theme's card.
QColor activeGround() {
    return appIsDark ? QColor(0x1E, 0x3A, 0x2A) : pparts::kLightGreen;
}

// The #card selector keeps the border and background off the labels and icons inside. It matches
// by object name, so the style holds only while the frame is called card.
QFrame *settingsCard(QWidget *parent, const QColor &border = pparts::cardBorder(),
                     const QColor &background = pparts::cardGround()) {
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("card"));
    card->setStyleSheet(
        QStringLiteral("#card { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(background.name(), border.name()));
    return card;
}

// The one-page test document: the text the test page carries, on the page the dialog
// printer was given.
bool paintPrinterTestPage(QPrinter &printer, const QString &pageSize) {
    QPainter painter;
    // When the printer cannot start a job, nothing is drawn and the caller gets false, which
    // _testRegularPrint() passes on as its result.
    if (!painter.begin(&printer)) {
        return false;
    }
    // A point is 1/72 inch, so a gap in points is scaled to the printer's own pixels. At 600 dpi a
    // gap of 16 points is 16 * 600 / 72, about 133 pixels; as a bare number it would be a hair's
    // breadth on paper.
    const qreal dpi = printer.resolution();
    const auto points = [dpi](qreal pt) { return pt * dpi / 72.0; };
    const QRectF area = printer.pageLayout().paintRectPixels(printer.resolution());
    qreal y = 0;
    QFont title(QStringLiteral("Roboto"));
    title.setPointSizeF(24);
    title.setBold(true);
    painter.setFont(title);
    // The metrics are taken for the printer, not the screen, because the two differ in resolution.
    // drawText() places the baseline, so the ascent is added to y to make y the top of the line;
    // the full height and a gap then move y to the next line.
    const QFontMetricsF titleMetrics(title, &printer);
    painter.drawText(QPointF(0, y + titleMetrics.ascent()), QStringLiteral("Test Invoice"));
    y += titleMetrics.height() + points(16);
    QFont body(QStringLiteral("Roboto"));
    body.setPointSizeF(12);
    painter.setFont(body);
    const QFontMetricsF bodyMetrics(body, &printer);
    painter.drawText(QPointF(0, y + bodyMetrics.ascent()),
                     QStringLiteral("Printer test successful!"));
    y += bodyMetrics.height() + points(8);
    painter.drawText(QPointF(0, y + bodyMetrics.ascent()),
                     QStringLiteral("Page size: ") + pageSize);
    Q_UNUSED(area)
    return painter.end();
}

}  // namespace

// --- Set-up

PrinterSettingsScreen::PrinterSettingsScreen(QWidget *parent) : QWidget(parent) {
    setObjectName(pageName());
    ThemePalette::followGround(this, QColor(0xF5, 0xF6, 0xF8), QColor(0x1D, 0x26, 0x2C));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(14, 10, 14, 10);
    auto *back =
        pparts::iconButton(QStringLiteral("back"), QStringLiteral("arrow_back"), Qt::black, this);
    // rebuild() replaces the content below the bar but not the bar, so the arrow and the title
    // have to follow the theme on their own.
    if (auto *glyph = back->findChild<MaterialIcon *>()) {
        glyph->followThemeColor(ThemePalette::ink);
    }
    connect(back, &QPushButton::clicked, this, [this] {
        // A plain page (the counter receipt's) leaves its navigator; a panel page the stack.
        if (NavRoute::of(this) != nullptr && PanelPageScope::of(this) == nullptr) {
            // Leaves the page through its navigator and stops there. Without a navigator the click
            // falls through to the panel stack below, so the button still leads back.
            if (Navigator *navigator = Navigator::of(this)) {
                navigator->maybePop();
                return;
            }
        }
        appContainer().read(panelNavProvider)->pop();
    });
    bar->addWidget(back);
    auto *title = pparts::text(TranslateX::tr(QStringLiteral("printsetting")), 18,
                               pparts::screenInk(), this, true);
    title->setObjectName(QStringLiteral("title"));
    // The style repeats the one that pparts::text() sets, so following the theme changes the
    // colour and nothing else. A style without the last two parts would lose the transparent
    // ground.
    ThemePalette::followStyle(title, [] {
        return QStringLiteral("color: %1; background: transparent; border: none;")
            .arg(pparts::screenInk().name());
    });
    bar->addWidget(title, 1);
    outer->addLayout(bar);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *host = new QWidget(scroll);
    host->setObjectName(QStringLiteral("printerSettingsBody"));
    m_column = new QVBoxLayout(host);
    m_column->setContentsMargins(14, 6, 14, 14);
    scroll->setWidget(host);
    outer->addWidget(scroll, 1);

    // Both providers feed _isRoleVisible(), so a change in either may show or hide role cards.
    // They call rebuild() and not _updateState(), because no member of the screen has changed and
    // the sheets have nothing new to draw. m_column must exist before this point, as rebuild()
    // adds to it.
    ProviderContainer &container = appContainer();
    container.watch(permissionProvider, this, [this] { rebuild(); });
    container.watch(addBusinesProvider, this, [this] { rebuild(); });
    // The content takes the accent as it is made.
    ThemeNotifier::followLater(this, [this] { rebuild(); });
    // The signal comes on each return to the app, whatever the reason. applicationActivated()
    // sorts out the returns that follow a trip to the settings.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive) {
                    applicationActivated();
                }
            });

    // Until the stored settings are in, the USB block shows.
    m_printerType = QStringLiteral("usb");
    // The first drawing uses the members' starting values, so the page is not blank while the
    // store answers. The load then draws it again with the stored settings.
    rebuild();
    _loadSavedPrinter();
}

PrinterSettingsScreen::~PrinterSettingsScreen() = default;

// Assigns into the function object the provider already holds, so the change applies to the whole
// container and not to one screen. An empty function makes openBluetoothSettings() open nothing.
void PrinterSettingsScreen::setAppSettingsOpener(std::function<void()> opener) {
    *appContainer().read(printerAppSettingsOpener) = std::move(opener);
}

// Names the sub-permission a role depends on. No value means the role needs none, and
// _isRoleVisible() then shows it without asking for rights.
std::optional<QString> PrinterSettingsScreen::printerRoleSubModule(const QString &role) {
    if (role == QLatin1String("kot")) {
        return QStringLiteral("6");
    }
    if (role == QLatin1String("counter")) {
        return QStringLiteral("5");
    }
    return std::nullopt;
}

bool PrinterSettingsScreen::_isValidIpAddress(const QString &text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4) {
        return false;
    }
    for (const QString &part : parts) {
        // Digits only: no sign, blank or other base slips through toInt.
        if (part.isEmpty() || part.size() > 3) {
            return false;
        }
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                return false;
            }
        }
        // At this point the group is one to three plain digits, so the number is at most 999 and
        // toInt() can neither fail nor overflow.
        if (part.toInt() > 255) {
            return false;
        }
    }
    return true;
}

// --- State

void PrinterSettingsScreen::_updateState(const std::function<void()> &change) {
    // The order matters: the members change first, the page is drawn from them next, and the
    // signal comes last so that a sheet reading the screen sees the new values. The change runs
    // before this method returns, which is why callers may capture local variables by reference.
    change();
    rebuild();
    Q_EMIT stateChanged();
}

void PrinterSettingsScreen::_showMsg(const QString &message) {
    Util::showSnackBar(this, message);
}

// Reads the stored settings, the saved printers, the active one and the printer of each role, then
// checks the active printer's connection and applies the lot in one step. The other methods call
// it after a store write instead of patching the members, since one write can touch several of
// them. done is called even when the screen has gone in the meantime.
void PrinterSettingsScreen::_loadSavedPrinter(Completion<> done) {
    struct Loaded {
        QString paperSize;
        QString pageSize;
        QList<SavedPrinter> printers;
        std::optional<SavedPrinter> active;
        QHash<QString, std::optional<QString>> roles;
        bool connected = false;
    };
    // The callbacks below fill this one object, and shared ownership keeps it alive until the last
    // of them has run. The members stay untouched until then, so the page does not show a mixture
    // of old and new values.
    auto loaded = std::make_shared<Loaded>();
    loaded->paperSize =
        PrefStore::getString(kPaperSizeKey).value_or(SavedPrinter::defaultPaperSize());
    loaded->pageSize = PrefStore::getString(kPageSizeKey).value_or(QStringLiteral("A4"));
    const QPointer<PrinterSettingsScreen> self(this);

    // The last step for the three outcomes of the connection check. done comes after the redraw,
    // so a caller that shows a message does so over the updated page.
    const auto apply = [self, loaded, done] {
        if (!self) {
            done();
            return;
        }
        self->_updateState([&] {
            PrinterSettingsScreen &s = *self;
            const std::optional<SavedPrinter> &active = loaded->active;
            s.m_savedPrinters = loaded->printers;
            s.m_activePrinterId = active ? std::optional(active->id) : std::nullopt;
            s.m_printerName = active ? std::optional(active->name) : std::nullopt;
            s.m_printerMac = active ? active->mac : std::nullopt;
            s.m_printerIp = active ? active->ip : std::nullopt;
            // An active printer's type goes before the stored one: with "wifi" stored and a USB
            // printer active, the page opens on "usb". The stored type counts when no printer is
            // active, and "bluetooth" when nothing is stored. The paper size follows the same
            // order, but the page size comes from the stored setting alone.
            s.m_printerType =
                active
                    ? active->type
                    : PrefStore::getString(kPrinterTypeKey).value_or(QStringLiteral("bluetooth"));
            s.m_paperSize = active ? active->paperSize : loaded->paperSize;
            s.m_pageSize = loaded->pageSize;
            s.m_isConnected = loaded->connected;
            s.m_rolePrinterIds = loaded->roles;
        });
        done();
    };
    // A network printer counts as connected when its address answers, a USB printer when the
    // system lists it. In the remaining cases, such as no active printer or a network printer
    // without an address, connected keeps its starting value of false.
    const auto checkConnection = [loaded, apply] {
        const std::optional<SavedPrinter> &active = loaded->active;
        if (active && active->type == QLatin1String("wifi") && active->ip &&
            !active->ip->isEmpty()) {
            NetworkPrinter::checkReachable(*active->ip, [loaded, apply](bool reachable) {
                loaded->connected = reachable;
                apply();
            });
        } else if (active && active->type == QLatin1String("usb")) {
            UsbPrinterHelper::isPresentFor(*active, [loaded, apply](bool present) {
                loaded->connected = present;
                apply();
            });
        } else {
            apply();  // a Bluetooth printer is never checked here
        }
    };

    // The registry runs these in call order, so the last answer closes the read.
    SavedPrintersStore::migrateOldSingleSavedPrinterIfNeeded();
    SavedPrintersStore::getAll(
        [loaded](const QList<SavedPrinter> &all) { loaded->printers = all; });
    SavedPrintersStore::getActive(
        [loaded](const std::optional<SavedPrinter> &active) { loaded->active = active; });
    const QList<PrinterRole> &roles = printerRoleLabels();
    // The answer for the last role starts the connection check, so the list of roles must not be
    // empty: without a role neither the check nor done would run. A new store read belongs before
    // this loop, so that its answer is in when the last role's arrives.
    for (qsizetype i = 0; i < roles.size(); ++i) {
        const QString key = roles[i].key;
        const bool last = i == roles.size() - 1;
        SavedPrintersStore::getRolePrinter(
            key, [loaded, key, last, checkConnection](const std::optional<SavedPrinter> &printer) {
                // A role without a printer is stored with an empty value, which the role card
                // shows as not set.
                loaded->roles.insert(key, printer ? std::optional(printer->id) : std::nullopt);
                if (last) {
                    checkConnection();
                }
            });
    }
}

// Writes the three members as they stand, so a caller has to change the member first and call this
// afterwards. done runs at once, as nothing here is waited for.
void PrinterSettingsScreen::_persistSettings(Completion<> done) {
    PrefStore::setString(kPaperSizeKey, m_paperSize);
    PrefStore::setString(kPrinterTypeKey, m_printerType);
    PrefStore::setString(kPageSizeKey, m_pageSize);
    done();
}

// This picks which block the page shows and remembers it. It leaves the active printer and its
// connection as they are; those change when a printer is connected or switched.
void PrinterSettingsScreen::setPrinterType(const QString &type) {
    _updateState([&] { m_printerType = type; });
    _persistSettings();
}

// The size applies to the next test page and is also stored along with the next printer saved from
// this screen.
void PrinterSettingsScreen::setPageSize(const QString &size) {
    _updateState([&] { m_pageSize = size; });
    _persistSettings();
}

// Keeps the order of printerRoleLabels(). buildContent() uses an empty result to leave out the
// whole section, heading included.
QList<PrinterRole> PrinterSettingsScreen::_visibleRoles() const {
    QList<PrinterRole> visible;
    for (const PrinterRole &role : printerRoleLabels()) {
        if (_isRoleVisible(role.key)) {
            visible.append(role);
        }
    }
    return visible;
}

// Decides whether the current user sees a role's card. Roles without a sub-permission are shown to
// everyone; for the others the answer depends on the selected business, and it is worked out anew
// at each drawing.
bool PrinterSettingsScreen::_isRoleVisible(const QString &role) const {
    const std::optional<QString> subModule = printerRoleSubModule(role);
    if (!subModule) {
        return true;
    }
    ProviderContainer &container = appContainer();
    const PermissionProvider *rights = container.read(permissionProvider);
    const AddBusinesProvider *business = container.read(addBusinesProvider);
    // Until the rights are in, staff do not see the restricted roles and other users do. The watch
    // on the permission provider draws the page again once they change.
    if (!rights->rightsLoaded()) {
        return !business->isStaff();
    }
    const std::optional<MybusinessDatum> &selected = business->selectedBusiness();
    const MybusinessDatum *record = nullptr;
    if (selected) {
        // The entry in the business list is preferred to the selected copy with the same id. The
        // copy serves when the list has no such entry, for example while the list is still empty.
        for (const MybusinessDatum &listed : business->businessList()) {
            if (listed.id == selected->id) {
                record = &listed;
                break;
            }
        }
        if (record == nullptr) {
            record = &*selected;
        }
    }
    // Uses the record's business_id, else its id, else 0. A record with id 12 and no business_id
    // gives 12, and with no business selected the check runs with 0 and a null record.
    const qint64 businessId =
        record ? record->business_id.value_or(record->id.value_or(0)) : qint64(0);
    return rights->hasSubPermission(businessId, business->isStaff(), QStringLiteral("1"),
                                    *subModule, record);
}

// --- Roles

void PrinterSettingsScreen::_changeRolePrinter(const QString &role, const QString &displayName,
                                               Completion<> done) {
    const QPointer<PrinterSettingsScreen> self(this);
    // The picker gets the role's current printer id, which is empty when none is set, and the
    // saved list as it stands now.
    RolePrinterResolver::showRolePrinterPicker(
        this, m_rolePrinterIds.value(role), m_savedPrinters, displayName,
        [self, role, displayName, done](const std::optional<SavedPrinter> &chosen) {
            // No choice means the picker was left without one, and the role keeps its printer.
            if (!chosen) {
                done();
                return;
            }
            // The choice is stored before the screen is looked at, so it counts even if the page
            // was closed while the picker was open. Only the reload and the message need the
            // screen.
            SavedPrintersStore::setRolePrinterId(role, chosen->id);
            if (!self) {
                done();
                return;
            }
            const QString name = chosen->name;
            // self is tested again inside, because the reload takes its own time and the screen
            // may go during it.
            self->_loadSavedPrinter([self, displayName, name, done] {
                if (self) {
                    self->_showMsg(displayName + QStringLiteral(" printer: ") + name);
                }
                done();
            });
        });
}

// Clears the stored choice, then reloads, so the role's card goes back to saying that it will ask
// on print. The message waits for the reload and is left out if the screen has gone.
void PrinterSettingsScreen::_resetRolePrinter(const QString &role, const QString &displayName,
                                              Completion<> done) {
    SavedPrintersStore::clearRolePrinterId(role);
    const QPointer<PrinterSettingsScreen> self(this);
    _loadSavedPrinter([self, displayName, done] {
        if (self) {
            self->_showMsg(displayName + QStringLiteral(" printer reset"));
        }
        done();
    });
}

// --- Saved printers

NavRoute *PrinterSettingsScreen::_showLoading(const QString &message) {
    // The user can close this sheet neither by its barrier nor by a button. Whoever opens it must
    // therefore keep the returned route and pass it to closeLoading() on success and failure
    // alike, or the page stays covered.
    Util::AdaptiveSheetOptions options;
    options.barrierDismissible = false;
    options.showCloseButton = false;
    return Util::showAdaptiveSheet(
        this, [message](QWidget *parent) { return new PrinterProgressSheet(message, parent); }, {},
        options);
}

// Closes the given route itself rather than whatever lies on top, so a sheet opened since then is
// not hit. The QPointer is empty if the route has already gone, and the call then does nothing.
void PrinterSettingsScreen::closeLoading(const QPointer<NavRoute> &route) {
    if (route) {
        route->close();
    }
}

// Makes a saved printer the active one, but only after it has been reached: the check depends on
// the type and hands its answer to decided(). A failed check leaves the stored active printer as
// it was.
void PrinterSettingsScreen::_switchActivePrinter(const SavedPrinter &printer, Completion<> done) {
    // Both conditions are needed. A printer that is active but not connected passes this test, so
    // its Use button works as a retry.
    if (m_activePrinterId == printer.id && m_isConnected) {
        _showMsg(printer.name + QStringLiteral(" is already active."));
        done();
        return;
    }
    const QPointer<NavRoute> loading =
        _showLoading(QStringLiteral("Switching to ") + printer.name + QStringLiteral("..."));
    const QPointer<PrinterSettingsScreen> self(this);
    // All three kinds of check, and the case with nothing to check, end here. The progress sheet
    // closes first, so that the message about the outcome is not shown beneath it.
    auto decided = [self, loading, printer, done](bool reachable) {
        if (self) {
            self->closeLoading(loading);
        }
        if (!reachable) {
            if (self) {
                const bool bluetooth = printer.type == QLatin1String("bluetooth");
                self->_showMsg(
                    QStringLiteral("Could not reach ") + printer.name + QStringLiteral(".\n\n") +
                    (bluetooth ? QStringLiteral("✓ Make sure it is on and in range")
                               : QStringLiteral("✓ Make sure it is on and on the same WiFi "
                                                "network")));
            }
            done();
            return;
        }
        // The choice is stored even when the screen has gone, since the printer did answer. The
        // older keys are brought in line next, and the members change only after that has
        // finished.
        SavedPrintersStore::setActiveId(printer.id);
        SavedPrintersStore::keepOlderKeysInStep(printer, [self, printer, done] {
            if (self) {
                self->_updateState([&] {
                    PrinterSettingsScreen &s = *self;
                    s.m_activePrinterId = printer.id;
                    s.m_printerName = printer.name;
                    s.m_printerMac = printer.mac;
                    s.m_printerIp = printer.ip;
                    s.m_printerType = printer.type;
                    s.m_paperSize = printer.paperSize;
                    s.m_isConnected = true;
                });
                self->_showMsg(printer.name + QStringLiteral(" is now active."));
            }
            done();
        });
    };

    const bool hasMac = printer.mac && !printer.mac->isEmpty();
    const bool hasIp = printer.ip && !printer.ip->isEmpty();
    if (printer.type == QLatin1String("bluetooth") && hasMac) {
        BluetoothPrinterLink &link = BluetoothPrinterLink::instance();
        const QString address = *printer.mac;
        // The link is shared by the app, so whatever it is connected to is released before it
        // turns to the new address. The connect starts inside the answer to keep the two in order.
        link.disconnect([&link, address, decided] {
            // The connect and the timer both report through once(), and the first of them wins. If
            // the printer answers after 3 seconds, decided(true) runs and the timer's call at 10
            // seconds finds the flag set and does nothing. Without the flag the outcome would be
            // handled twice. The flag is shared because each holder has its own copy of the
            // function.
            auto answered = std::make_shared<bool>(false);
            auto once = [answered, decided](bool connected) {
                if (!*answered) {
                    *answered = true;
                    decided(connected);
                }
            };
            // The timer hangs on the application and not on the screen, so the switch still comes
            // to an end, and done is still called, when the page is closed meanwhile.
            QTimer::singleShot(kSwitchBluetoothConnectMs, qApp, [once] { once(false); });
            link.connect(address, once);
        });
    } else if (printer.type == QLatin1String("wifi") && hasIp) {
        NetworkPrinter::checkReachable(*printer.ip, decided);
    } else if (printer.type == QLatin1String("usb")) {
        UsbPrinterHelper::isPresentFor(printer, decided);
    } else {
        // There is nothing to check: a Bluetooth record without an address, a network record
        // without an IP, or a type not handled above. It is treated like a printer that did not
        // answer.
        decided(false);
    }
}

// Opens the sheet and stores the new name when it closes with one. The id is kept apart from the
// record, since it is all that the rename needs later.
void PrinterSettingsScreen::_showRenamePrinterDialog(const SavedPrinter &printer,
                                                     Completion<> done) {
    const QPointer<PrinterSettingsScreen> self(this);
    Util::AdaptiveSheetOptions options;
    options.showCloseButton = false;
    NavRoute *route = Util::showAdaptiveSheet(
        this, [printer](QWidget *parent) { return new RenamePrinterSheet(printer, parent); },
        [self, id = printer.id, done](const QVariant &result) {
            // Cancel closes with an invalid value and a blank entry trims to nothing; both leave
            // the name alone. An entry of "  Kitchen " is stored as "Kitchen".
            const QString name = result.toString().trimmed();
            if (!result.isValid() || name.isEmpty()) {
                done();
                return;
            }
            SavedPrintersStore::rename(id, name);
            if (!self) {
                done();
                return;
            }
            self->_loadSavedPrinter(done);
        },
        options);
    // Without a route no result will come back to the callback above, so the caller is answered
    // here.
    if (route == nullptr) {
        done();
    }
}

// Removes the record and reloads, because the printer may have been the active one or assigned to
// a role. The removal goes ahead without the screen; just the reload needs it.
void PrinterSettingsScreen::_removeSavedPrinterEntry(const SavedPrinter &printer,
                                                     Completion<> done) {
    const QPointer<PrinterSettingsScreen> self(this);
    const auto removeNow = [self, id = printer.id, done] {
        SavedPrintersStore::remove(id);
        if (self) {
            self->_loadSavedPrinter(done);
        } else {
            done();
        }
    };
    // For the active Bluetooth printer the link is given up first, and the record is removed once
    // that has answered. Other printers hold no link and are removed straight away.
    if (m_activePrinterId == printer.id && printer.type == QLatin1String("bluetooth")) {
        BluetoothPrinterLink::instance().disconnect(removeNow);
    } else {
        removeNow();
    }
}

// Shows the system's print dialog for a one-page test and returns it without waiting. done gets
// false on cancel and otherwise tells whether the page could be painted.
QPrintDialog *PrinterSettingsScreen::_testRegularPrint(Completion<bool> done) {
    // The dialog is given a bare pointer, so something else has to keep the printer alive. The
    // handler for finished holds a share of it, and that handler lives as long as the dialog does.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    const QString pageSize = m_pageSize;
    // A size other than "A5" is printed as A4. The margins are 20 mm on each side, and the
    // painter's origin lies inside them, so the drawing code can start at 0.
    const QPageLayout layout(
        QPageSize(pageSize == QLatin1String("A5") ? QPageSize::A5 : QPageSize::A4),
        QPageLayout::Portrait, QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    printer->setPageLayout(layout);
    printer->setDocName(QStringLiteral("Document"));
    auto *dialog = new QPrintDialog(printer.get(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // The size was copied when the dialog opened, so layout and printed text agree even if the
    // user's choice on the page changes later.
    connect(dialog, &QDialog::finished, dialog, [printer, layout, pageSize, done](int result) {
        if (result != QDialog::Accepted) {
            done(false);
            return;
        }
        // The page is the chosen size whatever paper the dialog proposed.
        printer->setPageLayout(layout);
        done(paintPrinterTestPage(*printer, pageSize));
    });
    dialog->open();
    return dialog;
}

// --- Network printers

void PrinterSettingsScreen::_scanWifiDevices(Completion<> done) {
    // The list and the set of addresses are cleared together, because the set decides which
    // answers are still new. An address left in it would keep that printer out of the new list.
    _updateState([this] {
        m_isWifiScanning = true;
        m_wifiDevices.clear();
        m_wifiDeviceIps.clear();
    });
    const QPointer<PrinterSettingsScreen> self(this);
    PrinterDiscovery::scan(
        [self](const WifiDevice &device) {
            if (!self) {
                return;
            }
            if (self->m_wifiDeviceIps.contains(device.ip)) {
                return;
            }
            self->_updateState([&] {
                self->m_wifiDevices.append(device);
                self->m_wifiDeviceIps.insert(device.ip);
            });
        },
        [self, done](const PrinterDiscovery::ScanEnd &end) {
            if (!self) {
                done();
                return;
            }
            // Ends the scan on all paths where the screen still exists. The scanning flag is
            // cleared here and nowhere else, so a new way out of this callback has to call
            // finish() too.
            const auto finish = [self, done] {
                if (self) {
                    self->_updateState([&] { self->m_isWifiScanning = false; });
                }
                done();
            };
            if (end.message) {
                self->_showMsg(*end.message);
                finish();
                return;
            }
            // No address was tried, so no printer can have been found and there is nothing to
            // connect to.
            if (end.probed == 0) {
                finish();
                return;
            }
            // finish() is handed on as the completion, so the scan still shows as running while
            // the active printer is being checked.
            self->_autoConnectIfAvailable(finish);
        });
}

// Marks the active printer as connected when a scan has just found it. It does not pick a new
// printer: the active one must be a network printer with an address, otherwise nothing happens.
void PrinterSettingsScreen::_autoConnectIfAvailable(Completion<> done) {
    const QPointer<PrinterSettingsScreen> self(this);
    SavedPrintersStore::getActive([self, done](const std::optional<SavedPrinter> &active) {
        if (!self || !active || active->type != QLatin1String("wifi") || !active->ip ||
            active->ip->isEmpty()) {
            done();
            return;
        }
        // The printer's address must be among those this scan found. If the page already counts as
        // connected, the check is skipped and no second message appears.
        if (!self->m_wifiDeviceIps.contains(*active->ip) || self->m_isConnected) {
            done();
            return;
        }
        const QString name = active->name;
        NetworkPrinter::checkReachable(*active->ip, [self, name, done](bool reachable) {
            if (reachable && self) {
                self->_updateState([&] { self->m_isConnected = true; });
                self->_showMsg(QStringLiteral("Auto-connected to ") + name);
            }
            done();
        });
    });
}

void PrinterSettingsScreen::_showWifiDeviceSheet() {
    // The scan starts before the sheet is built, so the sheet finds the scanning flag set and an
    // empty list, not the results of the last scan.
    _scanWifiDevices();
    Util::AdaptiveSheetOptions options;
    options.showCloseButton = false;
    options.maxDialogWidth = 520;
    Util::showAdaptiveSheet(
        this, [this](QWidget *parent) { return new WifiDeviceSheet(this, parent); }, {}, options);
}

void PrinterSettingsScreen::_showManualIpDialog() {
    Util::AdaptiveSheetOptions options;
    options.showCloseButton = false;
    Util::showAdaptiveSheet(
        this, [this](QWidget *parent) { return new ManualIpSheet(this, parent); }, {}, options);
}

// The return value tells the sheet whether the address was accepted; it does not say that the
// printer was reached. That answer comes later through connected, which is not called for a
// refused address.
bool PrinterSettingsScreen::_submitManualIp(const QString &typed, Completion<bool> connected) {
    const QString ip = typed.trimmed();
    if (ip.isEmpty()) {
        _showMsg(QStringLiteral("Please enter an IP address"));
        return false;
    }
    if (!_isValidIpAddress(ip)) {
        _showMsg(QStringLiteral("Please enter a valid IP address (e.g., 192.168.1.100)"));
        return false;
    }
    // On a later turn: the sheet that asked closes first.
    const QPointer<PrinterSettingsScreen> self(this);
    QTimer::singleShot(0, this, [self, ip, connected] {
        if (self) {
            self->_connectWifiDevice(
                {QStringLiteral("WiFi Printer (") + ip + QStringLiteral(")"), ip, 9100}, connected);
        }
    });
    return true;
}

// Checks the address and saves the printer only if it answers, so a mistyped address does not
// enter the saved list. done gets true after the record is stored and false when there was no
// answer.
void PrinterSettingsScreen::_connectWifiDevice(const WifiDevice &device, Completion<bool> done) {
    const QPointer<NavRoute> loading =
        _showLoading(QStringLiteral("Connecting to ") + device.name + QStringLiteral("..."));
    const QPointer<PrinterSettingsScreen> self(this);
    // Copied now, because the record is saved even if the screen is gone when the answer comes,
    // and its members cannot be read then.
    const QString pageSize = m_pageSize;
    // The saved record carries no port: the check always uses the printers' one.
    NetworkPrinter::checkReachable(
        device.ip, [self, loading, device, pageSize, done](bool reachable) {
            if (self) {
                self->closeLoading(loading);
            }
            if (!reachable) {
                if (self) {
                    self->_showMsg(QStringLiteral("Could not reach printer at ") + device.ip +
                                   QStringLiteral(".\n\n✓ Check if printer IP is correct\n"
                                                  "✓ Ensure printer is powered on\n"
                                                  "✓ Verify both are on same WiFi network\n"
                                                  "✓ Try again in a moment"));
                }
                done(false);
                return;
            }
            savePrinterRecord(self, pageSize, device.name, {device.ip, std::nullopt},
                              [self, device, done] {
                                  if (self) {
                                      self->_showMsg(device.name + QStringLiteral(" connected!"));
                                  }
                                  done(true);
                              });
        });
}

// The entry for callers that still have the screen. It takes the page size from the member and
// passes the screen on as a QPointer.
void PrinterSettingsScreen::_savePrinter(const QString &name, const SaveTarget &target,
                                         Completion<> done) {
    savePrinterRecord(QPointer<PrinterSettingsScreen>(this), m_pageSize, name, target,
                      std::move(done));
}

// Saves a network or USB printer and shows it as the connected one. It uses no member without
// going through self, so the store is updated in full even when the page has been closed. Callers
// have made sure that the printer is there, since it is marked connected without a check.
void PrinterSettingsScreen::savePrinterRecord(const QPointer<PrinterSettingsScreen> &self,
                                              const QString &pageSize, const QString &name,
                                              const SaveTarget &target, Completion<> done) {
    const bool usb = target.usb.has_value();
    const QString type = usb ? QStringLiteral("usb") : QStringLiteral("wifi");
    SavedPrintersStore::Addresses addresses;
    // The target's USB device decides the type, and just the address that belongs to this type is
    // filled in.
    if (usb) {
        addresses.sysName = target.usb->sysName;
    } else {
        addresses.ip = target.ip;
    }
    SavedPrintersStore::upsert(
        name, type, addresses, [self, pageSize, done](const SavedPrinter &saved) {
            // The older keys the watcher and some print paths still read.
            SavedPrintersStore::keepOlderKeysInStep(saved);
            // The size goes to the store next to the record, so the stored setting matches what
            // was chosen when the connect began.
            PrefStore::setString(kPageSizeKey, pageSize);
            // The list is read back from the store rather than extended here, because the save may
            // have changed an existing entry instead of adding one.
            SavedPrintersStore::getAll([self, saved, done](const QList<SavedPrinter> &all) {
                if (self) {
                    self->_updateState([&] {
                        PrinterSettingsScreen &s = *self;
                        s.m_savedPrinters = all;
                        s.m_activePrinterId = saved.id;
                        s.m_printerName = saved.name;
                        // The addresses of the previous printer are cleared along with the change.
                        // Without this a USB printer would show the IP or Bluetooth address of the
                        // one before it.
                        s.m_printerIp =
                            saved.type == QLatin1String("usb") ? std::nullopt : saved.ip;
                        s.m_printerMac = std::nullopt;
                        s.m_paperSize = saved.paperSize;
                        s.m_printerType = saved.type;
                        s.m_isConnected = true;
                    });
                }
                done();
            });
        });
}

// --- Installed printers

void PrinterSettingsScreen::_showUsbDeviceSheet() {
    // As with the network sheet, the scan comes first, so that the sheet opens with the scanning
    // flag already set.
    _scanUsbDevices();
    Util::AdaptiveSheetOptions options;
    options.showCloseButton = false;
    Util::showAdaptiveSheet(
        this, [this](QWidget *parent) { return new UsbDeviceSheet(this, parent); }, {}, options);
}

void PrinterSettingsScreen::_scanUsbDevices(Completion<> done) {
    _updateState([this] { m_isUsbScanning = true; });
    const QPointer<PrinterSettingsScreen> self(this);
    // The answer holds the complete list and replaces the old one in the same step that ends the
    // scan. Until then the previous devices stay in place, unlike in a network scan.
    UsbPrinterHelper::listDevices([self, done](const QList<UsbDevice> &devices) {
        if (self) {
            self->_updateState([&] {
                self->m_usbDevices = devices;
                self->m_isUsbScanning = false;
            });
        }
        done();
    });
}

void PrinterSettingsScreen::_connectUsbDevice(const UsbDevice &device, Completion<bool> done) {
    // Just listed by the system: nothing to test, the dialog only flashes.
    closeLoading(
        _showLoading(QStringLiteral("Connecting to ") + device.name + QStringLiteral("...")));
    const QPointer<PrinterSettingsScreen> self(this);
    // The first field of the target, the IP, stays empty and the device fills the second, which
    // makes savePrinterRecord() store a USB printer.
    _savePrinter(device.name, {std::nullopt, device}, [self, device, done] {
        if (self) {
            self->_showMsg(device.name + QStringLiteral(" connected!"));
        }
        done(true);
    });
}

// --- Bluetooth printers

void PrinterSettingsScreen::_showDeviceSheet() {
    _scanDevices();
    Util::AdaptiveSheetOptions options;
    options.showCloseButton = false;
    Util::showAdaptiveSheet(
        this, [this](QWidget *parent) { return new BluetoothDeviceSheet(this, parent); }, {},
        options);
}

// There is no scan on the desktop, so this tells the user where to pair the printer. It runs when
// the sheet opens, when its filter is switched and on return from the settings.
void PrinterSettingsScreen::_scanDevices() {
    _showMsg(
        QStringLiteral("Bluetooth scanning is only available on Android and iOS. On desktop, "
                       "pair the printer in system settings and select it under \"Thermal "
                       "Printer\"."));
}

// The flag changes first and the signal lets the sheet redraw its filter; the message follows.
void PrinterSettingsScreen::toggleShowAllDevices() {
    _updateState([this] { m_showAllDevices = !m_showAllDevices; });
    _scanDevices();
}

// The flag is set before the settings open, so that it is in place however soon the app becomes
// active again.
void PrinterSettingsScreen::openBluetoothSettings() {
    m_openedBluetoothSettings = true;
    const std::function<void()> opener = *appContainer().read(printerAppSettingsOpener);
    if (opener) {
        opener();
    }
}

// The flag limits the message to the first return after the settings were opened. Coming back from
// another program finds it cleared and does nothing.
void PrinterSettingsScreen::applicationActivated() {
    if (!m_openedBluetoothSettings) {
        return;
    }
    m_openedBluetoothSettings = false;
    _scanDevices();
}

// --- Drawing

void PrinterSettingsScreen::rebuild() {
    // The old content may hold the button whose click got us here.
    if (m_content) {
        // The old content is hidden and taken out of the layout at once, as its deletion waits for
        // the event loop. Otherwise the old and the new content would share the page for a moment.
        m_content->hide();
        m_column->removeWidget(m_content);
        m_content->deleteLater();
    }
    // The content is built from the members alone, so what is not kept in a member is lost with
    // each redraw. Widgets inside it must not be held on to elsewhere.
    m_content = buildContent();
    m_column->addWidget(m_content);
    m_content->show();  // now, not on the layout's later turn
}

QWidget *PrinterSettingsScreen::buildContent() {
    auto *content = new QWidget(m_column->parentWidget());
    content->setObjectName(QStringLiteral("printerSettingsContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(pparts::text(TranslateX::tr(QStringLiteral("selectprinter")), 15,
                                   pparts::screenInk(), content, true));
    column->addWidget(printerTypeRow(content));
    // The sections for saved printers and roles need at least one saved printer. The roles also
    // need one that this user may see, so that no heading stands without cards.
    if (!m_savedPrinters.isEmpty()) {
        column->addWidget(savedPrintersSection(content));
        if (!_visibleRoles().isEmpty()) {
            column->addWidget(printerRolesSection(content));
        }
    }
    column->addWidget(typeBlock(content));
    column->addWidget(hintBox(content));
    column->addStretch(1);
    return content;
}

// The type strings are more than labels: a click passes one to setPrinterType(), which stores it,
// and typeBlock() and hintBox() compare against it. A new entry needs its branch in both.
QWidget *PrinterSettingsScreen::printerTypeRow(QWidget *parent) {
    struct TypeItem {
        QString icon;
        QString title;
        QString subtitle;
        QString type;
    };
    const QList<TypeItem> items{
        {QStringLiteral("print"), TranslateX::tr(QStringLiteral("regprinter")),
         TranslateX::tr(QStringLiteral("device")), QStringLiteral("regular")},
        {QStringLiteral("wifi"), QStringLiteral("WiFi / Network Printer"),
         QStringLiteral("Thermal or regular printer on WiFi (port 9100)"), QStringLiteral("wifi")},
        {QStringLiteral("usb"), QStringLiteral("USB Thermal Printer"),
         QStringLiteral("Printer installed on this PC"), QStringLiteral("usb")},
    };
    auto *card = settingsCard(parent);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(0);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const TypeItem item = items[i];
        if (i > 0) {
            column->addWidget(pparts::divider(card));
        }
        // The type is copied into the callback, because the item is local to the loop and gone
        // when the click comes.
        auto *row = new PrinterClickRow([this, type = item.type] { setPrinterType(type); }, card);
        row->setObjectName(QStringLiteral("type_") + item.type);
        // At most one row is chosen. While the type is "bluetooth" none is, as the list has no row
        // for it.
        const bool chosen = m_printerType == item.type;
        row->setProperty("chosen", chosen);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(12, 10, 12, 10);
        line->setSpacing(12);
        line->addWidget(new MaterialIcon(item.icon, 24, pparts::primary(), row));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(pparts::text(item.title, 14, pparts::screenInk(), row, true));
        texts->addWidget(pparts::text(item.subtitle, 12, pparts::screenMuted(), row));
        line->addLayout(texts, 1);
        line->addWidget(new MaterialIcon(chosen ? QStringLiteral("radio_button_checked")
                                                : QStringLiteral("radio_button_unchecked"),
                                         22, chosen ? pparts::primary() : pparts::screenMuted(),
                                         row));
        column->addWidget(row);
    }
    return card;
}

// Draws a card for each saved printer in the list's order, with buttons to rename, use and remove
// it. The buttons start the methods above, and their result shows up here through the next
// rebuild.
QWidget *PrinterSettingsScreen::savedPrintersSection(QWidget *parent) {
    auto *section = new QWidget(parent);
    section->setObjectName(QStringLiteral("savedPrinters"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(
        pparts::text(QStringLiteral("Saved Printers"), 15, pparts::screenInk(), section, true));
    for (const SavedPrinter &printer : m_savedPrinters) {
        // Active here means chosen and connected. The chosen printer gets the plain card with the
        // Use button while it is not connected, and that button lets the user try again.
        const bool active = printer.id == m_activePrinterId && m_isConnected;
        auto *card =
            active ? settingsCard(section, pparts::kGreen, activeGround()) : settingsCard(section);
        card->setObjectName(QStringLiteral("card"));
        card->setProperty("printerId", printer.id);
        card->setProperty("active", active);
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(12, 10, 8, 10);
        row->setSpacing(10);
        row->addWidget(new MaterialIcon(printerIconGlyph(printer), 24,
                                        active ? pparts::kGreen : pparts::primary(), card));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *nameLine = new QHBoxLayout;
        auto *name = pparts::text(printer.name, 14, pparts::screenInk(), card, true);
        name->setObjectName(QStringLiteral("printerName"));
        name->setMinimumWidth(0);
        // The label's own width is ignored by the layout, so a long name cannot push the buttons
        // out of the card. The text itself is cut at 260 pixels, measured with the bold font the
        // label already has.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        name->setText(name->fontMetrics().elidedText(printer.name, Qt::ElideRight, 260));
        nameLine->addWidget(name, 1);
        auto *pencil = pparts::iconButton(QStringLiteral("rename"), QStringLiteral("edit"),
                                          pparts::screenMuted(), card);
        // The record is copied into the callback. The loop's reference points into
        // m_savedPrinters, which a reload replaces.
        connect(pencil, &QPushButton::clicked, this,
                [this, printer] { _showRenamePrinterDialog(printer); });
        nameLine->addWidget(pencil);
        texts->addLayout(nameLine);
        // A Bluetooth printer shows its MAC and the others their IP. A record without that address
        // gets an empty line, so the cards keep the same layout.
        const std::optional<QString> address =
            printer.type == QLatin1String("bluetooth") ? printer.mac : printer.ip;
        auto *second = pparts::text(address.value_or(QString()), 12, pparts::screenMuted(), card);
        second->setObjectName(QStringLiteral("printerAddress"));
        texts->addWidget(second);
        row->addLayout(texts, 1);
        if (active) {
            row->addWidget(pparts::badge(QStringLiteral("Active"), card));
        } else {
            auto *use = pparts::textButton(QStringLiteral("use"), QStringLiteral("Use"),
                                           pparts::primary(), card);
            connect(use, &QPushButton::clicked, this,
                    [this, printer] { _switchActivePrinter(printer); });
            row->addWidget(use);
        }
        auto *remove = pparts::iconButton(QStringLiteral("remove"), QStringLiteral("close"),
                                          pparts::kRed, card);
        connect(remove, &QPushButton::clicked, this,
                [this, printer] { _removeSavedPrinterEntry(printer); });
        row->addWidget(remove);
        column->addWidget(card);
    }
    return section;
}

// Draws a card for each visible role with the printer assigned to it. The roles hold ids, so the
// names are looked up in the saved list at each drawing and a renamed printer shows its new name.
QWidget *PrinterSettingsScreen::printerRolesSection(QWidget *parent) {
    auto *section = new QWidget(parent);
    section->setObjectName(QStringLiteral("printerRoles"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(
        pparts::text(QStringLiteral("Printer Assignment"), 15, pparts::screenInk(), section, true));
    column->addWidget(
        pparts::text(QStringLiteral("Resetting will make the screen ask again when printing."), 12,
                     pparts::screenMuted(), section));
    // One pass over the saved list for every role card.
    QHash<QString, const SavedPrinter *> byId;
    // The map points into m_savedPrinters and is valid only within this function, where the list
    // does not change. Should an id occur twice, the first entry wins.
    for (const SavedPrinter &printer : m_savedPrinters) {
        if (!byId.contains(printer.id)) {
            byId.insert(printer.id, &printer);
        }
    }
    for (const PrinterRole &role : _visibleRoles()) {
        // There are two ways to a null printer: the role has no id, or its id is not in the saved
        // list. Both show the role as not set and leave out the Reset button.
        const std::optional<QString> id = m_rolePrinterIds.value(role.key);
        const SavedPrinter *printer = id ? byId.value(*id, nullptr) : nullptr;
        auto *card = settingsCard(section);
        card->setObjectName(QStringLiteral("card"));
        card->setProperty("role", role.key);
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(12, 10, 8, 10);
        row->setSpacing(10);
        const QString glyph = role.key == QLatin1String("kot")     ? QStringLiteral("restaurant")
                              : role.key == QLatin1String("label") ? QStringLiteral("qr_code")
                                                                   : QStringLiteral("receipt");
        row->addWidget(new MaterialIcon(glyph, 24, pparts::primary(), card));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *title = pparts::text(role.displayName + QStringLiteral(" Printer"), 14,
                                   pparts::screenInk(), card, true);
        title->setObjectName(QStringLiteral("roleTitle"));
        texts->addWidget(title);
        auto *current = printer ? pparts::text(printer->name, 12, pparts::primary(), card)
                                : pparts::text(QStringLiteral("Not set — will ask on print"), 12,
                                               pparts::screenMuted(), card);
        current->setObjectName(QStringLiteral("rolePrinter"));
        texts->addWidget(current);
        row->addLayout(texts, 1);
        auto *change = pparts::textButton(QStringLiteral("change"), QStringLiteral("Change"),
                                          pparts::primary(), card);
        // The role is captured by value because _visibleRoles() returns a temporary list that ends
        // with the loop.
        connect(change, &QPushButton::clicked, this,
                [this, role] { _changeRolePrinter(role.key, role.displayName); });
        row->addWidget(change);
        if (printer) {
            auto *reset = pparts::textButton(QStringLiteral("reset"), QStringLiteral("Reset"),
                                             pparts::kRed, card);
            connect(reset, &QPushButton::clicked, this,
                    [this, role] { _resetRolePrinter(role.key, role.displayName); });
            row->addWidget(reset);
        }
        column->addWidget(card);
    }
    return section;
}

// Draws the part of the page that belongs to the chosen type. An unknown type gives an empty
// block, and the type is also set as a property on it.
QWidget *PrinterSettingsScreen::typeBlock(QWidget *parent) {
    auto *block = new QWidget(parent);
    block->setObjectName(QStringLiteral("typeBlock"));
    block->setProperty("type", m_printerType);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    if (m_printerType == QLatin1String("regular")) {
        column->addWidget(pparts::text(TranslateX::tr(QStringLiteral("selectsize")), 15,
                                       pparts::screenInk(), block, true));
        auto *chips = new QHBoxLayout;
        // The chip's text is the stored value too and is compared with m_pageSize. A click goes
        // through setPageSize(), whose rebuild moves the highlight.
        for (const QString &size : {QStringLiteral("A4"), QStringLiteral("A5")}) {
            const bool chosen = m_pageSize == size;
            auto *chip = new QPushButton(size, block);
            chip->setObjectName(QStringLiteral("chip_") + size);
            chip->setCursor(Qt::PointingHandCursor);
            chip->setMinimumSize(72, 36);
            chip->setStyleSheet(
                chosen ? QStringLiteral("QPushButton { font-weight: bold; border: 2px solid %1;"
                                        " border-radius: 18px; background: %2; color: %1; }")
                             .arg(ThemePalette::accentInk().name(), pparts::cardGround().name())
                       : QStringLiteral("QPushButton { border: 1px solid %1;"
                                        " border-radius: 18px; background: %2; color: %3; }")
                             .arg(pparts::cardBorder().name(),
                                  appIsDark ? QStringLiteral("#26323A") : QStringLiteral("#F5F5F5"),
                                  pparts::screenMuted().name()));
            connect(chip, &QPushButton::clicked, this, [this, size] { setPageSize(size); });
            chips->addWidget(chip);
        }
        chips->addStretch(1);
        column->addLayout(chips);
        auto *test = new QPushButton(TranslateX::tr(QStringLiteral("testprint")), block);
        test->setObjectName(QStringLiteral("testPrint"));
        test->setMinimumHeight(44);
        test->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                           " border-radius: 10px; font-weight: 600; }")
                .arg(pparts::primary().name()));
        connect(test, &QPushButton::clicked, this, [this] { _testRegularPrint(); });
        column->addWidget(test);
    } else if (m_printerType == QLatin1String("bluetooth")) {
        column->addWidget(pparts::text(TranslateX::tr(QStringLiteral("avldevice")), 15,
                                       pparts::screenInk(), block, true));
        // The type shown and the connection are separate facts, so the card needs both a live
        // connection and a name. The MAC line is left out when there is none.
        if (m_isConnected && m_printerName) {
            auto *card = settingsCard(block, pparts::kGreen, activeGround());
            card->setObjectName(QStringLiteral("connectedPrinterCard"));
            auto *row = new QHBoxLayout(card);
            row->setContentsMargins(12, 10, 12, 10);
            row->addWidget(new MaterialIcon(QStringLiteral("bluetooth"), 24, pparts::kGreen, card));
            auto *texts = new QVBoxLayout;
            texts->addWidget(pparts::text(*m_printerName, 14, pparts::screenInk(), card, true));
            if (m_printerMac) {
                texts->addWidget(pparts::text(*m_printerMac, 12, pparts::screenMuted(), card));
            }
            row->addLayout(texts, 1);
            row->addWidget(pparts::badge(TranslateX::tr(QStringLiteral("connected")), card));
            column->addWidget(card);
        } else {
            auto *card = settingsCard(block);
            card->setObjectName(QStringLiteral("noDeviceCard"));
            auto *row = new QHBoxLayout(card);
            row->setContentsMargins(12, 14, 12, 14);
            row->addWidget(new MaterialIcon(QStringLiteral("print_disabled"), 24,
                                            pparts::screenMuted(), card));
            row->addWidget(pparts::text(TranslateX::tr(QStringLiteral("nodevice")), 14,
                                        pparts::screenMuted(), card),
                           1);
            column->addWidget(card);
        }
        // A connected printer does not close the way to another one; it changes just the wording
        // of the box.
        auto *add = pparts::addBox(QStringLiteral("openDeviceSheet"),
                                   TranslateX::tr(m_isConnected ? QStringLiteral("conanodevice")
                                                                : QStringLiteral("condevice")),
                                   block);
        connect(add, &QPushButton::clicked, this, [this] { _showDeviceSheet(); });
        column->addWidget(add);
    } else if (m_printerType == QLatin1String("wifi")) {
        column->addWidget(
            pparts::text(QStringLiteral("WiFi Printer"), 15, pparts::screenInk(), block, true));
        auto *add = pparts::addBox(QStringLiteral("openWifiSheet"),
                                   m_isConnected ? QStringLiteral("Connect Another WiFi Printer")
                                                 : QStringLiteral("Scan for Printers"),
                                   block);
        connect(add, &QPushButton::clicked, this, [this] { _showWifiDeviceSheet(); });
        column->addWidget(add);
    } else if (m_printerType == QLatin1String("usb")) {
        column->addWidget(pparts::text(QStringLiteral("USB Thermal Printer"), 15,
                                       pparts::screenInk(), block, true));
        auto *add = pparts::addBox(QStringLiteral("openUsbSheet"),
                                   m_isConnected ? QStringLiteral("Connect Another USB Printer")
                                                 : QStringLiteral("Scan USB Printers"),
                                   block);
        connect(add, &QPushButton::clicked, this, [this] { _showUsbDeviceSheet(); });
        column->addWidget(add);
    }
    return block;
}

// The last branch takes the types not named before it, "bluetooth" among them.
QWidget *PrinterSettingsScreen::hintBox(QWidget *parent) {
    QString hint;
    if (m_printerType == QLatin1String("regular")) {
        hint = TranslateX::tr(QStringLiteral("hint"));
    } else if (m_printerType == QLatin1String("usb")) {
        hint = QStringLiteral(
            "Connect the printer with a USB/OTG cable and allow the permission popup.");
    } else if (m_printerType == QLatin1String("wifi")) {
        hint = QStringLiteral(
            "Printer and device must be on the same WiFi network. Uses port 9100 (RAW/ESC-POS).");
    } else {
        hint = TranslateX::tr(QStringLiteral("selectformat"));
    }
    auto *box = appIsDark
                    ? settingsCard(parent, QColor(0x2F, 0x5A, 0x80), QColor(0x1D, 0x31, 0x40))
                    : settingsCard(parent, QColor(0xBB, 0xDE, 0xFB), QColor(0xE3, 0xF2, 0xFD));
    box->setObjectName(QStringLiteral("card"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->addWidget(new MaterialIcon(QStringLiteral("info_outline"), 20, pparts::primary(), box), 0,
                   Qt::AlignTop);
    auto *label = pparts::text(hint, 13, pparts::screenInk(), box);
    label->setObjectName(QStringLiteral("hint"));
    // The hints are long sentences, so the label wraps; without it the text would demand its full
    // length as the width of the page.
    label->setWordWrap(true);
    row->addWidget(label, 1);
    return box;
}
