/*
 * Drives the Income-Expenses screens in a real window against the test server, by clicks and keys.
 * The tests share one window, navigator, token, book and ExpensesDashboard, so their order counts:
 * opensFromTheDashboard() sets m_screen, and later tests find the entries and the chosen period as
 * earlier ones left them. Sheets open above the screen and are reached through topSheet(), while
 * clickIn() settles the layout before it clicks. Pages opened in the panel stack are moved into
 * the navigator by showOnItsOwn() to be seen. Most effects come a few turns of the event loop
 * later, so the tests wait for a state instead of assuming it.
 */
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextDocumentFragment>
#include <QUuid>
#include <QVBoxLayout>
#include <algorithm>

#include "boot/AppScreens.h"
#include "boot/SettingsProviderSeams.h"
#include "components/TextElement.h"
#include "core/base/AppPaths.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslationProvider.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/theme/LiveTheme.h"
#include "dashboard/NewInvoiceDashboard.h"
#include "expenses/rules/AttachmentItem.h"
#include "expenses/rules/ExpenseMoney.h"
#include "expenses/rules/ExpensesProvider.h"
#include "expenses/screens/AddCategorySheet.h"
#include "expenses/screens/AttachmentViewerSheet.h"
#include "expenses/screens/DateRangeSelector.h"
#include "expenses/screens/EntryAttachmentsSheet.h"
#include "expenses/screens/ExpenseStatsPage.h"
#include "expenses/screens/ExpensesDashboard.h"
#include "expenses/screens/NewEntrySheet.h"
#include "home/HomeRoutes.h"
#include "shared/BusinessTestSupport.h"
#include "shared/CommonTestSupport.h"
#include "shared/ExpensesTestSupport.h"
#include "state/AddBusinesProvider.h"
#include "state/CommonProvider.h"
#include "ui/AdaptiveSheet.h"
#include "ui/AppDatePickerDialog.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/PlaceholderPage.h"
#include "ui/ScreenNotices.h"
#include "ui/ScreenRegistry.h"

using commontest::Outcome;
using nlohmann::ordered_json;

namespace {

// The shown element of that name first: a rebuilt page keeps its hidden old one for a turn.
QString textOf(QWidget *root, const char *name) {
    // An absent element reads as "(none)", so a comparison reports it as a plain mismatch. That
    // differs from an element shown with empty text, as on the card without a date.
    if (root == nullptr) {
        return QStringLiteral("(none)");
    }
    const QList<TextElement *> found = root->findChildren<TextElement *>(QString::fromLatin1(name));
    for (TextElement *element : found) {
        if (element->isVisible()) {
            return element->text();
        }
    }
    // With no visible match the first hidden one still gives its text, so a match does not prove
    // that the element was on screen.
    return found.isEmpty() ? QStringLiteral("(none)") : found.first()->text();
}

// The shown child of that name: a rebuilt sheet keeps its hidden old body for a turn.
template <class T>
T *shownChild(QWidget *root, const char *name) {
    // Stays null when the matches are all hidden, and the last visible one wins when there are
    // several. A null root gives an empty list to loop over.
    T *shown = nullptr;
    for (T *child : root ? root->findChildren<T *>(QString::fromLatin1(name)) : QList<T *>()) {
        shown = child->isVisible() ? child : shown;
    }
    return shown;
}

}  // namespace

// The Income-Expenses screen opened from the dashboard's "expense" action, its cards, the
// delete confirmation, the statistics page, the entry sheet's start and the category sheet,
// against the test server; today is pinned to 15 June 2025 (FY 2025-26).
class ExpensesDashboardTest : public QObject {
    Q_OBJECT

    QWidget m_window;
    // Set once in initTestCase() and used by all tests for pushing pages and for finding the sheet
    // on top.
    Navigator *m_navigator = nullptr;
    QString m_token;
    // Owned by the panel stack; a pointer that outlives it reads as null.
    QPointer<ExpensesDashboard> m_screen;

    // The provider comes from the shared container, as it does for the screens, so a clock set or
    // a load started here shows up in them.
    ExpensesProvider *book() { return appContainer().read(expensesProvider); }
    PanelNavigationProvider *panel() { return appContainer().read(panelNavProvider); }

    QWidget *panelTop() {
        if (const auto page = panel()->current()) {
            return page->screen;
        }
        return nullptr;
    }
    // Gives the content of the top route, be it a sheet or a page. Callers therefore look for the
    // child they expect, and do not take a result as proof of an open sheet.
    QWidget *topSheet() {
        NavRoute *route = m_navigator->topRoute();
        return route ? route->content() : nullptr;
    }

    QList<QWidget *> cards() {
        QList<QWidget *> found;
        if (!m_screen) {
            // m_screen turns null when the panel stack drops the screen; the tests then see no
            // cards and do not follow a dead pointer.
            return found;
        }
        for (QWidget *card : m_screen->findChildren<QWidget *>(QStringLiteral("entryCard"))) {
            // isVisibleTo() asks whether the card is hidden below the screen, not whether it can
            // be seen now. Cards scrolled out of view count; the hidden ones of a rebuild do not.
            if (card->isVisibleTo(m_screen)) {
                found << card;
            }
        }
        // In the order the user sees them, whatever order they were made in.
        std::stable_sort(found.begin(), found.end(), [this](QWidget *a, QWidget *b) {
            return a->mapTo(m_screen, QPoint(0, 0)).y() < b->mapTo(m_screen, QPoint(0, 0)).y();
        });
        return found;
    }

    // The card of that index once the list shows it; null when it never does.
    QWidget *cardAt(int index) {
        (void)QTest::qWaitFor([this, index] { return cards().size() > index; }, 15000);
        // The cards are read again after the wait, as a rebuild may have replaced them. value()
        // gives null past the end, so a timeout reaches the caller's check without an assertion.
        return cards().value(index);
    }

