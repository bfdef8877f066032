#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>

#include "RealShellSetup.h"
#include "TextContrast.h"
#include "billview/settle/BillInvoiceCard.h"
#include "boot/AppScreens.h"
#include "boot/MyApp.h"
#include "boot/SettingsProviderSeams.h"
#include "components/AppStaggerAnimation.h"
#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/FocusOnOpen.h"
#include "components/MyButton.h"
#include "components/ORV_Dropdown.h"
#include "components/PanelPageScope.h"
#include "components/TextElement.h"
#include "components/WindowOverlay.h"
#include "core/async/OneShotSignal.h"
#include "core/base/AppPaths.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/gateway/HttpClientFactory.h"
#include "core/i18n/TranslationProvider.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/realtime/SocketManager.h"
#include "core/theme/AppFonts.h"
#include "dashboard/DashboardLists.h"
#include "dashboard/PosMoreScreen.h"
#include "home/BottomBar.h"
#include "home/HomeRoutes.h"
#include "home/devices/DeviceScreens.h"
#include "labels/screens/LabelDesignerScreen.h"
#include "restaurant/floor/KitchenDisplayScreen.h"
#include "restaurant/rules/KitchenLanes.h"
#include "settings/ThemeChoice.h"
#include "shared/BillsTestSupport.h"
#include "shared/BusinessTestSupport.h"
#include "shared/WidgetWaits.h"
#include "state/AddBusinesProvider.h"
#include "ui/AppRoutes.h"
#include "ui/FilePickerBottomSheet.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/PlaceholderPage.h"
#include "ui/ScreenNotices.h"
#include "ui/ScreenRegistry.h"
#include "ui/ThinScrollBarStyle.h"

namespace {

// A screen that opens on a server's reply (the PDF viewer after its download) may take as
// long to come as the app waits for that reply, and a little longer.
constexpr int kReplyWaitMs =
    int(std::chrono::milliseconds(HttpTimeouts::json).count()) + widgetwaits::kTimeoutMs;

}  // namespace

// The walk a new user takes in the real home shell, signed in, at a shop PC's size and at
// the narrow one: screens opened from their openers by clicks, left by the back control
// they show and by Escape, each time back on the page before, never asked to leave the
// application.
class ShellWalkTest : public QObject {
    Q_OBJECT

private:
    QWidget m_window;
    Navigator *m_navigator = nullptr;
    QString m_token;
    int m_exits = 0;
    QString m_knownGap;  // why the screen left now shows no back control yet

    PanelNavigationProvider *panel() { return appContainer().read(panelNavProvider); }
    BottomBar *shell() { return realshell::shell(m_navigator); }
    // What the last step queued has run, its page's entrance ended and the window drawn.
    void settle() { static_cast<void>(widgetwaits::settled(&m_window)); }

    QWidget *topScreen() { return realshell::topScreen(m_navigator); }

    bool exitAsked() {
        for (NavRoute *route : m_navigator->routes()) {
            if (route->content() != nullptr &&
                (route->content()->objectName() == QLatin1String("ExitSheet") ||
                 route->content()->findChild<QWidget *>(QStringLiteral("ExitSheet")) != nullptr)) {
                return true;
            }
        }
        return false;
    }

    static bool shown(const QWidget *w) { return w != nullptr && w->isVisible() && w->width() > 0; }

    // The back control a user sees for screen: its own (the narrow arrow, the square
    // button, the header's), else the header back of the shell's root screen, which steps
    // back through the panels on a wide window.
    QWidget *visibleBackFor(QWidget *screen) {
        const auto own = [](QWidget *in) -> QWidget * {
            for (CustomAppBar *header : in->findChildren<CustomAppBar *>()) {
                if (!shown(header)) {
                    continue;
                }
                if (auto *back = qobject_cast<CustomBackButton *>(header->leading());
                    back != nullptr && shown(back)) {
                    auto *wide = back->findChild<QWidget *>(QStringLiteral("CustomBackButtonWide"));
                    return back->isWideLayout() ? (shown(wide) ? wide : nullptr) : back;
                }
                if (shown(header->leading())) {
                    return header->leading();
                }
                if (shown(header->backButton())) {
                    return header->backButton();
                }
            }
            return nullptr;
        };
        // A screen with a header of its own names its back button so, or its close cross
        // where it is a picker that leaves without a choice.
        static const QRegularExpression backName(
            QStringLiteral("^(back|backButton|backAction|[A-Za-z]*Back|[a-z]+Close)$"));
        const auto named = [](QWidget *in) -> QWidget * {
            for (CustomBackButton *back : in->findChildren<CustomBackButton *>()) {
                auto *wide = back->findChild<QWidget *>(QStringLiteral("CustomBackButtonWide"));
                QWidget *control = back->isWideLayout() ? wide : back;
                if (shown(back) && shown(control)) {
                    return control;
                }
            }
            for (QWidget *w : in->findChildren<QWidget *>(backName)) {
                if (shown(w) && !w->objectName().endsWith(QLatin1String("Gap"))) {
                    return w;
                }
            }
            return nullptr;
        };
        if (QWidget *control = own(screen)) {
            return control;
        }
        if (QWidget *control = named(screen)) {
            return control;
        }
        // On a wide window a panel page is left by the header of the master pane.
        if (const auto module = panel()->modulePage(); module && module->screen) {
            if (QWidget *control = own(module->screen)) {
                return control;
            }
        }
        // A page that fills both panes shows its back in the other pane.
        if (QWidget *control = named(&m_window)) {
            return control;
        }
        return shell() != nullptr ? own(shell()->rootScreen()) : nullptr;
    }

    void shot(const QString &name) {
        settle();
        const QString dir = QStringLiteral(TANDIRO_WALK_SHOTS);
        QDir().mkpath(dir);
        m_window.grab().save(dir + QStringLiteral("/shell-") + name + QStringLiteral(".png"));
    }

    // Leaves the top screen the way the row asks and checks that before is on top again.
    void leave(const QString &how, QWidget *before, const QString &what) {
        QWidget *screen = topScreen();
        QVERIFY2(screen != nullptr, qPrintable(what));
        NavRoute *route = m_navigator->topRoute();
        if (how == QLatin1String("back") && route != nullptr && route->isModal()) {
            // A sheet is left by its close icon, else by a click on the dimmed page around
            // it; nothing under the dimming is reachable.
            QWidget *control = nullptr;
            for (QWidget *w : screen->findChildren<QWidget *>(QStringLiteral("sheetCloseButton"))) {
                control = shown(w) ? w : control;
            }
            QPoint at = control != nullptr ? QRect(control->rect()).center() : QPoint();
            if (control == nullptr) {
                control = m_window.childAt(QPoint(4, 4));
                QVERIFY2(control != nullptr && !screen->isAncestorOf(control) && control != screen,
                         qPrintable(what + QStringLiteral(": the sheet covers the whole window")));
                at = control->mapFrom(&m_window, QPoint(4, 4));
            }
            QTest::mouseClick(control, Qt::LeftButton, {}, at);
        } else if (how == QLatin1String("back")) {
            // A page still loading may show its header a little later.
            QWidget *control = nullptr;
            static_cast<void>(QTest::qWaitFor(
                [&] { return (control = visibleBackFor(screen)) != nullptr; }, 8000));
            if (!m_knownGap.isEmpty()) {
                QEXPECT_FAIL("", qPrintable(m_knownGap), Abort);
            }
            QVERIFY2(control != nullptr, qPrintable(what + QStringLiteral(": no back control")));
            QTest::mouseClick(control, Qt::LeftButton, {}, QRect(control->rect()).center());
        } else {
            // As the platform delivers it: to the window, reaching whatever the clicks that
            // opened the page left the focus on, or nothing.
            pressToWindow(Qt::Key_Escape);
        }
        const bool back = QTest::qWaitFor([&] { return topScreen() == before && shown(before); },
                                          widgetwaits::kTimeoutMs);
        QVERIFY2(back, qPrintable(what + QStringLiteral(": the page before is not shown; on top ") +
                                  kindOf(topScreen()) + QStringLiteral(", wanted ") +
                                  kindOf(before) + QStringLiteral(", routes ") + routeNames()));
        QVERIFY2(!exitAsked(), qPrintable(what + QStringLiteral(": \"Exit app?\" appeared")));
        QCOMPARE(m_exits, 0);
    }

