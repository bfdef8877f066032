// A day at the counter in the real home shell: signed in against the server named by
// TANDIRO_SERVER_ORIGIN, the day's screens opened from their openers by clicks and left by
// Escape, round after round (TANDIRO_DAY_WALK_LEAVE=back: by the back control a page shows;
// TANDIRO_DAY_WALK_SIZE=449x800: a narrow window). After each round it prints
// "round <n> resident_kb <kb>"; with TANDIRO_DAY_WALK_COUNTS set, also the classes whose
// live objects grew since round 1.
// Ends with 0 when every round walked, else 1 with the reason on standard error.
#include <QApplication>
#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>

#include <cstdio>
#include <unordered_set>

#include "billview/settle/BillInvoiceCard.h"
#include "boot/AppScreens.h"
#include "boot/MyApp.h"
#include "boot/SettingsProviderSeams.h"
#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "core/async/Completion.h"
#include "core/base/AppPaths.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslationProvider.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/realtime/SocketManager.h"
#include "core/theme/AppFonts.h"
#include "dashboard/DashboardLists.h"
#include "dashboard/PosMoreScreen.h"
#include "home/BottomBar.h"
#include "home/HomeRoutes.h"
#include "ui/AppRoutes.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/PlaceholderPage.h"
#include "ui/ScreenNotices.h"
#include "ui/ThinScrollBarStyle.h"

// Qt's object hooks, as debugging tools use them: every QObject made and destroyed.
extern "C" Q_DECL_IMPORT quintptr qtHookData[];

namespace {

// Slots of Qt's hook table. Qt's private header fixes the numbers, and main() writes function
// addresses at these places, so they must match it.
enum HookIndex { AddQObject = 3, RemoveQObject = 4 };

// QObjects can be made and destroyed on any thread, and the hooks run on that same thread, so the
// set of live objects is touched only under this lock.
QMutex liveLock;
// Made on first use, so the set exists however early the first hook call comes.
std::unordered_set<QObject *> &liveObjects() {
    static std::unordered_set<QObject *> live;
    return live;
}
// Called from within QObject's constructor, when the derived class is not built yet and
// metaObject() would still answer QObject. So only the pointer is kept here, and liveByClass()
// reads the class when it counts.
void objectAdded(QObject *object) {
    QMutexLocker lock(&liveLock);
    liveObjects().insert(object);
}
// Only the address is used, since the object is already being torn down.
void objectRemoved(QObject *object) {
    QMutexLocker lock(&liveLock);
    liveObjects().erase(object);
}

// The lock is held for the whole count, so no object can leave the set while the loop stands on
// it. Without the hooks installed the set stays empty.
QHash<QByteArray, int> liveByClass() {
    QMutexLocker lock(&liveLock);
    QHash<QByteArray, int> counts;
    for (QObject *object : liveObjects()) {
        counts[object->metaObject()->className()] += 1;
    }
    return counts;
}

// Takes the number out of a line such as "VmRSS:   123456 kB": the label's six characters are cut,
// the blanks trimmed, and the first word, 123456, is read. Gives -1 when the file cannot be opened
// or has no such line.
long residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

// Takes null, so the result of a lookup can be passed straight in.
bool shown(const QWidget *w) {
    return w != nullptr && w->isVisible() && w->width() > 0;
}

// One screen of the day: the clicks that open it and the class of what opens.
struct Stop {
    // Used only in the messages of a failed visit.
    const char *name;
    // Clicks done in order by step(), each written as a kind, a colon and an argument.
    QStringList opener;
    // Compared with the whole class name from the meta object, so a subclass of it does not match.
    const char *opens;
};

// Walks the stops in one window and one process, so what a round leaves behind shows in the next
// round's figures. prepare(), signIn() and visit() store the reason of a failure through fail();
// step(), opened() and home() only return false, and visit() words the reason for them.
class DayWalk {
public:
    explicit DayWalk(int rounds) : m_rounds(rounds) {}

