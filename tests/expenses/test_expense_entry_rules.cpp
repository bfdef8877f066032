/*
 * Opens the app in a window with scripted server replies, then reads the same few entries from
 * their cards, from the provider's list, totals and chart, and from the entry sheet. initTestCase
 * signs in, pins the clock, scripts the replies and opens the book once. The first two tests share
 * that window, so each must leave the book showing for the next. The amount table needs no window
 * state: it calls the amount check directly.
 */
#include <QPointer>
#include <QTest>
#include <QUuid>

#include "boot/AppScreens.h"
#include "boot/SettingsProviderSeams.h"
#include "components/TextElement.h"
#include "core/base/AppPaths.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslationProvider.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "dashboard/NewInvoiceDashboard.h"
#include "expenses/ExpenseBookOpener.h"
#include "expenses/rules/ExpenseMoney.h"
#include "expenses/rules/ExpensesProvider.h"
#include "expenses/screens/ExpensesDashboard.h"
#include "expenses/screens/NewEntrySheet.h"
#include "home/HomeRoutes.h"
#include "shared/ExpensesTestSupport.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/ScreenNotices.h"
#include "ui/ScreenRegistry.h"

// One reading of an entry for its card, the period's totals and the chart: the kind (money
// in only when marked "credit") and the day (the shop's local day, here India's), and the
// amount the entry sheet accepts. Today is 15 June 2025: the period is FY 2025-26.
class ExpenseEntryRulesTest : public QObject {
    Q_OBJECT

    QWidget m_window;
    // Null until initTestCase has opened the signed-in window; the tests reach the topmost route
    // through it.
    Navigator *m_navigator = nullptr;
    // Ties the signed-in window to its scripted replies: reset and script are called with the same
    // token.
    QString m_token;
    ExpensesDashboard *m_screen = nullptr;

    // Reads from the app-wide container, so the clock set in initTestCase is still in force when a
    // later test asks for totals.
    ExpensesProvider *book() { return appContainer().read(expensesProvider); }