    // What the screen shows now, laid out; nothing here waits on a clock.
    void shot(const QString &name) {
        QDir().mkpath(QStringLiteral(TANDIRO_EXPENSES_SHOTS));
        // Pending layout and paint work is done before the picture is taken. This also lets other
        // events run, which may close or delete a sheet, so tests check their guarded pointer
        // again after a shot.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        m_window.grab().save(QStringLiteral(TANDIRO_EXPENSES_SHOTS) + QLatin1Char('/') + name +
                             QStringLiteral(".png"));
    }

    // The screen shown in a page of its own, as the home shell would show the panel page.
    void showOnItsOwn(QWidget *screen) {
        // The builder ignores the parent it is offered and hands over the existing widget, which
        // then sits in the navigator's page. Whoever owned it before has to get it back before
        // that page goes, as statsFromTheHeader() does.
        m_navigator->pushPage(QStringLiteral("shown"), [screen](QWidget *) { return screen; });
        QVERIFY(QTest::qWaitFor([screen] { return screen->isVisible(); }, 15000));
    }

    static QString lastSnack(const commontest::ScreenRecorder &shown) {
        const QStringList snacks = shown.snacks();
        // Empty before the first message, so the result can be polled right after a click.
        return snacks.isEmpty() ? QString() : snacks.last();
    }

    // A click goes through the window: what a click just rebuilt is laid out first, so
    // that the next click lands on it and not on what lay there before.
    static void clickIn(QWidget *root, const char *name) {
        // Checked here so that callers can pass cardAt() or topSheet() straight in. The button's
        // name becomes the failure message.
        QVERIFY2(root != nullptr, name);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        expensestest::clickShown(root, name);
    }

    // The sheet on top is closed and gone: the next one looked for is not this one.
    template <class T>
    bool sheetGone(const QPointer<T> &sheet) {
        // A closed sheet may stay alive but hidden for a while. It counts as gone when it is
        // deleted, or when it is hidden and the top route no longer holds a sheet of its type.
        return QTest::qWaitFor(
            [this, &sheet] {
                return !sheet ||
                       (!sheet->isVisible() && (!topSheet() || !topSheet()->findChild<T *>()));
            },
            15000);
    }