    bool run() {
        // The order matters: prepare() empties the preference store, into which signIn() then
        // writes the token and the ids.
        if (!prepare() || !signIn()) {
            return false;
        }
        // Each stop starts at the dashboard and visit() returns there. The report needs two
        // clicks: the first opens the list of further entries, and "more:11" picks the one at
        // index 11, counted from zero.
        const QList<Stop> day{
            {"sale editor", {"tile:NewInvoiceTile"}, "NewInvoiceTab"},
            {"bill view", {"card:0"}, "BillInvoiceScreen"},
            {"item list", {"tile:QuickAction:stockin"}, "InvoiceProductList"},
            {"floor", {"tile:QuickAction:tables"}, "RestroTable"},
            {"report", {"tile:QuickAction:more", "more:11"}, "ReportPage"},
            {"expense book", {"tile:QuickAction:expense"}, "ExpensesDashboard"},
            {"settings", {"click:DashboardSettings"}, "SettingScreen"},
        };
        QHash<QByteArray, int> first;
        for (int round = 1; round <= m_rounds; ++round) {
            for (const Stop &stop : day) {
                if (!visit(stop)) {
                    return false;
                }
            }
            // Gives the pages just left time to be deleted before memory and objects are counted.
            settle(400);
            std::printf("round %d resident_kb %ld\n", round, residentKb());
            if (m_counts) {
                report(round, first);
            }
            // Output to a pipe is held back in a buffer; flushing lets a reader see each round as
            // it ends.
            std::fflush(stdout);
        }
        return true;
    }

    QString error;

private:
    int m_rounds;
    bool m_counts = qEnvironmentVariableIsSet("TANDIRO_DAY_WALK_COUNTS");
    QWidget m_window;
    // A child of m_window, which deletes it; null until signIn() has run.
    Navigator *m_navigator = nullptr;

    // Deferred deletions are delivered on both sides of the wait: first the widgets already given
    // up, then those released by what ran meanwhile.
    static void settle(int ms) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(ms);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Returns false so that a caller can store the reason and leave in one statement.
    bool fail(const QString &why) {
        error = why;
        return false;
    }

    // The first round is only the baseline, so objects made once at a first opening do not count
    // as growth. A class with 40 objects then and 43 now prints "+3 (43)"; one not seen in round 1
    // counts from 0.
    void report(int round, QHash<QByteArray, int> &first) {
        const QHash<QByteArray, int> now = liveByClass();
        if (round == 1) {
            first = now;
            return;
        }
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            const int grew = it.value() - first.value(it.key());
            if (grew > 0) {
                std::printf("  %s +%d (%d)\n", it.key().constData(), grew, it.value());
            }
        }
    }

    PanelNavigationProvider *panel() { return appContainer().read(panelNavProvider); }

    // Looks through the whole stack, since other routes may lie above the shell. home() and step()
    // rely on signIn() having waited for it.
    BottomBar *shell() {
        for (NavRoute *route : m_navigator->routes()) {
            if (auto *home = qobject_cast<BottomBar *>(route->content())) {
                return home;
            }
        }
        return nullptr;
    }

    // Goes from the uppermost layer down: a route that holds no panels covers everything, then
    // comes the panel's current page, then its module page, then the shell's root screen. step()
    // and home() compare the returned pointers to tell whether a click or key changed the page.
    QWidget *topScreen() {
        NavRoute *top = m_navigator->topRoute();
        if (top != nullptr && !top->holdsPanels()) {
            return top->content();
        }
        if (const auto page = panel()->current()) {
            return page->screen;
        }
        if (const auto page = panel()->modulePage()) {
            return page->screen;
        }
        return shell() != nullptr ? shell()->rootScreen() : nullptr;
    }

    // The wanted class may be the top screen itself or a shown widget inside it, so a page wrapped
    // in another one is found too.
    bool opened(const QString &wanted) {
        QWidget *top = topScreen();
        if (top == nullptr) {
            return false;
        }
        if (QString::fromLatin1(top->metaObject()->className()) == wanted) {
            return shown(top);
        }
        for (QWidget *inner : top->findChildren<QWidget *>()) {
            if (shown(inner) && QString::fromLatin1(inner->metaObject()->className()) == wanted) {
                return true;
            }
        }
        return false;
    }