    // Finds a card by the text of its id label, for example "#ENTRY-401", and skips hidden cards.
    // Null means no such card is showing, which lets callers use it both as a condition to wait
    // for and as a check for absence.
    QWidget *card(qint64 id) {
        for (QWidget *card : m_screen->findChildren<QWidget *>(QStringLiteral("entryCard"))) {
            auto *label = card->findChild<TextElement *>(QStringLiteral("entryId"));
            if (card->isVisible() && label &&
                label->text() == QStringLiteral("#ENTRY-%1").arg(id)) {
                return card;
            }
        }
        return nullptr;
    }
    static QString textOf(QWidget *card, const char *name) {
        auto *text = card ? card->findChild<TextElement *>(QString::fromLatin1(name)) : nullptr;
        return text ? text->text() : QStringLiteral("<none>");
    }

private Q_SLOTS:
    // The order matters. The store is cleared before the token goes in, the language is ready
    // before any text is compared, the clock is pinned before the book opens, and the entries are
    // scripted after the reset and before the book asks for them.
    void initTestCase() {
        PrefStore::init();
        PrefStore::clear();
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
        installNoticePresenter();
        bool english = false;
        TranslationProvider::instance().changeLanguage(
            QStringLiteral("en"), nullptr, Completion<>([&english] { english = true; }));
        // The language change reports back through a callback, so the event loop has to run until
        // it arrives. The expected texts below are English.
        QVERIFY(QTest::qWaitFor([&english] { return english; }, 15000));
        registerAppScreens();
        connectSettingsProvider(appContainer());
        installHomeServices();
        book()->setClock([] { return QDate(2025, 6, 15); });

        // A fresh UUID gives each run its own token, so replies scripted for one run are not keyed
        // to another.
        m_token =
            QStringLiteral("entry-rules-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        PrefUtils::setToken(m_token);
        PrefUtils::setdeviceId(QStringLiteral("entry-rules-device"));
        m_navigator = expensestest::openSignedInWindow(m_window, m_token);
        QVERIFY(m_navigator != nullptr);
        expensestest::reset(m_token);  // the window's own entries give way to these
        QVERIFY(expensestest::script(m_token, "payment/list",
                                     {.fixture = "expenses/entries_days.json", .times = 0}));

        m_screen = expensestest::openBookFromDashboard(m_navigator);
        QVERIFY(m_screen != nullptr);
        // Cards appear some time after the screen does. Waiting for 401 here lets the first test
        // read it at once.
        QVERIFY(QTest::qWaitFor([this] { return card(401) != nullptr; }, 15000));
    }

    // Paid at 20:00 UTC on 31 March is 1 April in the shop: its card, its period and the
    // entry sheet all say 1 April; 17:00 UTC is still 31 March, in the year before.
    void theShopsLocalDay() {
        // India is 5:30 ahead of UTC, so 20:00 UTC on 31 March is 01:30 on 1 April, while 17:00
        // UTC is 22:30 on 31 March.
        QCOMPARE(textOf(card(401), "entryDate"), QStringLiteral("01/04/2025  •  Cash"));
        // A card that is not there might only be late, since cards are made a few at a time. The
        // provider's list below settles that 402 is outside the period.
        QVERIFY(card(402) == nullptr);
        QList<qint64> shown;
        for (const ExpensesIncomeDatum &entry : book()->filteredEntries()) {
            // An entry without an id would show up as 0 and break the comparison instead of being
            // skipped.
            shown << entry.id.value_or(0);
        }
        QCOMPARE(shown, (QList<qint64>{401, 403, 404}));
        const QList<SummaryGraphPoint> graph = book()->localGraph();
        // The financial year starts in April, so April is the first point. Its 500 and May's 40
        // make up the 540 of expense checked in the next test.
        QCOMPARE(graph.first().label, QStringLiteral("Apr"));
        QCOMPARE(graph.first().amount, Decimal::fromWhole(500));

        expensestest::clickShown(card(401), "entryEdit");
        NewEntrySheet *sheet = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                // The route and its content are looked up again on every try, because the sheet
                // may not exist yet when the click returns.
                NavRoute *route = m_navigator->topRoute();
                sheet = route && route->content() ? route->content()->findChild<NewEntrySheet *>()
                                                  : nullptr;
                return sheet != nullptr && sheet->isVisible();
            },
            15000));
        // The same day in three forms: slashes on the card, dashes in the sheet and year first for
        // the server.
        QCOMPARE(sheet->dateText(), QStringLiteral("01-04-2025"));
        QCOMPARE(ExpensesProvider::_apiDate(sheet->selectedDate()), QStringLiteral("2025-04-01"));
        // Closing the route may delete the sheet. QPointer turns null in that case, so the wait
        // below ends whether the sheet is destroyed or just hidden.
        const QPointer<NewEntrySheet> open(sheet);
        m_navigator->topRoute()->close();
        QTRY_VERIFY(open.isNull() || !open->isVisible());
    }

    // A type that is neither "debit" nor "credit" is money out on its card, in the totals
    // and in the chart alike.
    void oneRuleForTheKind() {
        // The book makes its cards a few a turn: wait for the ones this reads.
        QTRY_VERIFY_WITH_TIMEOUT(card(403) != nullptr && card(404) != nullptr, 15000);
        QWidget *other = card(403);
        QCOMPARE(textOf(other, "entryKind"), QStringLiteral("Out"));
        QCOMPARE(textOf(other, "entryAmount"), QStringLiteral("-₹40"));
        // The colour is checked apart from the text, so a card that says "Out" but is painted
        // otherwise still fails.
        QCOMPARE(other->findChild<TextElement *>(QStringLiteral("entryAmount"))
                     ->property("colour")
                     .toString(),
                 QStringLiteral("#EC3B10"));
        QCOMPARE(textOf(card(404), "entryAmount"), QStringLiteral("+₹1000"));
        const LocalSummary sums = book()->localSummary();
        // 500 from April plus the 40 of entry 403. Were its unknown type counted as money in, the
        // sums would be 500 and 1040.
        QCOMPARE(sums.expense, Decimal::fromWhole(540));
        QCOMPARE(sums.income, Decimal::fromWhole(1000));
        const QList<SummaryGraphPoint> graph = book()->localGraph();
        QCOMPARE(graph.at(1).label, QStringLiteral("May"));
        QCOMPARE(graph.at(1).amount, Decimal::fromWhole(40));
    }

    // Only a number above 0 with at most two decimals is an amount to book.
    void entryAmounts_data() {
        // "typed" is the raw text, "sent" the amount text handed back, which is filled even for
        // most refused input, and "error" is empty when the amount is accepted.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("error");
        const QString zero = QStringLiteral("Enter an amount above ₹0");
        QTest::newRow("point") << "."
                               << "" << zero;
        QTest::newRow("zero") << "0"
                              << "0" << zero;
        QTest::newRow("zeros") << "00.00"
                               << "00.00" << zero;
        QTest::newRow("empty") << "  "
                               << "" << zero;
        QTest::newRow("letters") << "12a"
                                 << "12a" << zero;
        QTest::newRow("sign") << "-5"
                              << "-5" << zero;
        // Refused although many number parsers would read it as 1000.
        QTest::newRow("exponent") << "1e3"
                                  << "1e3" << zero;
        // The value is above zero, so the message is about its decimals and not about the amount.
        QTest::newRow("three decimals")
            << "250.505"
            << "250.505" << QStringLiteral("Enter at most two decimals");
        QTest::newRow("whole") << "250"
                               << "250"
                               << "";
        // Accepted text is tidied: a trailing point is dropped, and the next row gains a leading
        // zero.
        QTest::newRow("trailing point") << "12."
                                        << "12"
                                        << "";
        QTest::newRow("leading point") << ".5"
                                       << "0.5"
                                       << "";
        QTest::newRow("a paisa") << "0.01"
                                 << "0.01"
                                 << "";
    }
    void entryAmounts() {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QFETCH(QString, error);
        const EntryAmount checked = entryAmountOf(typed);
        QCOMPARE(checked.error, error);
        QCOMPARE(checked.amount, sent);
    }
};

// The test shows widgets, so it needs the main that creates a QApplication. The moc include after
// it is required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(ExpenseEntryRulesTest)
#include "test_expense_entry_rules.moc"