private Q_SLOTS:
    void initTestCase() {
        PrefStore::init();
        PrefStore::clear();
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
        installNoticePresenter();
        // The language change finishes later through its completion. It is waited for before a
        // screen is built, since the tests compare English texts.
        bool english = false;
        TranslationProvider::instance().changeLanguage(
            QStringLiteral("en"), nullptr, Completion<>([&english] { english = true; }));
        QVERIFY(QTest::qWaitFor([&english] { return english; }, 15000));
        // The screens must be registered before a test asks ScreenRegistry for the dashboard.
        registerAppScreens();
        connectSettingsProvider(appContainer());
        installHomeServices();
        // Pinned before the window opens, so the screen's first period is already the financial
        // year 2025-26.
        book()->setClock([] { return QDate(2025, 6, 15); });
        // A new token for each run keeps its scripts and records apart from those of another run
        // on the same server.
        m_token = QStringLiteral("expenses-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        PrefUtils::setToken(m_token);
        PrefUtils::setdeviceId(QStringLiteral("expenses-device"));
        m_navigator = expensestest::openSignedInWindow(m_window, m_token);
        QVERIFY(m_navigator != nullptr);
    }

    // A sheet a failed test left open would take the next test's clicks.
    void cleanup() {
        // Stats or a summary a failed test scripted and never used would answer the next.
        commontest::resetCountedFor("expenses", m_token);
        // Pops modal routes only, so the page holding the shared screen stays. The bound of four
        // keeps a sheet that will not close from holding up the run for ever.
        for (int guard = 0;
             guard < 4 && m_navigator->topRoute() != nullptr && m_navigator->topRoute()->isModal();
             ++guard) {
            // Guarded because popping may delete the sheet, and either outcome, deleted or hidden,
            // ends the wait.
            const QPointer<QWidget> sheet = topSheet();
            m_navigator->pop();
            static_cast<void>(
                QTest::qWaitFor([&sheet] { return sheet.isNull() || !sheet->isVisible(); }, 15000));
        }
    }

    // The dashboard's "expense" action opens the screen, which loads the year's entries.
    void opensFromTheDashboard() {
        auto *dashboard = qobject_cast<NewInvoiceDashboard *>(
            ScreenRegistry::make(ScreenKey::NewInvoiceDashboard{true}, "test"));
        m_navigator->pushPage(QStringLiteral("dashboard"),
                              [dashboard](QWidget *) { return dashboard; });
        // Being visible is not enough: the dashboard has other pages than its content, and the
        // wait goes on until the content page is the current one.
        QVERIFY(QTest::qWaitFor(
            [dashboard] {
                return dashboard->isVisible() &&
                       dashboard->page() == NewInvoiceDashboard::Page::content;
            },
            8000));
        auto *tile = dashboard->findChild<QWidget *>(QStringLiteral("QuickAction:expense"));
        QVERIFY(tile != nullptr);
        QTest::mouseClick(tile, Qt::LeftButton);
        // The assignment is part of the polled condition. It is tried again until the panel's top
        // page is an ExpensesDashboard, and the pointer kept is the one the later tests use.
        QTRY_VERIFY((m_screen = qobject_cast<ExpensesDashboard *>(panelTop())) != nullptr);
        // The dashboard page leaves the navigator first; the panel's screen then gets a page of
        // its own above whatever was below.
        m_navigator->pop();
        showOnItsOwn(m_screen);
        QVERIFY(QTest::qWaitFor([this] { return cards().size() == 5; }, 15000));
        const ordered_json asked = expensestest::seen(m_token, "payment/list");
        // The first list request shows the period the screen chose by itself: 15 June 2025 lies in
        // the year from April 2025 to March 2026.
        QCOMPARE(commontest::text(asked[0]["query"]["financial_year"]), QStringLiteral("2025-26"));
        QCOMPARE(commontest::text(asked[0]["query"]["bussiness_id"]), QStringLiteral("735"));
        QVERIFY(m_screen->findChild<QWidget *>(QStringLiteral("overview")) != nullptr);
        shot(QStringLiteral("income-expenses"));
    }

    void entryCards_data() {
        // Rows name a card by its place in the list. They rely on the five entries being complete,
        // so this test has to run before the one that deletes the first.
        QTest::addColumn<int>("card");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("meta");
        QTest::addColumn<bool>("clip");
        // The kind line is the account name followed by Out, or by In for income. The account also
        // follows the date, and the amount's sign and colour go with the direction.
        QTest::newRow("expense from Petty Cash") << 0 << "Fuel"
                                                 << "Petty Cash Out"
                                                 << "08/05/2025  •  Petty Cash"
                                                 << "-₹500"
                                                 << "#EC3B10"
                                                 << "Sub Category: Diesel  •  Ref: UTR-77" << true;
        // The amount is printed as it is, 1250.5, without filling up to two decimals. A card with
        // neither sub category nor reference has no meta line at all.
        QTest::newRow("income") << 1 << "Sales"
                                << "Shop UPI In"
                                << "10/05/2025  •  Shop UPI"
                                << "+₹1250.5"
                                << "#16A34A"
                                << "(none)" << false;
        // Without an account the kind is just Out and the date stands alone. Attachments that are
        // blank bring no paper clip.
        QTest::newRow("no account, no category, blank attachments") << 2 << "Uncategorised"
                                                                    << "Out"
                                                                    << "11/05/2025"
                                                                    << "-₹80"
                                                                    << "#EC3B10"
                                                                    << "(none)" << false;
        QTest::newRow("dated by createdAt in local time") << 3 << "Tea"
                                                          << "Cash Out"
                                                          << "13/05/2025  •  Cash"
                                                          << "-₹40"
                                                          << "#EC3B10"
                                                          << "(none)" << false;
        // No amount shows as 0. No date leaves the date element in place with empty text, which
        // textOf() tells apart from an absent element.
        QTest::newRow("income without amount or date") << 4 << "Interest"
                                                       << "In"
                                                       << ""
                                                       << "+₹0"
                                                       << "#16A34A"
                                                       << "(none)" << false;
    }
    void entryCards() {
        QFETCH(int, card);
        QFETCH(QString, title);
        QFETCH(QString, kind);
        QFETCH(QString, date);
        QFETCH(QString, amount);
        QFETCH(QString, colour);
        QFETCH(QString, meta);
        QFETCH(bool, clip);
        QWidget *shown = cardAt(card);
        QVERIFY(shown != nullptr);
        QCOMPARE(textOf(shown, "entryTitle"), title);
        QCOMPARE(textOf(shown, "entryKind"), kind);
        QCOMPARE(textOf(shown, "entryDate"), date);
        QCOMPARE(textOf(shown, "entryAmount"), amount);
        // The colour is read from a property on the widget, so the check does not depend on how
        // the text is rendered.
        QCOMPARE(shown->findChild<QWidget *>("entryAmount")->property("colour").toString(), colour);
        auto *metaLine = shown->findChild<QLabel *>(QStringLiteral("entryMeta"));
        // The meta line is rich text with non-breaking spaces. It is turned into plain text with
        // ordinary spaces, so the rows above can be written as they read.
        QCOMPARE(metaLine ? QTextDocumentFragment::fromHtml(metaLine->text())
                                .toPlainText()
                                .replace(QChar::Nbsp, QLatin1Char(' '))
                          : QStringLiteral("(none)"),
                 meta);
        QCOMPARE(shown->findChild<QWidget *>(QStringLiteral("entryAttachments")) != nullptr, clip);
    }

    // The paper clip opens the saved entry's viewer on its stored addresses.
    void attachmentsOpenTheViewer() {
        clickIn(cardAt(0), "entryAttachments");
        QVERIFY(QTest::qWaitFor(
            [this] { return topSheet() && topSheet()->findChild<EntryAttachmentsSheet *>(); },
            15000));
        const QPointer<EntryAttachmentsSheet> viewer =
            topSheet()->findChild<EntryAttachmentsSheet *>();
        // The first card has two stored attachments and the viewer starts on the first of them.
        QCOMPARE(viewer->findChild<QLabel *>(QStringLiteral("attachmentsTitle"))->text(),
                 QStringLiteral("Attachments (1/2)"));
        shot(QStringLiteral("attachments"));
        QVERIFY(viewer);
        // Closes the route itself, not through a button of the sheet, then waits until the viewer
        // is gone so that the next test finds no sheet on top.
        m_navigator->topRoute()->close();
        QVERIFY(sheetGone(viewer));
    }

    void newEntrySheetStart() {
        clickIn(m_screen, "addEntry");
        QVERIFY(QTest::qWaitFor(
            [this] { return topSheet() && topSheet()->findChild<NewEntrySheet *>(); }, 15000));
        const QPointer<NewEntrySheet> sheet = topSheet()->findChild<NewEntrySheet *>();
        QCOMPARE(textOf(sheet, "entrySheetTitle"), QStringLiteral("New Entry"));
        QCOMPARE(sheet->dateText(), NewEntrySheet::_fmt(book()->today()));
        shot(QStringLiteral("new-entry"));
        QVERIFY(sheet);
        // The category is set directly, without going through a picker. The tab clicks below need
        // one selected, or there would be nothing to see cleared.
        ExpensesCategoryDatum fuel;
        fuel.id = 1;
        fuel.name = QStringLiteral("fuel");
        sheet->setSelectedCategory(fuel);
        clickIn(sheet, "tabExpense");  // the selected tab: nothing cleared
        QVERIFY(sheet->isExpense() && sheet->selectedCategory());
        clickIn(sheet, "tabIncome");
        QVERIFY(!sheet->isExpense());
        // Changing between expense and income drops the category, since categories belong to one
        // of the two kinds.
        QVERIFY(!sheet->selectedCategory() && sheet->categoryText().isEmpty());
        clickIn(sheet, "entrySheetClose");
        QVERIFY(sheetGone(sheet));
        // Day first, with leading zeros: 7 April 2024 becomes 07-04-2024, not 04-07-2024.
        QCOMPARE(NewEntrySheet::_fmt(QDate(2024, 4, 7)), QStringLiteral("07-04-2024"));
    }

    void editSheetLooksUpItsAccount() {
        clickIn(cardAt(0), "entryEdit");  // entry 301, paid from account 12
        QVERIFY(QTest::qWaitFor(
            [this] { return topSheet() && topSheet()->findChild<NewEntrySheet *>(); }, 15000));
        const QPointer<NewEntrySheet> sheet = topSheet()->findChild<NewEntrySheet *>();
        QCOMPARE(textOf(sheet, "entrySheetTitle"), QStringLiteral("Edit Entry"));
        auto *toggle = sheet->findChild<QWidget *>(QStringLiteral("typeToggle"));
        // On a saved entry the type toggle is faded to 0.6, and the click on the Income tab below
        // must change nothing.
        auto *faded = qobject_cast<QGraphicsOpacityEffect *>(toggle->graphicsEffect());
        QVERIFY(faded != nullptr);
        QCOMPARE(faded->opacity(), 0.6);
        clickIn(sheet, "tabIncome");  // a saved entry keeps its type
        QVERIFY(sheet->isExpense());
        // The sheet has to load the payment accounts before it can turn the entry's account 12
        // into a selected method. Until methodResolved() is true, an empty selection means
        // nothing.
        QVERIFY(QTest::qWaitFor([&sheet] { return sheet && sheet->methodResolved(); }, 15000));
        QVERIFY(sheet->selectedMethod().has_value());
        QCOMPARE(sheet->selectedMethod()->id, std::optional<qint64>(12));
        QCOMPARE(sheet->amountText(), QStringLiteral("500"));
        QCOMPARE(sheet->dateText(), QStringLiteral("08-05-2025"));
        // These records are looked up by the business id 735, unlike the expense routes, which are
        // looked up by the token.
        QVERIFY(!commontest::seen(QStringLiteral("735"), QStringLiteral("payment/methods/list"))
                     .empty());
        shot(QStringLiteral("edit-entry"));
        clickIn(sheet, "entrySheetClose");
        QVERIFY(sheetGone(sheet));
    }

    // At 1280x720 the "+" button lies over no card: wherever the list is scrolled, a click
    // on a shown card's delete reaches that delete, and opens its confirmation.
    void everyDeleteTakesItsClickAt720() {
        // Kept to give the shared window its size back at the end, as the later tests use the same
        // window.
        const QSize before = m_window.size();
        m_window.resize(1280, 720);
        // The resize takes effect over some turns of the loop; positions are of use only once the
        // screen's lower edge is within the 720 pixels.
        QTRY_VERIFY(m_screen->mapTo(&m_window, QPoint(0, m_screen->height())).y() <= 720);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        auto *list = m_screen->findChild<QScrollArea *>(QStringLiteral("expensesList"));
        QVERIFY(list != nullptr);
        QScrollBar *bar = list->verticalScrollBar();
        // The resize makes the cards anew, a few a turn.
        QTRY_VERIFY_WITH_TIMEOUT(
            cards().size() == book()->filteredEntries().size() && bar->maximum() > 0, 10000);
        // In window coordinates, like the centres and childAt() below, so all three can be
        // compared directly.
        const QRect viewport(list->viewport()->mapTo(&m_window, QPoint(0, 0)),
                             list->viewport()->size());
        // The first delete to come into view rises at the list's foot, where the button is.
        int firstValue = -1;
        QPoint firstCentre;
        int checked = 0;
        // Steps of 16 pixels, with the last one cut to fit: for a maximum of 100 the values run 0,
        // 16 and so on to 96, then 100. The end of the list is thus checked too, and the loop
        // leaves after it.
        for (int value = 0;; value = std::min(bar->maximum(), value + 16)) {
            bar->setValue(value);
            for (QWidget *card : cards()) {
                QWidget *remove = shownChild<QWidget>(card, "entryDelete");
                QVERIFY(remove != nullptr);
                const QPoint centre = remove->mapTo(&m_window, remove->rect().center());
                // Only a delete whose centre lies within the viewport can be clicked at this
                // scroll position; the others get their turn at another step.
                if (!viewport.contains(centre)) {
                    continue;
                }
                // childAt() returns the widget that would take a click at this point. That may be
                // a child inside the delete button, hence the second half of the check; a widget
                // lying over the card fails it.
                QWidget *hit = m_window.childAt(centre);
                QVERIFY2(hit == remove || remove->isAncestorOf(hit),
                         qPrintable(QStringLiteral("scrolled %1: %2 takes the click")
                                        .arg(value)
                                        .arg(hit ? hit->objectName() : QStringLiteral("nothing"))));
                ++checked;
                // Keeps the first scroll position with a delete in view and, among several at that
                // position, the lowest one on screen.
                if (firstValue < 0 || (firstValue == value && centre.y() > firstCentre.y())) {
                    firstValue = value;
                    firstCentre = centre;
                }
            }
            if (value == bar->maximum()) {
                break;
            }
        }
        // Guards against an empty success: with no delete ever in view the loop would pass without
        // having checked anything.
        QVERIFY(checked > 0);
        bar->setValue(firstValue);
        // The click goes to whatever lies at that point in the window, not to the button by name,
        // so it ends where a user's click would.
        QWidget *hit = m_window.childAt(firstCentre);
        QVERIFY(hit != nullptr);
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&m_window, firstCentre));
        QVERIFY(QTest::qWaitFor(
            [this] { return topSheet() && topSheet()->findChild<QWidget *>("deleteCancel"); },
            15000));
        shot(QStringLiteral("income-expenses-720"));
        clickIn(topSheet(), "deleteCancel");
        QVERIFY(QTest::qWaitFor(
            [this] { return !topSheet() || !topSheet()->findChild<QWidget *>("deleteConfirm"); },
            15000));
        m_window.resize(before);
        QTRY_COMPARE(m_window.size(), before);
    }

    void deleteThroughTheConfirmation() {
        commontest::ScreenRecorder shown;
        // Counts taken before the test acts. Later checks look at the difference, as earlier tests
        // may have sent requests under the same token.
        const int summaries = int(expensestest::seen(m_token, "payment/summary").size());
        const int lists = int(expensestest::seen(m_token, "payment/list").size());
        // Cancel sends nothing.
        const auto confirmationClosed = [this] {
            return QTest::qWaitFor(
                [this] {
                    return !topSheet() || !topSheet()->findChild<QWidget *>("deleteConfirm");
                },
                15000);
        };
        clickIn(cardAt(0), "entryDelete");
        QVERIFY(QTest::qWaitFor(
            [this] { return topSheet() && topSheet()->findChild<QWidget *>("deleteCancel"); },
            15000));
        shot(QStringLiteral("delete-confirm"));
        clickIn(topSheet(), "deleteCancel");
        QVERIFY(confirmationClosed());
        QCOMPARE(int(expensestest::seen(m_token, "payment/delete").size()), 0);
        // An entry without an id can be confirmed, yet nothing is sent.
        clickIn(cardAt(3), "entryDelete");
        QVERIFY(QTest::qWaitFor(
            [this] { return topSheet() && topSheet()->findChild<QWidget *>("deleteConfirm"); },
            15000));
        clickIn(topSheet(), "deleteConfirm");
        QVERIFY(confirmationClosed());
        QCOMPARE(int(expensestest::seen(m_token, "payment/delete").size()), 0);
        QCOMPARE(cards().size(), 5);
        // Delete sends the entry's id and reloads only the summary.
        clickIn(cardAt(0), "entryDelete");
        QVERIFY(QTest::qWaitFor(
            [this] { return topSheet() && topSheet()->findChild<QWidget *>("deleteConfirm"); },
            15000));
        clickIn(topSheet(), "deleteConfirm");
        // The first card goes without a new list request, as the count of list requests at the end
        // shows; the deletion stays in the shared book for the tests that follow.
        QVERIFY(QTest::qWaitFor([this] { return cards().size() == 4; }, 15000));
        const ordered_json deleted = expensestest::seen(m_token, "payment/delete");
        QCOMPARE(int(deleted.size()), 1);
        QCOMPARE(commontest::text(deleted[0]["method"]), QStringLiteral("DELETE"));
        QCOMPARE(commontest::text(deleted[0]["url"]), QStringLiteral("/api/payment/delete/301"));
        QVERIFY(QTest::qWaitFor(
            [&] { return shown.snacks().contains("Entry deleted successfully"); }, 15000));
        // The summary is asked for after the delete has been answered, so its request is polled,
        // while the list count is compared directly.
        QTRY_COMPARE(int(expensestest::seen(m_token, "payment/summary").size()), summaries + 1);
        QCOMPARE(int(expensestest::seen(m_token, "payment/list").size()), lists);
    }

    void overviewBars() {
        ExpenseOverviewBars flat({{"Apr", Decimal()}, {"May", Decimal()}});
        // With all amounts zero there is no largest amount to scale by, and both bars get height
        // 0.
        QCOMPARE(flat.barHeights(), (QList<qreal>{0, 0}));
        ExpenseOverviewBars bars(
            {{"Apr", Decimal::fromWhole(50)}, {"May", Decimal::fromWhole(-200)}});
        // Bars scale to the largest amount regardless of sign: 200 gets the full 130 pixels, and
        // 50 gets 50 / 200 × 130 = 32.5. A negative amount still draws upwards.
        QCOMPARE(bars.barHeights(), (QList<qreal>{32.5, 130}));
        bars.setAvailableWidth(1000);
        // Column widths are held between 36 and 120 pixels. Two columns in 1000 pixels stop at
        // 120, and two in 50 pixels, which would have 25 each, are kept at 36.
        QCOMPARE(bars.columnWidth(), 120);
        bars.setAvailableWidth(50);
        QCOMPARE(bars.columnWidth(), 36);
    }

    void statsFromTheHeader() {
        clickIn(m_screen, "openStats");
        QPointer<ExpenseStatsPage> stats;
        QTRY_VERIFY((stats = qobject_cast<ExpenseStatsPage *>(panelTop())) != nullptr);
        showOnItsOwn(stats);
        // Waits for the legend and not just for the page, since the page is there before its
        // statistics have arrived.
        QVERIFY(QTest::qWaitFor(
            [&stats] { return stats && stats->findChildren<QWidget *>("legendItem").size() == 11; },
            15000));
        const ordered_json first = expensestest::seen(m_token, "payment/stats").back()["query"];
        QCOMPARE(commontest::text(first["transaction_type"]), QStringLiteral("debit"));
        QVERIFY(!first.contains("from_date") && !first.contains("to_date"));
        const QList<QFrame *> dots = stats->findChildren<QFrame *>("legendDot");
        // The eleventh segment starts the palette again from its first colour.
        QCOMPARE(dots[10]->property("colour").toString(), ExpenseStatsPage::palette()[0]);
        const QList<QWidget *> top = stats->findChildren<QWidget *>("topCategory");
        QCOMPARE(textOf(top[0], "topName"), QStringLiteral("Fuel"));
        QCOMPARE(textOf(top[0], "topAmount"), QStringLiteral("₹5,000"));
        QCOMPARE(textOf(top[4], "topShare"), QStringLiteral("6%"));
        // A category without a name is listed as Uncategorised, in the last place here.
        QCOMPARE(textOf(top[10], "topName"), QStringLiteral("Uncategorised"));
        // A tap on the ring at twelve o'clock selects the first segment.
        auto *donut = stats->findChild<DonutPainter *>();
        // The square lies 6 pixels inside the painter, room for the wider selected stroke.
        QTest::mouseClick(donut, Qt::LeftButton, {}, QPoint(118, 22));
        // Less the 6 pixel margin, the click at (118, 22) falls on (112, 16) in the square. The
        // ring's centre is (110, 110), so this is just to the right of the top, where the first
        // segment begins.
        QVERIFY(QTest::qWaitFor(
            [&stats] { return stats && stats->findChild<QWidget *>("donutTooltip") != nullptr; },
            15000));
        QWidget *tip = stats->findChild<QWidget *>("donutTooltip");
        QCOMPARE(textOf(tip, "tooltipLabel"), QStringLiteral("Fuel"));
        QCOMPARE(textOf(tip, "tooltipValue"), QStringLiteral("₹5,000"));
        QCOMPARE(tip->pos(), QPoint(86, 30));
        shot(QStringLiteral("stats"));
        QVERIFY(stats);
        // Income asks for credits.
        clickIn(stats, "statsIncome");
        QVERIFY(QTest::qWaitFor(
            [this] {
                return commontest::text(expensestest::seen(m_token, "payment/stats")
                                            .back()["query"]["transaction_type"]) == "credit";
            },
            15000));
        QVERIFY(!stats->isExpense());
        // All amounts 0: no chart.
        QVERIFY(expensestest::script(m_token, "payment/stats",
                                     {.fixture = "expenses/stats_zero.json"}));
        clickIn(stats, "statsExpense");
        // An empty chart alone would not do, as it could also be seen while loading. The wait ends
        // when the notice is shown and the load is over.
        QVERIFY(QTest::qWaitFor(
            [&stats] {
                return stats && stats->findChild<QWidget *>("noStats") != nullptr &&
                       !appContainer().read(expensesProvider)->isStatsLoading();
            },
            15000));
        QVERIFY(stats->findChild<DonutPainter *>() == nullptr);
        // Handed back to the panel stack, which owns it.
        stats->hide();
        // Without this the page would still be a child of the navigator's page, and popping that
        // page could delete a widget the panel stack still owns.
        stats->setParent(nullptr);
        m_navigator->pop();
    }

    void donutHits_data() {
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("index");  // -1 none
        // Points are in the square's own coordinates, with the centre at (110, 110). A tap in the
        // hole or outside the ring counts as a change to no selection.
        QTest::newRow("hole") << QList<int>{1, 1} << QPointF(110, 110) << true << -1;
        QTest::newRow("outside") << QList<int>{1, 1} << QPointF(110, 229) << true << -1;
        // The outer edge is 114 pixels from the centre and still belongs to the ring; half a pixel
        // further is outside.
        QTest::newRow("outer boundary") << QList<int>{1, 1} << QPointF(110 + 114, 110) << true << 0;
        QTest::newRow("past the boundary")
            << QList<int>{1, 1} << QPointF(110 + 114.5, 110) << true << -1;
        // Segments run clockwise from the top. With two equal values the right half is index 0 and
        // the left half, hit here, is index 1.
        QTest::newRow("second half") << QList<int>{1, 1} << QPointF(110 - 95, 110) << true << 1;
        QTest::newRow("single segment") << QList<int>{7} << QPointF(110, 205) << true << 0;
        // With a total of zero there are no segments to hit. The tap reports no change, which
        // differs from the hole, where the selection is cleared.
        QTest::newRow("nothing to share") << QList<int>{0, 0} << QPointF(110, 15) << false << -1;
    }
    void donutHits() {
        QFETCH(QList<int>, values);
        QFETCH(QPointF, at);
        QFETCH(bool, changed);
        QFETCH(int, index);
        QList<ExpenseSeg> segments;
        for (const int value : values) {
            segments.append(
                {QStringLiteral("s"), Decimal::fromWhole(value), QStringLiteral("#000000")});
        }
        const DonutPainter::Hit hit = DonutPainter::_onDonutTap(segments, at);
        QCOMPARE(hit.changed, changed);
        QCOMPARE(hit.index.value_or(-1), index);
    }

    void tooltipAndMoney() {
        // The tooltip is kept inside the chart's square: a tap near the far corner stops at (156,
        // 180), and one beyond the top left stops at (0, 0).
        QCOMPARE(ExpenseStatsPage::tooltipAt(QPointF(219, 219)), QPoint(156, 180));
        QCOMPARE(ExpenseStatsPage::tooltipAt(QPointF(5, -20)), QPoint(0, 0));
        // Rounded to whole rupees, with a half going up: 1234.5 becomes 1,235. Grouping is the
        // Indian one, the last three digits and then pairs, so 1234567 reads 12,34,567.
        QCOMPARE(expenseInr(*Decimal::parse(std::string_view("1234.5"))), QStringLiteral("₹1,235"));
        QCOMPARE(expenseInr(Decimal::fromWhole(999)), QStringLiteral("₹999"));
        QCOMPARE(expenseInr(Decimal::fromWhole(123456)), QStringLiteral("₹1,23,456"));
        QCOMPARE(expenseInr(Decimal::fromWhole(1234567)), QStringLiteral("₹12,34,567"));
        QCOMPARE(ExpenseStatsPage::fmtDate(QDate(2025, 4, 7)), QStringLiteral("07-04-2025"));
    }

    void categorySheet() {
        Outcome<bool> loaded;
        // The sheet compares a new name with the categories the book already holds, so they have
        // to be loaded first.
        book()->getExpensesCategoryList(nullptr, loaded.completion());
        QVERIFY(loaded.wait());
        commontest::ScreenRecorder shown;
        for (const char *type : {"2", "1"}) {
            Util::AdaptiveSheetOptions options;
            options.showCloseButton = false;
            // The outer optional tells whether the sheet has closed, and the QVariant inside it
            // whether a category came back. It is shared because the completion runs later and
            // holds its own reference.
            auto result = std::make_shared<std::optional<QVariant>>();
            Util::showAdaptiveSheet(
                m_screen, [type](QWidget *parent) { return new AddCategorySheet(type, parent); },
                Completion<QVariant>([result](const QVariant &v) { *result = v; }), options);
            QVERIFY(QTest::qWaitFor(
                [this] { return topSheet() && topSheet()->findChild<AddCategorySheet *>(); },
                15000));
            const QPointer<AddCategorySheet> sheet = topSheet()->findChild<AddCategorySheet *>();
            clickIn(sheet, "categorySubmit");
            // The first submit is made with the field still empty. It must be refused and leave
            // the sheet open for the name typed next.
            QTRY_COMPARE(lastSnack(shown), QStringLiteral("Please enter category name"));
            QVERIFY(sheet);
            QTest::keyClicks(sheet->nameField(), QStringLiteral(" fuel "));
            clickIn(sheet, "categorySubmit");
            // The name exists for type 2, so there it is refused despite the spaces around it. The
            // same name under type 1 is free and gets saved.
            if (QByteArray(type) == "2") {
                QTRY_COMPARE(lastSnack(shown), QStringLiteral("This category already exists"));
                shot(QStringLiteral("add-category"));
                clickIn(sheet, "categoryClose");
                QVERIFY(QTest::qWaitFor([result] { return result->has_value(); }, 15000));
                // Closing without saving still completes, with an invalid QVariant, so the opener
                // hears back either way.
                QVERIFY(!result->value().isValid());
                QVERIFY(sheetGone(sheet));
            } else {
                QVERIFY(QTest::qWaitFor([result] { return result->has_value(); }, 15000));
                QVERIFY(result->value().isValid());
                const ordered_json saved = expensestest::seen(m_token, "payment/category/upsert");
                // The typed " fuel " is sent trimmed and with a capital letter, as Fuel.
                QCOMPARE(
                    commontest::text(saved.back()["raw"]),
                    QStringLiteral(
                        R"({"type":"2","reference_id":"735","name":"Fuel","transaction_type":"1"})"));
            }
        }
    }

    void attachmentValues() {
        QCOMPARE(AttachmentItem::fromFile(QStringLiteral("/home/me/bill.pdf")).name(),
                 QStringLiteral("bill.pdf"));
        QCOMPARE(AttachmentItem::fromUrl(QStringLiteral("http://127.0.0.1:9/uploads/x.png")).name(),
                 QStringLiteral("x.png"));
        const QString base = QStringLiteral("http://127.0.0.1:4000/");
        const QStringList urls =
            AttachmentItem::urlsFrom({"receipts/a.jpg", "http://127.0.0.1:4000/uploads/b.png",
                                      "https://elsewhere.example/c.png", "  "},
                                     base);
        // A relative path is joined to the base address, full addresses stay as they are, and a
        // blank item is dropped, so four inputs give three results.
        QCOMPARE(urls, (QStringList{"http://127.0.0.1:4000/receipts/a.jpg",
                                    "http://127.0.0.1:4000/uploads/b.png",
                                    "https://elsewhere.example/c.png"}));
        // Scheme, host and port must all match the base. The two addresses on port 4000 may be
        // fetched; another host, port 5000, or https in place of http may not.
        QCOMPARE(AttachmentItem::mayFetch(urls[0], base), true);
        QCOMPARE(AttachmentItem::mayFetch(urls[1], base), true);
        QCOMPARE(AttachmentItem::mayFetch(urls[2], base), false);
        QCOMPARE(AttachmentItem::mayFetch(QStringLiteral("http://127.0.0.1:5000/x.png"), base),
                 false);
        QCOMPARE(AttachmentItem::mayFetch(QStringLiteral("https://127.0.0.1:4000/x.png"), base),
                 false);
        // Opened past the end, the viewer starts on the last item; another host shows no preview.
        AttachmentViewerSheet viewer(
            {AttachmentItem::fromUrl(urls[0]), AttachmentItem::fromUrl(urls[1]),
             AttachmentItem::fromUrl(urls[2])},
            5);
        QCOMPARE(viewer.index(), 2);
        QCOMPARE(viewer.findChild<QLabel *>(QStringLiteral("attachmentsTitle"))->text(),
                 QStringLiteral("Attachments (3/3)"));
    }

    // The period changed through "Change": week 2 of May 2025, then all dates.
    void changeThePeriod() {
        commontest::ScreenRecorder shown;
        // Returns null on a timeout, so that the caller can fail the test itself with a check on
        // the result.
        const auto openSheet = [this]() -> QPointer<DateRangeBottomSheet> {
            clickIn(m_screen, "changePeriod");
            if (!QTest::qWaitFor(
                    [this] {
                        return topSheet() && topSheet()->findChild<DateRangeBottomSheet *>();
                    },
                    15000)) {
                return nullptr;
            }
            return topSheet()->findChild<DateRangeBottomSheet *>();
        };
        QPointer<DateRangeBottomSheet> sheet = openSheet();
        QVERIFY(sheet != nullptr);
        clickIn(sheet, "tab:Week");
        QTRY_VERIFY(shownChild<QComboBox>(sheet, "weekMonth") != nullptr);
        // The week tab starts from the pinned today, 15 June 2025: year 2025-26 and month June.
        QCOMPARE(shownChild<QComboBox>(sheet, "weekYear")->currentText(),
                 QStringLiteral("FY 2025-26"));
        const QPointer<QComboBox> month = shownChild<QComboBox>(sheet, "weekMonth");
        QCOMPARE(month->currentText(), QStringLiteral("June"));
        month->setFocus();
        // One step up in the list of months is the month before, from June to May.
        QTest::keyClick(month, Qt::Key_Up);
        // The month rebuilds the sheet a turn later: its weeks are the new body's.
        QTRY_VERIFY(!month || !month->isVisible());
        // Looks the combo box up afresh on each call, because the rebuild replaced the one held
        // above. Between the two bodies none may be visible, and the text is then empty.
        const auto shownMonth = [&sheet] {
            const QComboBox *combo = shownChild<QComboBox>(sheet, "weekMonth");
            return combo ? combo->currentText() : QString();
        };
        QTRY_COMPARE(shownMonth(), QStringLiteral("May"));
        clickIn(sheet, "week:2");
        QTRY_COMPARE(textOf(sheet, "pendingLabel"), QStringLiteral("Week 2 (May)"));
        shot(QStringLiteral("date-range-week"));
        // Taken just before Apply, so the wait below ends on the summary request that Apply causes
        // and not on an older one.
        const int summaries = int(expensestest::seen(m_token, "payment/summary").size());
        clickIn(sheet, "applyFilter");
        QVERIFY(QTest::qWaitFor(
            [this, summaries] {
                return int(expensestest::seen(m_token, "payment/summary").size()) > summaries;
            },
            15000));
        QTRY_COMPARE(textOf(m_screen, "periodText"),
                     QStringLiteral("Week 2 (May) (08 May 2025 – 14 May 2025)"));
        const ordered_json query = expensestest::seen(m_token, "payment/summary").back()["query"];
        QCOMPARE(commontest::text(query["from_date"]), QStringLiteral("2025-05-08"));
        QCOMPARE(commontest::text(query["to_date"]), QStringLiteral("2025-05-14"));
        QCOMPARE(commontest::text(query["view"]), QStringLiteral("week"));
        QCOMPARE(commontest::text(query["date"]), QStringLiteral("2025-05-08"));
        QCOMPARE(commontest::text(query["financial_year"]), QStringLiteral("2025-26"));
        // The list is asked for by financial year even when the period is a week; the week's dates
        // go with the summary request.
        QCOMPARE(commontest::text(
                     expensestest::seen(m_token, "payment/list").back()["query"]["financial_year"]),
                 QStringLiteral("2025-26"));
        QTRY_VERIFY(m_screen->findChild<ExpenseOverviewBars *>() != nullptr);
        // One bar for each day from 8 to 14 May.
        QTRY_COMPARE(int(m_screen->findChild<ExpenseOverviewBars *>()->barHeights().size()), 7);
        // The grid is the server's: the two UPI accounts make one expandable tile.
        QTRY_VERIFY(m_screen->findChild<QWidget *>(QStringLiteral("paymentModeGrid")) != nullptr);
        QStringList expandable;
        for (QWidget *tile :
             m_screen->findChildren<QWidget *>(QStringLiteral("expandablePayTile"))) {
            expandable << tile->property("group").toString();
        }
        QCOMPARE(expandable, QStringList{"UPI"});
        // The whole header opens the tile, and it stays open when the screen rebuilds.
        const auto subsShown = [this] {
            for (QWidget *subs : m_screen->findChildren<QWidget *>(QStringLiteral("paySubs"))) {
                if (subs->isVisibleTo(m_screen)) {
                    return true;
                }
            }
            return false;
        };
        QVERIFY(!subsShown());
        // The same click target opens the tile here and closes it further down. The summary reload
        // in between makes the screen rebuild, and the open state must outlive the widgets it was
        // shown by.
        clickIn(m_screen, "expandPayTile");
        QVERIFY(subsShown());
        shot(QStringLiteral("payment-grid-open"));
        Outcome<bool> again;
        book()->getExpensesSummary(m_screen, again.completion());
        QVERIFY(again.wait());
        // The rebuild it asked for runs on the next turn of the loop.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(subsShown());
        clickIn(m_screen, "expandPayTile");
        QVERIFY(!subsShown());
        QCOMPARE(textOf(m_screen, "totalIncome"), QStringLiteral("₹ 15,000.50"));
        QCOMPARE(textOf(m_screen, "netBalance"), QStringLiteral("₹ 10,750.50"));
        shot(QStringLiteral("period-week"));

        // Apply with a To date before the From date refuses, and the sheet stays open.
        sheet = openSheet();
        QVERIFY(sheet != nullptr);
        clickIn(sheet, "tab:Presets / Custom");
        // From 13 June, To 10 June, each picked in the date picker by its keys.
        const auto pickDay = [this](const char *field, int back) {
            QWidget *button = nullptr;
            QVERIFY(QTest::qWaitFor(
                [&] {
                    DateRangeBottomSheet *on =
                        topSheet() ? topSheet()->findChild<DateRangeBottomSheet *>() : nullptr;
                    for (QWidget *w : on ? on->findChildren<QWidget *>(QString::fromLatin1(field))
                                         : QList<QWidget *>()) {
                        button = w->isVisible() ? w : button;
                    }
                    return button != nullptr;
                },
                15000));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QTest::mouseClick(button, Qt::LeftButton);
            AppDatePickerDialog *picker = nullptr;
            QVERIFY(QTest::qWaitFor(
                [&] {
                    // Looks for the visible dialog, as one closed earlier may still exist hidden
                    // as a child of the window.
                    for (auto *open : m_window.findChildren<AppDatePickerDialog *>()) {
                        picker = open->isVisible() ? open : picker;
                    }
                    return picker != nullptr;
                },
                15000));
            // The arrow keys have to go to the calendar's inner view, which moves the selected
            // day; hence the focus set on it first.
            auto *days = picker->calendar()->findChild<QAbstractItemView *>();
            QVERIFY(days != nullptr);
            days->setFocus();
            for (int i = 0; i < back; ++i) {
                QTest::keyClick(days, Qt::Key_Left);
            }
            // Guarded because the dialog may be deleted once accepted; deleted or hidden, either
            // ends the wait.
            const QPointer<AppDatePickerDialog> open(picker);
            QTest::mouseClick(picker->buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
            QTRY_VERIFY(!open || !open->isVisible());
        };
        // Each picked day reaches the sheet on a later turn.
        pickDay("customFrom", 2);
        QVERIFY(sheet);
        QTRY_COMPARE(sheet->model().customFrom(), std::optional<QDate>(QDate(2025, 6, 13)));
        pickDay("customTo", 5);
        QVERIFY(sheet);
        QTRY_COMPARE(sheet->model().customTo(), std::optional<QDate>(QDate(2025, 6, 10)));
        // The sheet must be the same one as before the two pickers opened, or the dates picked
        // would belong to a sheet that is no longer shown.
        QCOMPARE(topSheet()->findChild<DateRangeBottomSheet *>(), sheet.data());
        clickIn(sheet, "applyFilter");
        QTRY_COMPARE(lastSnack(shown),
                     QStringLiteral("\"To Date\" cannot be before \"From Date\""));
        QVERIFY(topSheet()->findChild<DateRangeBottomSheet *>() != nullptr);
        // Dismissed, nothing changes and nothing reloads.
        const int lists = int(expensestest::seen(m_token, "payment/list").size());
        clickIn(sheet, "rangeClose");
        QVERIFY(sheetGone(sheet));
        // Nothing can be waited for here: a reload would follow within a few turns (a
        // bounded look).
        QTest::qWait(200);
        QCOMPARE(int(expensestest::seen(m_token, "payment/list").size()), lists);
        QCOMPARE(textOf(m_screen, "periodText"),
                 QStringLiteral("Week 2 (May) (08 May 2025 – 14 May 2025)"));

        // All dates asks for every financial year on offer.
        sheet = openSheet();
        QVERIFY(sheet != nullptr);
        clickIn(sheet, "showAllDates");
        QTRY_COMPARE(textOf(m_screen, "periodText"), QStringLiteral("All Dates"));
        QVERIFY(QTest::qWaitFor([&] { return !book()->isListLoading(); }, 15000));
        const QStringList offered = book()->financialYearOptions();
        QStringList asked;
        const ordered_json requests = expensestest::seen(m_token, "payment/list");
        // Starts at the count taken earlier, so only requests sent since then are read. They must
        // match the years on offer in order, with one page for each.
        for (std::size_t i = std::size_t(lists); i < requests.size(); ++i) {
            asked << commontest::text(requests[i]["query"]["financial_year"]);
        }
        QCOMPARE(asked, offered);

        // A one-day period names its day once; the longer ones read from – to.
        sheet = openSheet();
        QVERIFY(sheet != nullptr);
        clickIn(sheet, "tab:Presets / Custom");
        clickIn(sheet, "preset:today");
        clickIn(sheet, "applyFilter");
        QTRY_COMPARE(textOf(m_screen, "periodText"), QStringLiteral("Today (15 Jun 2025)"));
        // All dates has no from or to, so the label stands alone without a bracket.
        QCOMPARE(m_screen->_periodText(DateRangeSheetModel::allDates()),
                 QStringLiteral("All Dates"));
        // The load for today must be over before the next part scripts a summary and asks for it.
        QVERIFY(QTest::qWaitFor([&] { return !book()->isListLoading(); }, 15000));

        // A server summary of zeros still wins over the entries' own figures.
        QVERIFY(expensestest::script(m_token, "payment/summary",
                                     {.fixture = "expenses/summary_zero.json"}));
        Outcome<bool> zero;
        book()->getExpensesSummary(m_screen, zero.completion());
        QVERIFY(zero.wait());
        QTRY_COMPARE(textOf(m_screen, "totalExpenses"), QStringLiteral("₹ 0.00"));
        // Shows that the book's own entries give an amount other than zero, so the 0.00 on screen
        // can come only from the server's summary.
        QVERIFY(!book()->localSummary().expense.isZero());
    }

    // A long book makes its cards as the list nears them: the first screens at once, and
    // every entry's card once the list has been scrolled to its end.
    void longBookDrawsAsItScrolls() {
        // Ids run from 9000 to 9149. The date is the pinned today, which keeps all 150 rows inside
        // the Today period the previous test left selected.
        ordered_json rows = ordered_json::array();
        for (int i = 0; i < 150; ++i) {
            rows.push_back({{"id", 9000 + i},
                            {"total_amount", "10"},
                            {"payment_date", "2025-06-15"},
                            {"transaction_type", "debit"},
                            {"category_name", "Tea"}});
        }
        expensestest::Script longBook;
        longBook.body = ordered_json{{"status", true}, {"totalPages", 1}, {"data", rows}};
        longBook.times = 0;
        // The window's own book stands first in the queue until reset.
        expensestest::reset(m_token);
        QVERIFY(expensestest::script(m_token, "payment/list", longBook));
        Outcome<bool> loaded;
        book()->getExpensesIncomeList(m_screen, loaded.completion());
        QVERIFY(loaded.wait());
        QCOMPARE(book()->filteredEntries().size(), 150);
        // A first batch of at least 40 cards appears without scrolling, and fewer than 150 shows
        // that the rest are held back.
        QTRY_VERIFY_WITH_TIMEOUT(cards().size() >= 40, 15000);
        QVERIFY(cards().size() < 150);
        QScrollBar *bar = m_screen->scrollArea()->verticalScrollBar();
        // The comma makes each retry scroll to the end again before counting. The end moves down
        // as cards are added, so a single scroll would not reach the last one.
        QTRY_VERIFY_WITH_TIMEOUT((bar->setValue(bar->maximum()), cards().size() == 150), 30000);
        // The last card is 9000 + 149, so drawing in batches kept the order of the entries.
        QCOMPARE(cards().last()->property("entryId").toLongLong(), 9149);
    }

    // The list paints its own ground beside and between the cards, in either theme; a card
    // paints it under its own rounded corners, since the list's ground leaves cards out.
    void theListsGroundFollowsTheTheme() {
        QVERIFY(cardAt(1) != nullptr);
        const QString accent = appPrimaryColor;
        // Dark comes first and light second, so the run ends with the light theme applied.
        for (const bool dark : {true, false}) {
            LiveTheme::apply(dark, dark ? QStringLiteral("#000000") : accent);
            const QColor ground(dark ? "#0B141B" : "#FFFFFF");
            QWidget *viewport = m_screen->scrollArea()->viewport();
            // Translates a point of the card into the picture of the viewport. Points may lie
            // outside the card: x = -8 is in the gap to its left.
            const auto groundAt = [&](const QImage &shown, QWidget *card, QPoint at) {
                return shown.pixelColor(card->mapTo(viewport, at)).rgb() == ground.rgb();
            };
            // Cards are made anew in the theme; the gap left of the second one is ground,
            // and so are the outermost pixels of its corners.
            QTRY_VERIFY(
                (m_screen->scrollArea()->verticalScrollBar()->setValue(0), cards().size() > 1) &&
                [&] {
                    // One picture serves all five points of a try. It is taken anew on each retry,
                    // along with the card, because applying a theme replaces the cards.
                    const QImage shown = viewport->grab().toImage();
                    QWidget *card = cards().at(1);
                    const int right = card->width() - 1;
                    const int bottom = card->height() - 1;
                    return groundAt(shown, card, QPoint(-8, 8)) &&
                           groundAt(shown, card, QPoint(0, 0)) &&
                           groundAt(shown, card, QPoint(right, 0)) &&
                           groundAt(shown, card, QPoint(0, bottom)) &&
                           groundAt(shown, card, QPoint(right, bottom));
                }());
        }
    }
};

// Needs a full QApplication, as the tests show widgets, send clicks and take pictures of the
// window.
QTEST_MAIN(ExpensesDashboardTest)
#include "test_expenses_dashboard.moc"