    // A key as the platform hands it in: to the window, which gives it to its focus.
    void pressToWindow(Qt::Key key) {
        m_window.activateWindow();
        static_cast<void>(QTest::qWaitForWindowActive(&m_window));
        QTest::keyClick(m_window.windowHandle(), key);
    }

    QWidget *clickTile(const QString &name) {
        QWidget *root = shell()->rootScreen();
        QWidget *tile = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    tile = root->findChild<QWidget *>(name);
                    return shown(tile);
                },
                5000)) {
            return nullptr;
        }
        QTest::mouseClick(tile, Qt::LeftButton);
        static_cast<void>(QTest::qWaitFor([&] { return topScreen() != root; }, 3000));
        settle();
        return topScreen();
    }

    QWidget *clickMoreEntry(PosMoreScreen *more, int entry) {
        const QString title = more->_buildEntries().at(entry).title;
        auto *row = more->findChild<QWidget *>(QStringLiteral("MoreRow:") + title);
        if (row == nullptr) {
            return nullptr;
        }
        more->scrollArea()->ensureWidgetVisible(row);
        settle();
        QTest::mouseClick(row, Qt::LeftButton);
        settle();
        return topScreen();
    }

    // Back to the dashboard: window pages above the shell closed, the panels reset.
    void home() {
        for (int guard = 0;
             guard < 12 && m_navigator->topRoute() != nullptr &&
             qobject_cast<BottomBar *>(m_navigator->topRoute()->content()) == nullptr;
             ++guard) {
            m_navigator->pop();
            settle();
        }
        panel()->reset();
        // A logo picked on the business form stays with the business state until saved.
        appContainer().read(addBusinesProvider)->setBusinessLogoFile({});
        settle();
    }

    // A shown widget named name: in the top screen first, else anywhere in the window
    // (the shell's header holds some openers on a wide window).
    QWidget *shownNamed(const QString &name) {
        QWidget *screen = topScreen();
        if (screen != nullptr) {
            for (QWidget *w : screen->findChildren<QWidget *>(name)) {
                if (shown(w)) {
                    return w;
                }
            }
        }
        for (QWidget *w : m_window.findChildren<QWidget *>(name)) {
            if (shown(w)) {
                return w;
            }
        }
        return nullptr;
    }

    // One step of an opener, the way a user takes it: "tile:<name>" (a dashboard tile),
    // "more:<entry>" (a More menu row), "click:<name>" (a shown widget that opens something),
    // "tap:<name>" (one that changes the page in place), "edit:<order id>" (a bill card's
    // edit badge on the dashboard), and for the
    // screens no page of the app opens, "wizard" and "route:<name>".
    bool step(const QString &how) {
        QWidget *from = topScreen();
        const QString arg = how.section(QLatin1Char(':'), 1);
        if (how.startsWith(QLatin1String("tile:"))) {
            return clickTile(arg) != nullptr;
        }
        if (how.startsWith(QLatin1String("more:"))) {
            auto *more = qobject_cast<PosMoreScreen *>(from);
            return more != nullptr && clickMoreEntry(more, arg.toInt()) != from;
        }
        if (how == QLatin1String("wizard")) {
            QWidget *wizard = ScreenRegistry::make(ScreenKey::BusinessCreate{}, "shell walk");
            m_navigator->pushPage(QStringLiteral("BusinessCreate"),
                                  [wizard](QWidget *) { return wizard; });
        } else if (how == QLatin1String("goto:info")) {
            // Only the wizard's last steps open it.
            AppRoutes::gotoBusinessInfo(from);
        } else if (how.startsWith(QLatin1String("row:"))) {
            // "row:<list>:<n>": a click on the n-th row of a shown list view.
            QAbstractItemView *list = nullptr;
            const QString name = arg.section(QLatin1Char(':'), 0, 0);
            const int row = arg.section(QLatin1Char(':'), 1).toInt();
            if (!QTest::qWaitFor(
                    [&] {
                        list = qobject_cast<QAbstractItemView *>(shownNamed(name));
                        return list != nullptr && list->model() != nullptr &&
                               list->model()->rowCount() > row;
                    },
                    8000)) {
                return false;
            }
            const QRect at = list->visualRect(list->model()->index(row, 0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              QPoint(at.left() + 40, at.center().y()));
        } else if (how.startsWith(QLatin1String("point:"))) {
            // A click where the named widget is drawn, reaching what lies on top there.
            QWidget *target = nullptr;
            if (!QTest::qWaitFor([&] { return (target = shownNamed(arg)) != nullptr; }, 8000)) {
                return false;
            }
            const QPoint at = target->mapTo(&m_window, QRect(target->rect()).center());
            QWidget *hit = m_window.childAt(at);
            if (hit == nullptr) {
                return false;
            }
            QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&m_window, at));
        } else if (how.startsWith(QLatin1String("edit:"))) {
            // "edit:<order id>": the edit badge of that bill's card on the dashboard,
            // scrolled into view first.
            BillCardsView *bills = nullptr;
            int row = -1;
            if (!QTest::qWaitFor(
                    [&] {
                        bills = qobject_cast<BillCardsView *>(
                            shownNamed(QStringLiteral("BillCardsView")));
                        for (int i = 0; bills != nullptr && i < bills->count(); ++i) {
                            row = bills->billAt(i).order_id == arg ? i : row;
                        }
                        return row >= 0;
                    },
                    8000)) {
                return false;
            }
            const QRect edit = BillInvoiceCard::badgeRect(bills->cardRect(row), bills->faceAt(row),
                                                          BillInvoiceCard::Badge::edit);
            if (edit.isEmpty()) {
                return false;
            }
            for (QWidget *w = bills->parentWidget(); w != nullptr; w = w->parentWidget()) {
                if (auto *scroll = qobject_cast<QScrollArea *>(w)) {
                    const QPoint at = bills->mapTo(scroll->widget(), edit.center());
                    scroll->ensureVisible(at.x(), at.y(), 20, 80);
                    break;
                }
            }
            settle();
            QTest::mouseClick(bills, Qt::LeftButton, {}, edit.center());
        } else if (how == QLatin1String("goto:offer")) {
            AppRoutes::gotoBusinessAddoffer(from);
        } else if (how == QLatin1String("goto:awards")) {
            AppRoutes::gotoBusinessAwardRecognition(from);
        } else if (how.startsWith(QLatin1String("route:"))) {
            m_navigator->pushNamed(arg);
        } else if (how.startsWith(QLatin1String("tap:"))) {
            // A tap that changes the page in place, opening nothing.
            QWidget *target = nullptr;
            if (!QTest::qWaitFor([&] { return (target = shownNamed(arg)) != nullptr; }, 8000)) {
                return false;
            }
            QTest::mouseClick(target, Qt::LeftButton, {}, QRect(target->rect()).center());
            settle();
            return true;
        } else if (how.startsWith(QLatin1String("click:"))) {
            QWidget *target = nullptr;
            if (!QTest::qWaitFor([&] { return (target = shownNamed(arg)) != nullptr; }, 8000)) {
                return false;
            }
            if (auto *scroll = qobject_cast<QScrollArea *>(
                    target->parentWidget() != nullptr ? target->parentWidget()->parentWidget()
                                                      : nullptr)) {
                scroll->ensureWidgetVisible(target);
            }
            QTest::mouseClick(target, Qt::LeftButton, {}, QRect(target->rect()).center());
        } else {
            return false;
        }
        return QTest::qWaitFor([&] { return topScreen() != from && shown(topScreen()); },
                               widgetwaits::kTimeoutMs);
    }

    QString routeNames() {
        QStringList names;
        for (NavRoute *route : m_navigator->routes()) {
            names << route->name() + QLatin1Char('/') + kindOf(route->content());
        }
        for (const PanelPage &page : panel()->stack()) {
            names << QStringLiteral("panel:") + page.name;
        }
        return names.join(QLatin1Char(' '));
    }

    // What the top screen is; a sheet's route holds its screen inside the sheet's frame.
    QString openedKind(const QString &wanted) {
        QWidget *top = topScreen();
        if (top != nullptr && kindOf(top) != wanted) {
            for (QWidget *inner : top->findChildren<QWidget *>()) {
                if (shown(inner) && kindOf(inner) == wanted) {
                    return wanted;
                }
            }
        }
        return kindOf(top);
    }

    static QString kindOf(QWidget *screen) {
        return screen == nullptr ? QStringLiteral("(nothing)")
                                 : QString::fromLatin1(screen->metaObject()->className());
    }

    // Every screen a user reaches, one row each: how it is opened from the signed-in
    // dashboard, and what it is.
    struct WalkRow {
        const char *name;
        QStringList opener;
        const char *opens;
    };
    static QList<WalkRow> walkRows() {
        return {
            {"new invoice", {"tile:NewInvoiceTile"}, "NewInvoiceTab"},
            {"stock", {"tile:QuickAction:stockin"}, "InvoiceProductList"},
            {"ledger", {"tile:QuickAction:ledger"}, "PartyListScreen"},
            {"settle", {"tile:QuickAction:settle_amount"}, "SettleAmount"},
            {"expense", {"tile:QuickAction:expense"}, "ExpensesDashboard"},
            {"tables", {"tile:QuickAction:tables"}, "RestroTable"},
            {"kitchen", {"tile:QuickAction:kitchen"}, "KitchenDisplayScreen"},
            {"more", {"tile:QuickAction:more"}, "PosMoreScreen"},
            {"business edit", {"tile:QuickAction:more", "more:0"}, "InvoiceRegistrer"},
            {"create party", {"tile:QuickAction:more", "more:1"}, "PartyListScreen"},
            {"table admin", {"tile:QuickAction:more", "more:3"}, "RestroTableAdd"},
            {"barcode", {"tile:QuickAction:more", "more:4"}, "InvoiceProductList"},
            {"more ledger", {"tile:QuickAction:more", "more:5"}, "PartyListScreen"},
            {"food menu", {"tile:QuickAction:more", "more:6"}, "FoodCategoryAdd"},
            {"unit", {"tile:QuickAction:more", "more:7"}, "UnitList"},
            {"sale", {"tile:QuickAction:more", "more:8"}, "NewInvoiceTab"},
            {"sale return", {"tile:QuickAction:more", "more:9"}, "SaleReturnCreateBill"},
            {"purchase", {"tile:QuickAction:more", "more:10"}, "PurchaseInvoiceCreateBill"},
            {"sale reports", {"tile:QuickAction:more", "more:11"}, "ReportPage"},
            {"purchase reports", {"tile:QuickAction:more", "more:12"}, "ReportPage"},
            {"return reports", {"tile:QuickAction:more", "more:13"}, "ReportPage"},
            {"purchase return reports", {"tile:QuickAction:more", "more:14"}, "ReportPage"},
            {"stock audit", {"tile:QuickAction:more", "more:15"}, "StockAudit"},
            {"switches", {"tile:QuickAction:more", "more:16"}, "CommonSetting"},
            {"invoice setup", {"tile:QuickAction:more", "more:17"}, "InvoiceSetup"},
            {"payments", {"tile:QuickAction:more", "more:18"}, "PaymentCollection"},
            {"printers", {"tile:QuickAction:more", "more:19"}, "PrinterSettingsScreen"},
            {"labels", {"tile:QuickAction:more", "more:20"}, "LabelPrinterListScreen"},
            {"label designer",
             {"tile:QuickAction:more", "more:20", "click:newSetting"},
             "LabelDesignerScreen"},
            {"report's bill",
             {"tile:QuickAction:more", "more:11", "click:BillActionsView"},
             "BillInvoiceScreen"},
            {"export manager",
             {"tile:QuickAction:more", "more:11", "click:reportDownload"},
             "ExportDownloadManagerPage"},
            {"pdf viewer",
             {"tile:QuickAction:more", "more:11", "click:reportDownload", "click:exportOpen"},
             "PdfViewerScreen"},
            {"settings", {"click:DashboardSettings"}, "SettingScreen"},
            {"profile", {"click:DashboardSettings", "click:SettingsEditProfile"}, "ProfileTab"},
            {"policies",
             {"click:DashboardSettings", "click:SettingsRow:policies"},
             "AccountPolicy"},
            {"share", {"click:DashboardSettings", "click:SettingsRow:share"}, "ShareandInvite"},
            {"account settings",
             {"click:DashboardSettings", "click:SettingsRow:settings"},
             "SettingsAccount"},
            {"linked devices",
             {"click:DashboardSettings", "click:SettingsRow:linkedDevices"},
             "LinkedDevices"},
            {"feedback",
             {"click:DashboardSettings", "click:SettingsRow:FeedBack"},
             "FeedBackScreen"},
            {"purchase return editor", {"edit:D735-2"}, "PurchaseReturnCreateBill"},
            {"recovery", {"tile:QuickAction:ledger", "row:partyRows:0"}, "RecoveryDashboard"},
            {"pay recovery",
             {"tile:QuickAction:ledger", "row:partyRows:0", "click:collectButton"},
             "PayRecovery"},
            {"business info", {"goto:info"}, "BusinessInfo"},
            {"awards", {"goto:info", "click:Awards"}, "BusinessAwardRecognition"},
            {"offers", {"goto:info", "click:Professional Associations"}, "BusinessOffers"},
            {"add offer",
             {"goto:info", "click:Professional Associations", "click:addOffer"},
             "BusinessAddoffer"},
            {"camera",
             {"click:DashboardSettings", "click:SettingsEditProfile", "click:ProfilePhotoBadge",
              "click:PickerAction_camera_alt"},
             "CameraScreen"},
            {"picture viewer",
             {"tile:QuickAction:more", "more:0", "point:LogoEdit",
              "click:PickerAction_photo_library", "click:RegistrerLogo"},
             "PictureView"},
            {"gallery picker",
             {"click:DashboardSettings", "click:SettingsEditProfile", "click:ProfilePhotoBadge",
              "click:PickerAction_photo_library", "click:ProfilePickedPhoto",
              "click:PictureViewAddMore"},
             "Gallery"},
            {"wizard", {"wizard"}, "BusinessCreate"},
            {"storage", {"route:/manage-storage"}, "ManageStorageScreen"},
        };
    }

    // The table's English texts that have a Hindi text of their own, read from the
    // shipped files.
    static QHash<QString, QString> hindiFor() {
        const auto read = [](const QString &code) {
            QFile file(AppPaths::asset(QStringLiteral("i18n/") + code + QStringLiteral(".json")));
            return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                                  : QJsonObject();
        };
        const QJsonObject english = read(QStringLiteral("en"));
        const QJsonObject hindi = read(QStringLiteral("hi"));
        QHash<QString, QString> pairs;
        for (auto it = english.begin(); it != english.end(); ++it) {
            const QString en = it.value().toString();
            const QString hi = hindi.value(it.key()).toString();
            if (en.size() > 1 && !hi.isEmpty() && hi != en) {
                pairs.insert(en, hi);
            }
        }
        return pairs;
    }

    // The texts shown in screen that read as English where the table has Hindi.
    static QStringList englishLeft(QWidget *screen, const QHash<QString, QString> &hindi) {
        QStringList left;
        const auto check = [&](QWidget *w, QString text) {
            if (!w->isVisible() || text.isEmpty()) {
                return;
            }
            if (text.endsWith(QLatin1Char(':'))) {
                text.chop(1);
            }
            if (hindi.contains(text)) {
                left << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('/') +
                            w->objectName() + QStringLiteral(" \"") + text + QLatin1Char('"');
            }
        };
        for (QWidget *w : screen->findChildren<QWidget *>()) {
            if (auto *text = qobject_cast<TextElement *>(w)) {
                check(w, text->text());
            } else if (auto *label = qobject_cast<QLabel *>(w)) {
                check(w, label->text());
            } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
                check(w, button->text());
            } else if (auto *field = qobject_cast<QLineEdit *>(w)) {
                check(w, field->placeholderText());
            }
        }
        left.removeDuplicates();
        return left;
    }

    void setTheme(bool dark) {
        bool done = false;
        ThemeChoice::choose(dark ? 2 : 1, nullptr, Completion<>([&done] { done = true; }));
        QVERIFY(QTest::qWaitFor([&done] { return done; }, 3000));
        QCOMPARE(appIsDark, dark);
    }

    // Every shown text of the window that reads below 3:1 against what is drawn behind it,
    // once the window has settled; the picture is kept for a look.
    QStringList unreadable(const QString &shotName) {
        QStringList faults;
        QStringList before;
        QImage picture;
        settle();
        static_cast<void>(QTest::qWaitFor(
            [&] {
                picture = m_window.grab().toImage().convertToFormat(QImage::Format_RGB32);
                QStringList readings;
                faults.clear();
                for (QWidget *widget : m_window.findChildren<QWidget *>()) {
                    const QString text = textcontrast::textOf(widget).trimmed();
                    if (text.isEmpty() || !widget->isVisible()) {
                        continue;
                    }
                    QRect own = widget->visibleRegion().boundingRect();
                    // A text scrolled mostly out of view shows too little of its glyphs to
                    // be read (its visible strip may be all padding).
                    if (own.height() * 2 < widget->height()) {
                        continue;
                    }
                    // A control's frame is no part of its text: a border that stands out
                    // would pass a text that does not.
                    if ((qobject_cast<QAbstractButton *>(widget) != nullptr ||
                         qobject_cast<QLineEdit *>(widget) != nullptr) &&
                        own.height() >= 24 && own.width() >= 24) {
                        own.adjust(6, 6, -6, -6);
                    }
                    const QRect area = own.translated(widget->mapTo(&m_window, QPoint()))
                                           .intersected(picture.rect());
                    if (area.width() < 4 || area.height() < 6) {
                        continue;
                    }
                    // A text under a sheet, a dialog or their dimming is not there to be
                    // read: only what is on top at its place counts.
                    if (QWidget *hit = m_window.childAt(area.center());
                        hit != nullptr && hit != widget && !widget->isAncestorOf(hit) &&
                        !hit->isAncestorOf(widget)) {
                        continue;
                    }
                    const textcontrast::Reading reading = textcontrast::read(picture.copy(area));
                    readings << text + QLatin1Char('@') + QString::number(area.x()) +
                                    QLatin1Char(',') + QString::number(area.y());
                    if (reading.ratio < 3.0) {
                        faults << QStringLiteral("%1 %2 \"%3\": %4 on %5 (%6:1)")
                                      .arg(QString::fromLatin1(widget->metaObject()->className()),
                                           widget->objectName(), text.left(30),
                                           textcontrast::hex(reading.ink),
                                           textcontrast::hex(reading.background))
                                      .arg(reading.ratio, 0, 'f', 2);
                    }
                }
                const bool same = readings == before;
                before = readings;
                return same && faults.isEmpty();
            },
            8000));
        const QString dir = QStringLiteral(TANDIRO_WALK_SHOTS);
        QDir().mkpath(dir);
        picture.save(dir + QStringLiteral("/contrast-") + shotName + QStringLiteral(".png"));
        return faults;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(realshell::prepare());
        BottomBar::exitApplication() = [this] { ++m_exits; };
        // The desktop's file chooser answers with a picture of the fixtures; the camera
        // stays the app's own page.
        auto &pickers = FilePickerServices::current();
        pickers.pickImage = [camera = pickers.pickImage](
                                ImageSource source, int quality,
                                std::function<void(std::optional<QString>)> done) {
            if (source == ImageSource::camera) {
                camera(source, quality, std::move(done));
                return;
            }
            done(qEnvironmentVariable("TANDIRO_FIXTURES") + QStringLiteral("/images/avatar.png"));
        };
        m_token = QStringLiteral("shellwalk-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        QVERIFY(
            businesstest::script(m_token, QStringLiteral("my_bussinesses"),
                                 {.fixture = QStringLiteral("more/businesses.json"), .times = 0}));
        // Finished exports to open, a PDF first.
        billstest::Script exports;
        exports.fixture = QStringLiteral("exports/export_files.json");
        exports.times = 0;
        QVERIFY(billstest::script(m_token, QStringLiteral("export/history"), exports));
        PrefUtils::setToken(m_token);
        PrefUtils::setdeviceId(m_token + QStringLiteral("-device"));
        PrefUtils::setUserId(QStringLiteral("7"));
        SocketManager::instance().setAuthToken(m_token);
        m_window.resize(1280, 720);
        auto *layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_navigator = new Navigator(&m_window);
        m_navigator->setKey(navigatorKey);
        m_navigator->setNamedRoutes(MyApp::routes());
        layout->addWidget(m_navigator);
        m_navigator->pushPage(QStringLiteral("/"), [](QWidget *) {
            return new PlaceholderPage(QStringLiteral("Splashsreen"));
        });
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
        // Started with "--linked-devices": the page opens on the panels and stays there
        // through the shell's first boot, which clears them.
        openDeviceScreensFromCommandLine(
            {QStringLiteral("Tandiro"), QStringLiteral("--linked-devices")});
        AppRoutes::gotoBottomBar(m_navigator, false);
        // What the splash does once the shell is pushed.
        bootNavigationComplete().complete();
        QVERIFY(QTest::qWaitFor(
            [] {
                return BottomBar::bootDone() &&
                       BottomBar::lastRoot() == BottomBar::RootScreen::dashboard;
            },
            10000));
        QVERIFY(QTest::qWaitFor([this] { return shown(shell()->rootScreen()); }, 5000));
        QVERIFY(QTest::qWaitFor(
            [this] {
                return shell()->rootScreen()->findChild<QWidget *>(
                           QStringLiteral("QuickAction:more")) != nullptr;
            },
            8000));
        QTRY_VERIFY_WITH_TIMEOUT(kindOf(topScreen()) == QLatin1String("LinkedDevices"), 5000);
        settle();
        QTest::qWait(300);  // a late reset would have come by now: a bounded look
        QCOMPARE(kindOf(topScreen()), QStringLiteral("LinkedDevices"));
        home();
    }

    void walk_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("how");
        QTest::newRow("1280x720 back") << QSize(1280, 720) << "back";
        QTest::newRow("1280x720 escape") << QSize(1280, 720) << "escape";
        QTest::newRow("449x800 back") << QSize(449, 800) << "back";
        QTest::newRow("449x800 escape") << QSize(449, 800) << "escape";
    }

    // Dashboard -> More -> label settings -> the designer (a window page), and out again
    // step by step.
    void walk() {
        QFETCH(QSize, size);
        QFETCH(QString, how);
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
        m_window.resize(size);
        panel()->reset();
        settle();
        QWidget *dashboard = shell()->rootScreen();
        QVERIFY(QTest::qWaitFor([&] { return shown(dashboard); }, 3000));

        auto *more = qobject_cast<PosMoreScreen *>(clickTile(QStringLiteral("QuickAction:more")));
        QVERIFY(more != nullptr);
        QVERIFY(QTest::qWaitFor([&] { return shown(more); }, 3000));
        QWidget *labels = clickMoreEntry(more, 20);
        QVERIFY(labels != nullptr);
        QCOMPARE(labels->objectName(), QStringLiteral("LabelPrinterListScreen"));
        QVERIFY(QTest::qWaitFor([&] { return shown(labels); }, 3000));

        auto *add = labels->findChild<QPushButton *>(QStringLiteral("newSetting"));
        QVERIFY(add != nullptr && add->isVisible());
        QTest::mouseClick(add, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor(
            [this] {
                return m_navigator->topRoute()->name() == QLatin1String("LabelDesignerScreen");
            },
            3000));
        QWidget *designer = topScreen();
        QVERIFY(QTest::qWaitFor([&] { return shown(designer); }, 3000));
        shot(tag + QStringLiteral("-designer"));
        QVERIFY(!designer->findChildren<QComboBox *>().isEmpty());

        leave(how, labels, QStringLiteral("designer"));
        shot(tag + QStringLiteral("-labels"));
        leave(how, more, QStringLiteral("label settings"));
        leave(how, dashboard, QStringLiteral("more"));
        shot(tag + QStringLiteral("-dashboard"));
        // At the dashboard Escape does nothing; it never asks to leave the application.
        if (how == QLatin1String("escape")) {
            pressToWindow(Qt::Key_Escape);
            settle();
            QVERIFY(!exitAsked());
        }
    }

    void screens_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("opener");
        QTest::addColumn<QString>("opens");
        QTest::addColumn<QString>("narrowGap");  // why a narrow window shows no back yet
        const QHash<QString, QString> narrowGaps{};
        const QList<WalkRow> rows = walkRows();
        for (const QSize size : {QSize(1280, 720), QSize(449, 800)}) {
            for (const char *how : {"back", "escape"}) {
                for (const WalkRow &row : rows) {
                    QTest::addRow("%dx%d %s %s", size.width(), size.height(), how, row.name)
                        << size << QString::fromLatin1(how) << row.opener
                        << QString::fromLatin1(row.opens)
                        << narrowGaps.value(QString::fromLatin1(row.name));
                }
            }
        }
    }

    void screens() {
        QFETCH(QSize, size);
        QFETCH(QString, how);
        QFETCH(QStringList, opener);
        QFETCH(QString, opens);
        QFETCH(QString, narrowGap);
        if (m_window.size() != size) {
            m_window.resize(size);
        }
        home();
        QWidget *dashboard = shell()->rootScreen();
        QVERIFY(QTest::qWaitFor([&] { return shown(dashboard); }, 3000));
        QWidget *before = dashboard;
        for (const QString &part : opener) {
            // A sheet that opens a page closes as it does; the page is left to what was under it.
            if (NavRoute *top = m_navigator->topRoute(); top == nullptr || !top->isModal()) {
                before = topScreen();
            }
            QVERIFY2(step(part), qPrintable(part + QStringLiteral(" opened nothing")));
        }
        // A screen that loads may first stand under the loading dialog (the PDF viewer behind
        // a download), for as long as a loaded machine takes.
        QTRY_COMPARE_WITH_TIMEOUT(openedKind(opens), opens, kReplyWaitMs);
        QVERIFY(!exitAsked());
        if (how == QLatin1String("back")) {
            shot(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
        }
        m_knownGap = how == QLatin1String("back") && size.width() < 600 ? narrowGap : QString();
        leave(how, before, opens);
        m_knownGap.clear();
        home();
    }

    // In Hindi every screen of the walk shows the table's Hindi wherever the table holds
    // the text it shows; the list names every English text left.
    void hindiTexts() {
        m_window.resize(1280, 720);
        home();
        const QHash<QString, QString> hindi = hindiFor();
        QVERIFY(!hindi.isEmpty());
        const auto language = [](const char *code) {
            bool done = false;
            TranslationProvider::instance().changeLanguage(QString::fromLatin1(code), nullptr,
                                                           Completion<>([&done] { done = true; }));
            return QTest::qWaitFor([&done] { return done; }, 5000);
        };
        QVERIFY(language("hi"));
        QStringList faults;
        for (const WalkRow &row : walkRows()) {
            home();
            bool opened = true;
            for (const QString &part : row.opener) {
                opened = opened && step(part);
            }
            const QString opens = QString::fromLatin1(row.opens);
            if (!opened ||
                !QTest::qWaitFor([&] { return openedKind(opens) == opens; }, kReplyWaitMs)) {
                faults << QString::fromLatin1(row.name) + QStringLiteral(": not opened");
                continue;
            }
            settle();
            for (const QString &text : englishLeft(&m_window, hindi)) {
                faults << QString::fromLatin1(row.name) + QStringLiteral(": ") + text;
            }
            if (row.opener.size() == 1) {
                shot(QStringLiteral("hindi-") + QString::fromLatin1(row.name).replace(' ', '-'));
            }
        }
        home();
        QVERIFY(language("en"));
        faults.removeDuplicates();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void contrastAfterLiveSwitch_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QStringList>("opener");
        QTest::addColumn<QString>("opens");
        // Pages a tab shows in place, which the walk does not leave one by one.
        const QList<WalkRow> tabs{
            {"tables running", {"tile:QuickAction:tables", "tap:MiniTab:running"}, "RestroTable"},
            {"tables guest", {"tile:QuickAction:tables", "tap:GuestRow:51"}, "TakeOrderView"},
        };
        for (const QSize size : {QSize(1280, 720), QSize(449, 800)}) {
            for (const WalkRow &row : walkRows() + tabs) {
                QTest::addRow("%dx%d %s", size.width(), size.height(), row.name)
                    << size << row.opener << QString::fromLatin1(row.opens);
            }
        }
    }

    // Every screen of the walk, opened in the light theme, reads at 3:1 or better after a
    // live switch to the dark one and again after the switch back.
    void contrastAfterLiveSwitch() {
        QFETCH(QSize, size);
        QFETCH(QStringList, opener);
        QFETCH(QString, opens);
        if (m_window.size() != size) {
            m_window.resize(size);
        }
        home();
        for (const QString &part : opener) {
            QVERIFY2(step(part), qPrintable(part + QStringLiteral(" opened nothing")));
        }
        QTRY_COMPARE_WITH_TIMEOUT(openedKind(opens), opens, kReplyWaitMs);
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
        setTheme(true);
        const QStringList dark = unreadable(tag + QStringLiteral("-dark"));
        setTheme(false);
        const QStringList light = unreadable(tag + QStringLiteral("-light"));
        home();
        QVERIFY2(dark.isEmpty(), qPrintable(QStringLiteral("dark:\n") + dark.join('\n')));
        QVERIFY2(light.isEmpty(), qPrintable(QStringLiteral("light:\n") + light.join('\n')));
    }

    // Whether a user can click widget: inside the window and not covered.
    bool clickable(QWidget *widget) {
        if (!shown(widget)) {
            return false;
        }
        const QRect area(widget->mapTo(&m_window, QPoint()), widget->size());
        if (!m_window.rect().contains(area)) {
            return false;
        }
        QWidget *hit = m_window.childAt(area.center());
        return hit != nullptr && (hit == widget || widget->isAncestorOf(hit));
    }

    void sheetsFit_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("449x800") << QSize(449, 800);
    }

    // The bank account sheet and the logout dialog, opened by their openers, show their
    // buttons whole, inside the window, where a click reaches them.
    void sheetsFit() {
        QFETCH(QSize, size);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        m_window.resize(size);
        panel()->reset();
        settle();
        auto *more = qobject_cast<PosMoreScreen *>(clickTile(QStringLiteral("QuickAction:more")));
        QVERIFY(more != nullptr);
        QVERIFY(QTest::qWaitFor([&] { return shown(more); }, 3000));

        auto *signOut = more->findChild<QWidget *>(QStringLiteral("MoreSignOut"));
        QVERIFY(signOut != nullptr);
        more->scrollArea()->ensureWidgetVisible(signOut);
        settle();
        QTest::mouseClick(signOut, Qt::LeftButton);
        auto *cancel = m_window.findChild<MyButton *>(QStringLiteral("MoreLogoutCancel"));
        QVERIFY(QTest::qWaitFor(
            [&] {
                cancel = m_window.findChild<MyButton *>(QStringLiteral("MoreLogoutCancel"));
                return cancel != nullptr && shown(cancel);
            },
            3000));
        settle();
        shot(tag + QStringLiteral("-logout"));
        auto *yes = m_window.findChild<MyButton *>(QStringLiteral("MoreLogoutYes"));
        for (MyButton *button : {cancel, yes}) {
            QVERIFY2(clickable(button), qPrintable(button->objectName()));
            // The label is drawn whole, and the button is whole inside its dialog.
            QVERIFY2(button->label()->width() >= button->label()->sizeHint().width(),
                     qPrintable(button->objectName()));
            QWidget *dialog = m_window.findChild<QWidget *>(QStringLiteral("MoreLogoutDialog"));
            QVERIFY(dialog != nullptr);
            const QRect inDialog(button->mapTo(dialog, QPoint()), button->size());
            QVERIFY2(dialog->rect().contains(inDialog), qPrintable(button->objectName()));
        }
        QTest::mouseClick(cancel, Qt::LeftButton, {}, QRect(cancel->rect()).center());
        QVERIFY(QTest::qWaitFor(
            [this] {
                return m_window.findChild<QWidget *>(QStringLiteral("MoreLogoutDialog")) ==
                           nullptr ||
                       !shown(m_window.findChild<QWidget *>(QStringLiteral("MoreLogoutDialog")));
            },
            3000));

        QWidget *payments = clickMoreEntry(more, 18);
        QVERIFY(payments != nullptr);
        QVERIFY(QTest::qWaitFor([&] { return shown(payments); }, 3000));
        auto *add = payments->findChild<QWidget *>(QStringLiteral("addBankAccount"));
        QVERIFY(QTest::qWaitFor([&] { return shown(add); }, 3000));
        QTest::mouseClick(add, Qt::LeftButton);
        QPushButton *save = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                save = m_window.findChild<QPushButton *>(QStringLiteral("saveBankAccount"));
                return save != nullptr && shown(save);
            },
            3000));
        settle();
        shot(tag + QStringLiteral("-bank-sheet"));
        QVERIFY2(clickable(save), "the bank account sheet's save button is out of reach");
        pressToWindow(Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor(
            [this] {
                return m_window.findChild<QPushButton *>(QStringLiteral("saveBankAccount")) ==
                       nullptr;
            },
            3000));
        QVERIFY(!exitAsked());
        panel()->reset();
        settle();
    }

    // Whether widget is drawn whole: inside each of its ancestors up to the window (a
    // scroll area's viewport included), and a label at the size its text needs.
    bool whole(QWidget *widget) {
        if (!shown(widget)) {
            return false;
        }
        for (QWidget *up = widget->parentWidget(); up != nullptr; up = up->parentWidget()) {
            const QRect inside(widget->mapTo(up, QPoint()), widget->size());
            if (!up->rect().contains(inside)) {
                return false;
            }
            if (up == &m_window) {
                break;
            }
        }
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            return label->wordWrap() ? label->height() >= label->heightForWidth(label->width())
                                     : label->width() >= label->sizeHint().width();
        }
        return true;
    }

    // More sheets and dialogs the walk opens: each opened by its opener, its primary
    // button whole and clickable, the texts named drawn whole.
    void moreSheetsFit_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QStringList>("opener");
        QTest::addColumn<QString>("primary");
        QTest::addColumn<QStringList>("texts");
        struct Row {
            const char *name;
            QStringList opener;
            const char *primary;
            QStringList texts;
        };
        const QList<Row> rows{
            {"settings logout",
             {"click:DashboardSettings", "click:SettingsRow:logout"},
             "LogoutYes",
             {"LogoutCancel"}},
            {"wifi printers",
             {"tile:QuickAction:more", "more:19", "tap:type_wifi", "click:openWifiSheet"},
             "enterIpManually",
             {"emptyTitle", "emptyHint"}},
            {"no label printer",
             {"tile:QuickAction:more", "more:20", "click:newSetting", "click:printLabels"},
             "openPrinterSettings",
             {"labelPrinterMissingMessage", "notNow"}},
        };
        for (const QSize size : {QSize(1280, 720), QSize(449, 800)}) {
            for (const Row &row : rows) {
                QTest::addRow("%dx%d %s", size.width(), size.height(), row.name)
                    << size << row.opener << QString::fromLatin1(row.primary) << row.texts;
            }
        }
    }

    void moreSheetsFit() {
        QFETCH(QSize, size);
        QFETCH(QStringList, opener);
        QFETCH(QString, primary);
        QFETCH(QStringList, texts);
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
        m_window.resize(size);
        home();
        for (const QString &part : opener) {
            QVERIFY2(step(part), qPrintable(part + QStringLiteral(" opened nothing")));
        }
        QWidget *button = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (button = shownNamed(primary)) != nullptr; }, 8000));
        settle();
        shot(tag);
        QVERIFY2(clickable(button), qPrintable(primary + QStringLiteral(" is out of reach")));
        QVERIFY2(whole(button), qPrintable(primary + QStringLiteral(" is cut off")));
        if (auto *my = qobject_cast<MyButton *>(button)) {
            QVERIFY(my->label()->width() >= my->label()->sizeHint().width());
        }
        for (const QString &name : texts) {
            QWidget *text = nullptr;
            QVERIFY2(QTest::qWaitFor([&] { return (text = shownNamed(name)) != nullptr; }, 8000),
                     qPrintable(name));
            QVERIFY2(whole(text), qPrintable(name + QStringLiteral(" is cut off")));
            if (auto *my = qobject_cast<MyButton *>(text)) {
                QVERIFY2(my->label()->width() >= my->label()->sizeHint().width(),
                         qPrintable(name + QStringLiteral(": its label is cut off")));
            }
        }
        QVERIFY(!exitAsked());
        home();
    }

    void dropDownByKeys_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("449x800") << QSize(449, 800);
    }

    // A drop-down open on a form, the focus wherever the click left it: the arrow keys walk
    // its list and Enter chooses; Escape closes the list and leaves the page standing, and
    // the next Escape leaves the page.
    void dropDownByKeys() {
        QFETCH(QSize, size);
        m_window.resize(size);
        home();
        QWidget *before = topScreen();
        QVERIFY(step(QStringLiteral("goto:offer")));
        QWidget *form = topScreen();
        QCOMPARE(kindOf(form), QStringLiteral("BusinessAddoffer"));
        settle();
        OrvDropdownBase *choice = nullptr;
        for (OrvDropdownBase *dropdown : form->findChildren<OrvDropdownBase *>()) {
            choice = choice == nullptr && shown(dropdown) ? dropdown : choice;
        }
        QVERIFY(choice != nullptr);
        const auto openList = [&] {
            QTest::mouseClick(choice, Qt::LeftButton, {}, QRect(choice->rect()).center());
            return QTest::qWaitFor([&] { return !WindowOverlay::openOn(&m_window).isEmpty(); },
                                   3000);
        };
        const auto listClosed = [&] {
            return QTest::qWaitFor([&] { return WindowOverlay::openOn(&m_window).isEmpty(); },
                                   3000);
        };
        const QString was = choice->shownText();
        QVERIFY(openList());
        settle();
        pressToWindow(Qt::Key_Down);
        auto *cursor = m_window.findChild<QWidget *>(QStringLiteral("WindowOverlayKeyCursor"));
        QVERIFY2(shown(cursor), "the arrow key marks no row");
        shot(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral("-dropdown-keys"));
        pressToWindow(Qt::Key_Return);
        QVERIFY(listClosed());
        QVERIFY2(choice->shownText() != was, qPrintable(choice->shownText()));
        QCOMPARE(topScreen(), form);

        QVERIFY(openList());
        pressToWindow(Qt::Key_Escape);
        QVERIFY(listClosed());
        settle();
        QCOMPARE(topScreen(), form);
        QVERIFY(!exitAsked());
        pressToWindow(Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([&] { return topScreen() == before; }, 3000));
        home();
    }

    void openPagesTakeTheKeyboard_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("449x800") << QSize(449, 800);
    }

    // A page opened by a click takes the keyboard at once: the sale editor its item search,
    // so a scanner's first code lands there; the More menu its search, from which Escape
    // still leaves.
    void openPagesTakeTheKeyboard() {
        QFETCH(QSize, size);
        m_window.resize(size);
        home();
        QWidget *dashboard = shell()->rootScreen();
        QVERIFY(step(QStringLiteral("tile:NewInvoiceTile")));
        QWidget *editor = topScreen();
        const auto focusNamed = [](const QString &name) {
            for (QWidget *w = QApplication::focusWidget(); w != nullptr; w = w->parentWidget()) {
                if (w->objectName() == name) {
                    return true;
                }
            }
            return false;
        };
        const auto focusText = [] {
            QWidget *focus = QApplication::focusWidget();
            return QStringLiteral("focus on ") +
                   (focus != nullptr ? kindOf(focus) + QLatin1Char('/') + focus->objectName()
                                     : QStringLiteral("nothing"));
        };
        if (size.width() >= 450) {
            // The item list beside the editor holds the field a USB scanner types into.
            QVERIFY2(QTest::qWaitFor([&] { return focusNamed(QStringLiteral("search")); }, 5000),
                     qPrintable(focusText()));
            auto *search = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            QVERIFY(search != nullptr);
            for (const char c : {'8', '9', '0', '1'}) {
                QTest::keyClick(m_window.windowHandle(), c);
            }
            QCOMPARE(search->text(), QStringLiteral("8901"));
            search->clear();
        } else {
            // The page that holds the editor has the keyboard, so Escape reaches it.
            QWidget *page =
                PanelPageScope::of(editor) != nullptr ? PanelPageScope::of(editor) : editor;
            QVERIFY2(QTest::qWaitFor([&] { return FocusOnOpen::holdsFocus(page); }, 5000),
                     qPrintable(focusText()));
        }
        home();

        QVERIFY(step(QStringLiteral("tile:QuickAction:more")));
        QWidget *more = topScreen();
        QVERIFY(QTest::qWaitFor([&] { return focusNamed(QStringLiteral("MoreSearch")); }, 5000));
        pressToWindow(Qt::Key_Escape);
        QVERIFY(
            QTest::qWaitFor([&] { return topScreen() == dashboard && shown(dashboard); }, 3000));
        QVERIFY(topScreen() != more);
        QVERIFY(!exitAsked());
        home();
    }

    // The wheel over a form's closed choices scrolls the form and changes no choice: the
    // designer, the offer form and the awards form.
    void wheelLeavesClosedChoices_data() {
        QTest::addColumn<QStringList>("opener");
        QTest::newRow("designer") << QStringList{"tile:QuickAction:more", "more:20",
                                                 "click:newSetting"};
        QTest::newRow("offer") << QStringList{"goto:offer"};
        QTest::newRow("awards") << QStringList{"goto:awards"};
    }

    void wheelLeavesClosedChoices() {
        QFETCH(QStringList, opener);
        m_window.resize(1280, 720);
        home();
        for (const QString &part : opener) {
            QVERIFY2(step(part), qPrintable(part + QStringLiteral(" opened nothing")));
        }
        QWidget *form = topScreen();
        QVERIFY(form != nullptr);
        if (auto *designer = qobject_cast<LabelDesignerScreen *>(form)) {
            QVERIFY(QTest::qWaitFor([designer] { return designer->_loaded; }, 5000));
        }
        settle();
        // Nothing holds the keyboard focus, as after a click on the page itself.
        if (QWidget *focus = QApplication::focusWidget()) {
            focus->clearFocus();
        }
        // The stock combo boxes and the kit's drop-downs.
        const auto choices = [form] {
            QStringList texts;
            for (QComboBox *combo : form->findChildren<QComboBox *>()) {
                texts << combo->objectName() + QLatin1Char('=') + combo->currentText();
            }
            for (OrvDropdownBase *dropdown : form->findChildren<OrvDropdownBase *>()) {
                texts << dropdown->objectName() + QLatin1Char('=') + dropdown->shownText();
            }
            return texts;
        };
        QList<QWidget *> closed;
        for (QComboBox *combo : form->findChildren<QComboBox *>()) {
            closed << combo;
        }
        for (OrvDropdownBase *dropdown : form->findChildren<OrvDropdownBase *>()) {
            closed << dropdown;
        }
        const QStringList before = choices();
        int turned = 0;
        for (QWidget *combo : std::as_const(closed)) {
            if (!shown(combo)) {
                continue;
            }
            for (QWidget *up = combo->parentWidget(); up != nullptr; up = up->parentWidget()) {
                if (auto *scroll = qobject_cast<QScrollArea *>(up)) {
                    scroll->ensureWidgetVisible(combo);
                    break;
                }
            }
            settle();
            for (const int delta : {-120, 120, -120}) {
                const QPointF at = QRectF(combo->rect()).center();
                QWheelEvent wheel(at, combo->mapToGlobal(at), QPoint(), QPoint(0, delta),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(combo, &wheel);
            }
            ++turned;
        }
        QVERIFY2(turned > 0, "no closed choice on the form");
        QCOMPARE(choices(), before);
        home();
    }

    // The settings tab's rows rise into place on first open; once they stand, the window
    // holds exactly what a fresh drawing of it shows, no stripe of an earlier frame.
    void settingsRowsPaintClean() {
        m_window.resize(1280, 720);
        home();
        QVERIFY(step(QStringLiteral("click:DashboardSettings")));
        QWidget *tab = topScreen();
        QCOMPARE(kindOf(tab), QStringLiteral("SettingScreen"));
        QVERIFY(QTest::qWaitFor(
            [tab] {
                for (AppStaggerAnimation *row : tab->findChildren<AppStaggerAnimation *>()) {
                    if (!row->shown() || row->animation()->state() != QAbstractAnimation::Stopped) {
                        return false;
                    }
                }
                return true;
            },
            8000));
        QImage held;
        int stray = -1;
        const auto compare = [&] {
            held = m_window.screen()
                       ->grabWindow(m_window.winId())
                       .toImage()
                       .convertToFormat(QImage::Format_RGB32);
            const QImage fresh = m_window.grab().toImage().convertToFormat(QImage::Format_RGB32);
            if (held.isNull() || held.size() != fresh.size()) {
                return false;
            }
            stray = 0;
            for (int y = 0; y < fresh.height(); ++y) {
                for (int x = 0; x < fresh.width(); ++x) {
                    stray += held.pixel(x, y) != fresh.pixel(x, y) ? 1 : 0;
                }
            }
            return stray == 0;
        };
        static_cast<void>(QTest::qWaitFor(compare, 3000));
        if (stray != 0) {
            held.save(QStringLiteral(TANDIRO_WALK_SHOTS) + QStringLiteral("/settings-held.png"));
        }
        QCOMPARE(stray, 0);
        home();
    }

    // The kitchen display in the shell's detail pane lays out as many columns as its own
    // width holds, not the window's.
    void kitchenColumnsFollowItsPane() {
        m_window.resize(1280, 720);
        panel()->reset();
        settle();
        QWidget *opened = clickTile(QStringLiteral("QuickAction:kitchen"));
        auto *kitchen = qobject_cast<KitchenDisplayScreen *>(opened);
        QVERIFY(kitchen != nullptr);
        QVERIFY(QTest::qWaitFor([&] { return shown(kitchen); }, 3000));
        settle();
        QVERIFY(kitchen->width() < m_window.width() - 300);
        QCOMPARE(kitchen->_columnCount(), restro::kitchenColumnCount(kitchen->width(), false));
        QVERIFY(kitchen->_columnCount() < restro::kitchenColumnCount(m_window.width(), false));
        shot(QStringLiteral("kitchen-pane"));
        panel()->reset();
        settle();
    }

    // The wheel over the designer's closed choices scrolls the designer, and its working
    // copy stays as it was.
    void wheelInTheDesigner() {
        m_window.resize(1280, 720);
        panel()->reset();
        settle();
        auto *more = qobject_cast<PosMoreScreen *>(clickTile(QStringLiteral("QuickAction:more")));
        QVERIFY(more != nullptr);
        QVERIFY(QTest::qWaitFor([&] { return shown(more); }, 3000));
        QWidget *labels = clickMoreEntry(more, 20);
        QVERIFY(QTest::qWaitFor([&] { return shown(labels); }, 3000));
        QTest::mouseClick(labels->findChild<QPushButton *>(QStringLiteral("newSetting")),
                          Qt::LeftButton);
        QVERIFY(QTest::qWaitFor(
            [this] {
                return m_navigator->topRoute()->name() == QLatin1String("LabelDesignerScreen");
            },
            3000));
        QWidget *designer = topScreen();
        QVERIFY(QTest::qWaitFor([&] { return shown(designer); }, 3000));
        auto *scroll = designer->findChild<QScrollArea *>(QStringLiteral("designerScroll"));
        QVERIFY(scroll != nullptr);
        auto *screen = qobject_cast<LabelDesignerScreen *>(designer);
        QVERIFY(screen != nullptr);
        QVERIFY(QTest::qWaitFor([screen] { return screen->_loaded; }, 5000));
        settle();
        QStringList before;
        int checked = 0;
        for (QComboBox *combo : designer->findChildren<QComboBox *>()) {
            before << combo->currentText();
        }
        for (QComboBox *combo : designer->findChildren<QComboBox *>()) {
            if (!shown(combo)) {
                continue;
            }
            scroll->ensureWidgetVisible(combo);
            settle();
            for (const int delta : {-120, 120}) {
                const QPointF at = QRectF(combo->rect()).center();
                QWheelEvent wheel(at, combo->mapToGlobal(at), QPoint(), QPoint(0, delta),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(combo, &wheel);
            }
            ++checked;
        }
        QVERIFY(checked > 0);
        QStringList after;
        for (QComboBox *combo : designer->findChildren<QComboBox *>()) {
            after << combo->currentText();
        }
        QCOMPARE(after, before);
        m_navigator->topRoute()->close();
        settle();
        panel()->reset();
        settle();
    }
};

QTEST_MAIN(ShellWalkTest)
#include "test_shell_walk.moc"