    // The top screen is searched first, so a widget of the same name on a covered page does not
    // win; the whole window comes second, for controls outside that screen.
    QWidget *shownNamed(const QString &name) {
        if (QWidget *screen = topScreen()) {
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

    bool prepare() {
        PrefStore::init();
        // Nothing stored by an earlier walk may carry over into this one.
        PrefStore::clear();
        AppPaths::setAssetsDirectory(QStringLiteral(TANDIRO_DAY_WALK_ASSETS));
        AppFonts::loadFaces(QStringLiteral(TANDIRO_DAY_WALK_BIN "/data/assets/fonts"));
        AppFonts::setDefaultFace(QStringLiteral("Manrope"));
        ThinScrollBarStyle::install();
        installNoticePresenter();
        bool english = false;
        TranslationProvider::instance().changeLanguage(
            QStringLiteral("en"), nullptr, Completion<>([&english] { english = true; }));
        // The language reports through its completion, which may come later; the wait keeps the
        // event loop turning for it, 10 seconds at most.
        if (!QTest::qWaitFor([&english] { return english; }, 10000)) {
            return fail(QStringLiteral("English did not load"));
        }
        registerAppScreens();
        connectSettingsProvider(appContainer());
        installHomeServices();
        return true;
    }

    bool signIn() {
        // No login is walked: a token new to each process is put in place directly, and the
        // preferences and the socket must both get the same one.
        const QString token =
            QStringLiteral("daywalk-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        PrefUtils::setToken(token);
        PrefUtils::setdeviceId(token + QStringLiteral("-device"));
        PrefUtils::setUserId(QStringLiteral("7"));
        SocketManager::instance().setAuthToken(token);
        // Replaced by a function that does nothing, so a call to it during the walk leaves the
        // process running.
        BottomBar::exitApplication() = [] {};
        // A shop PC's window unless TANDIRO_DAY_WALK_SIZE names another ("449x800").
        const QStringList size =
            qEnvironmentVariable("TANDIRO_DAY_WALK_SIZE", QStringLiteral("1280x720"))
                .split(QLatin1Char('x'));
        m_window.resize(size.value(0).toInt(), size.value(1).toInt());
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
        if (!QTest::qWaitForWindowExposed(&m_window)) {
            return fail(QStringLiteral("the window was not shown"));
        }
        AppRoutes::gotoBottomBar(m_navigator, false);
        const bool dashboard = QTest::qWaitFor(
            [this] {
                // The shell is checked before its root screen is used, and the root screen before
                // it is searched. The tile is waited for as well because the report's opener
                // starts from it.
                return BottomBar::bootDone() &&
                       BottomBar::lastRoot() == BottomBar::RootScreen::dashboard &&
                       shell() != nullptr && shown(shell()->rootScreen()) &&
                       shell()->rootScreen()->findChild<QWidget *>(
                           QStringLiteral("QuickAction:more")) != nullptr;
            },
            20000);
        return dashboard || fail(QStringLiteral("the dashboard did not come"));
    }

    // The back control a header shows in `in`, if any.
    static QWidget *backIn(QWidget *in) {
        // A back button in the header's leading place comes before the header's own one; buttons
        // outside these places are tried only after all headers.
        for (CustomAppBar *header : in->findChildren<CustomAppBar *>()) {
            if (!shown(header)) {
                continue;
            }
            if (auto *back = qobject_cast<CustomBackButton *>(header->leading());
                back != nullptr && shown(back)) {
                auto *wide = back->findChild<QWidget *>(QStringLiteral("CustomBackButtonWide"));
                // The caller clicks the centre of what is returned, so in the wide layout this is
                // the inner control, not the button around it.
                return back->isWideLayout() ? (shown(wide) ? wide : nullptr) : back;
            }
            if (shown(header->backButton())) {
                return header->backButton();
            }
        }
        for (CustomBackButton *back : in->findChildren<CustomBackButton *>()) {
            auto *wide = back->findChild<QWidget *>(QStringLiteral("CustomBackButtonWide"));
            QWidget *control = back->isWideLayout() ? wide : back;
            if (shown(back) && shown(control)) {
                return control;
            }
        }
        return nullptr;
    }

    // Back to the dashboard the way a user goes: Escape, or with TANDIRO_DAY_WALK_LEAVE=back
    // the back control the page shows, until it is on top.
    bool home() {
        QWidget *dashboard = shell()->rootScreen();
        const bool byBack = qEnvironmentVariable("TANDIRO_DAY_WALK_LEAVE") == QLatin1String("back");
        // A page reached in two clicks can take two turns to leave. The bound of eight ends the
        // loop when a page does not react.
        for (int guard = 0; guard < 8 && topScreen() != dashboard; ++guard) {
            QWidget *before = topScreen();
            QWidget *control = byBack ? backIn(before) : nullptr;
            // The control may sit outside the top screen, so the whole window is searched next. If
            // that finds none either, Escape is pressed even in this mode.
            if (byBack && control == nullptr) {
                control = backIn(&m_window);
            }
            QWidget *focus = QApplication::focusWidget();
            if (control != nullptr) {
                QTest::mouseClick(control, Qt::LeftButton, {}, QRect(control->rect()).center());
            } else {
                // A real key press goes to the focused widget, so the page gets it directly only
                // when nothing has the focus.
                QTest::keyClick(focus != nullptr ? focus : before, Qt::Key_Escape);
            }
            // The result is dropped on purpose: if the page stayed, the next turn simply tries
            // again.
            static_cast<void>(QTest::qWaitFor([&] { return topScreen() != before; }, 5000));
        }
        return QTest::qWaitFor([&] { return topScreen() == dashboard && shown(dashboard); }, 5000);
    }

    // Does one click of an opener and succeeds only if another screen is then on top and shown. An
    // unknown kind fails at once.
    bool step(const QString &how) {
        QWidget *from = topScreen();
        // Everything after the first colon, so "tile:QuickAction:stockin" gives
        // "QuickAction:stockin", the object name of the tile.
        const QString arg = how.section(QLatin1Char(':'), 1);
        QWidget *target = nullptr;
        if (how.startsWith(QLatin1String("tile:"))) {
            QWidget *root = shell()->rootScreen();
            // The tile is looked up anew at each poll, and the last one found stays in target for
            // the click below.
            if (!QTest::qWaitFor([&] { return shown(target = root->findChild<QWidget *>(arg)); },
                                 8000)) {
                return false;
            }
        } else if (how.startsWith(QLatin1String("more:"))) {
            auto *more = qobject_cast<PosMoreScreen *>(from);
            if (more == nullptr) {
                return false;
            }
            // The index follows the order of the entries, and the row is then found by its title.
            // Adding or moving an entry before it changes what "more:11" opens.
            const QString title = more->_buildEntries().at(arg.toInt()).title;
            target = more->findChild<QWidget *>(QStringLiteral("MoreRow:") + title);
            if (target == nullptr) {
                return false;
            }
            more->scrollArea()->ensureWidgetVisible(target);
        } else if (how.startsWith(QLatin1String("card:"))) {
            // A recent bill on the dashboard, tapped off its badges.
            BillCardsView *cards = nullptr;
            const int row = arg.toInt();
            // The cards can arrive after the dashboard does, so both the view and its count are
            // asked again until the row exists.
            if (!QTest::qWaitFor(
                    [&] {
                        cards = qobject_cast<BillCardsView *>(
                            shownNamed(QStringLiteral("BillCardsView")));
                        return cards != nullptr && cards->count() > row;
                    },
                    8000)) {
                return false;
            }
            if (auto *scroll = shell()->rootScreen()->findChild<QScrollArea *>(
                    QStringLiteral("DashboardScroll"))) {
                // Scrolls to the card's centre with a margin of one card height above and below,
                // which brings the whole card into view where there is room. The zeros leave the
                // horizontal position out of it.
                const QRect card = cards->cardRect(row);
                scroll->ensureVisible(0, cards->mapTo(scroll->widget(), card.center()).y(), 0,
                                      card.height());
            }
            const QRect card = cards->cardRect(row);
            QPoint at;
            // Tries points on a grid, 8 apart downwards and 16 across, and takes the first that
            // lies on no badge. For a card at 0,0 these are (8,8), (24,8) and so on, then the row
            // at y = 16. Starting 8 inside also keeps a found point from being (0,0), which
            // isNull() would take for none.
            for (int y = card.top() + 8; at.isNull() && y < card.bottom(); y += 8) {
                for (int x = card.left() + 8; x < card.right(); x += 16) {
                    if (BillInvoiceCard::badgeAt(card, cards->faceAt(row), QPoint(x, y)) ==
                        BillInvoiceCard::Badge::none) {
                        at = QPoint(x, y);
                        break;
                    }
                }
            }
            QTest::mouseClick(cards, Qt::LeftButton, {}, at);
            // Returns here because the click went to a chosen point; the other kinds share the
            // click at their target's centre below.
            return QTest::qWaitFor([&] { return topScreen() != from && shown(topScreen()); }, 8000);
        } else if (how.startsWith(QLatin1String("click:"))) {
            if (!QTest::qWaitFor([&] { return (target = shownNamed(arg)) != nullptr; }, 8000)) {
                return false;
            }
            if (auto *scroll = qobject_cast<QScrollArea *>(
                    target->parentWidget() != nullptr ? target->parentWidget()->parentWidget()
                                                      : nullptr)) {
                scroll->ensureWidgetVisible(target);
            }
        } else {
            return false;
        }
        QTest::mouseClick(target, Qt::LeftButton, {}, QRect(target->rect()).center());
        return QTest::qWaitFor([&] { return topScreen() != from && shown(topScreen()); }, 8000);
    }

    bool visit(const Stop &stop) {
        const QString name = QString::fromLatin1(stop.name);
        // step() only sees that the screen changed; whether it is the right one is checked once,
        // after the last click.
        for (const QString &part : stop.opener) {
            if (!step(part)) {
                return fail(name + QStringLiteral(": ") + part + QStringLiteral(" opened nothing"));
            }
        }
        if (!QTest::qWaitFor([&] { return opened(QString::fromLatin1(stop.opens)); }, 10000)) {
            return fail(name + QStringLiteral(": ") + QString::fromLatin1(stop.opens) +
                        QStringLiteral(" did not open"));
        }
        // A screen at the counter is read a moment before the user goes on.
        QTest::qWait(150);
        return home() || fail(name + QStringLiteral(": the dashboard did not come back"));
    }
};

}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // Has to be set before QApplication is made, which reads it while starting. A platform
        // already named in the environment is kept.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (qEnvironmentVariableIsSet("TANDIRO_DAY_WALK_COUNTS")) {
        // Installed before QApplication, so the objects it makes are counted too, and only on
        // request, since each QObject made or destroyed then takes the lock.
        qtHookData[AddQObject] = reinterpret_cast<quintptr>(&objectAdded);
        qtHookData[RemoveQObject] = reinterpret_cast<quintptr>(&objectRemoved);
    }
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("tandiro.*.debug=false"));
    // Text that is no number reads as 0, and anything below 1 falls back to 10 rounds: "25" walks
    // 25, "abc" and "-3" walk 10.
    const int rounds = argc > 1 ? QByteArray(argv[1]).toInt() : 10;
    // Holds a QWidget, so it can be made only after the application object and must be gone before
    // it; as a later local it is destroyed first.
    DayWalk walk(rounds > 0 ? rounds : 10);
    if (!walk.run()) {
        std::fprintf(stderr, "day walk: %s\n", walk.error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
