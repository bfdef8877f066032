#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <cmath>

#include "components/ChoiceList.h"
#include "components/FieldEditor.h"
#include "components/TextEditingController.h"
#include "dashboard/DashboardLists.h"
#include "dashboard/NewInvoiceDashboard.h"
#include "dues/screens/PayRecovery.h"
#include "dues/screens/RecoveryDashboard.h"
#include "road/support/RoadSupport.h"
#include "ui/AllDropdownTrigger.h"

using namespace road;

// A due collected by clicks, from the dashboard's due list through the party's ledger, while
// the Wi-Fi loses, delays or cuts the reply of the payment (or the server refuses it before
// taking it): one Save, then the Save a user would press again, leave one payment at the
// server, the bill owes exactly that much less and the ledger shows what the server holds.
class RoadLostDues : public QObject {
    Q_OBJECT

    RoadApp m_app;
    int m_case = 0;
    int m_step = 0;  // where the way to Save stopped

    static constexpr double kCollected = 10;

    static double billDueAtServer(qint64 id) {
        return serverGet(QStringLiteral("bills/getbill/%1").arg(id))
            .value(QStringLiteral("data"))
            .toObject()
            .value(QStringLiteral("bill"))
            .toObject()
            .value(QStringLiteral("balance_due_amount"))
            .toString()
            .toDouble();
    }

    static double dueAtServer(qint64 partyId) {
        for (const QJsonValue &row :
             serverPost(QStringLiteral("bussiness/party/due-list"),
                        {{QStringLiteral("bussiness_id"), QStringLiteral("42")}})
                 .value(QStringLiteral("data"))
                 .toArray()) {
            if (row.toObject().value(QStringLiteral("id")).toInteger() == partyId) {
                return row.toObject().value(QStringLiteral("total_due")).toString().toDouble();
            }
        }
        return 0;
    }

    static double ledgerFigure(QWidget *ledger, const QString &name) {
        auto *label = ledger->findChild<QLabel *>(name);
        return label != nullptr && label->isVisible() ? amountOf(label->text()) : -1;
    }

    // The sheet slides in and the ledger is made again as its figures come: a control is
    // clicked once it can be.
    static bool clickOnceReachable(QWidget *parent, const QString &name) {
        QPointer<QWidget> target;
        return QTest::qWaitFor(
                   [&] {
                       target = parent->findChild<QWidget *>(name);
                       if (target) {
                           scrollTo(target);
                       }
                       return target && reachable(target);
                   },
                   10000) &&
               click(target);
    }

    // Types over what a field of the form holds.
    static bool typeOver(FieldEditor *field, const QString &text) {
        if (field == nullptr) {
            return false;
        }
        scrollTo(field);
        if (!click(field)) {
            return false;
        }
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        return true;
    }

    // The party's ledger opened from the dashboard's due list, its collect form open with
    // the party's first open bill picked and 10 rupees of it in cash; the bill's id, or 0.
    qint64 collectUpToSave(QPointer<PayRecoveryDetails> *formOut, qint64 *partyOut) {
        // The dashboard may still be there, scrolled to its due list, beside the last ledger.
        if (shownOf<NewInvoiceDashboard>(100) == nullptr && !m_app.backToDashboard()) {
            m_step = 1;
            return 0;
        }
        auto *dashboard = shownOf<NewInvoiceDashboard>(15000);
        if (dashboard == nullptr) {
            m_step = 2;
            return 0;
        }
        DuesListView *dues = dashboard->duesView();
        if (!QTest::qWaitFor(
                [dues] {
                    return dues->isVisible() && dues->count() > 0 && !dues->cardRect(0).isEmpty();
                },
                15000)) {
            m_step = 3;
            return 0;
        }
        int row = -1;
        for (int i = 0; i < dues->count() && row < 0; ++i) {
            if (amountOf(dues->parties().at(i).total_due.value_or(QString())) >= 50) {
                row = i;
            }
        }
        if (row < 0) {
            m_step = 4;
            return 0;
        }
        *partyOut = dues->parties().at(row).id.value_or(0);
        scrollTo(dues);
        QTest::mouseClick(dues, Qt::LeftButton, {}, dues->cardRect(row).center());
        auto *ledger = shownOf<RecoveryDashboard>(15000);
        if (ledger == nullptr) {
            m_step = 50;
            return 0;
        }
        if (!QTest::qWaitFor([&] { return ledger->partyIdText() == QString::number(*partyOut); },
                             10000)) {
            m_step = 51;
            return 0;
        }
        if (!clickOnceReachable(ledger, QStringLiteral("collectButton"))) {
            m_step = 5;
            return 0;
        }
        auto *form = shownOf<PayRecoveryDetails>(15000);
        if (form == nullptr ||
            !QTest::qWaitFor([form] { return !form->dueInvoices().isEmpty(); }, 10000)) {
            m_step = 6;
            return 0;
        }
        *formOut = form;
        // The first open bill owing more than is collected.
        int pick = -1;
        const QList<nlohmann::ordered_json> open = form->dueInvoices();
        for (int i = 0; i < open.size() && pick < 0; ++i) {
            const auto due = open.at(i).find("balance_due_amount");
            const QString text =
                due == open.at(i).end()
                    ? QString()
                    : QString::fromStdString(due->is_string() ? due->get<std::string>()
                                                              : due->dump());
            if (text.toDouble() > kCollected) {
                pick = i;
            }
        }
        AllDropdownTrigger *picker = form->invoicePicker();
        if (pick < 0) {
            m_step = 70;
            return 0;
        }
        if (!clickOnceReachable(form, QStringLiteral("invoicePicker")) ||
            !QTest::qWaitFor([picker] { return picker->inlineRows() != nullptr; }, 5000)) {
            m_step = 7;
            return 0;
        }
        ChoiceListView *rows = picker->inlineRows();
        const QRect r = rows->rowRect(pick);
        if (!r.isValid()) {
            m_step = 8;
            return 0;
        }
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, r.center());
        picker->inlineList()->close();
        if (!QTest::qWaitFor([form] { return form->selectedInvoices().size() == 1; }, 5000)) {
            m_step = 9;
            return 0;
        }
        const qint64 bill = form->selectedInvoices().first().value("id", qint64(0));
        QWidget *billRow = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    billRow = form->findChild<QWidget *>(QStringLiteral("invoiceRow:%1").arg(bill));
                    return billRow != nullptr;
                },
                5000) ||
            !typeOver(billRow->findChild<FieldEditor *>(), QStringLiteral("10"))) {
            m_step = 10;
            return 0;
        }
        QWidget *cashRow = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    cashRow = form->findChild<QWidget *>(QStringLiteral("methodRow:11"));
                    return cashRow != nullptr && cashRow->findChild<FieldEditor *>() != nullptr;
                },
                10000) ||
            !typeOver(cashRow->findChild<FieldEditor *>(), QStringLiteral("10")) ||
            !QTest::qWaitFor([form] { return form->saveEnabled(); }, 5000)) {
            m_step = 11;
            return 0;
        }
        return bill;
    }

    // A saved collection closes its form: the waits see it go through the guarded pointer.
    static bool tapSave(const QPointer<PayRecoveryDetails> &form) {
        auto *save = form->findChild<QPushButton *>(QStringLiteral("saveCollection"));
        scrollTo(save);
        if (!click(save)) {
            return false;
        }
        static_cast<void>(QTest::qWaitFor([form] { return !form || form->submitting(); }, 5000));
        return QTest::qWaitFor([form] { return !form || !form->submitting(); }, 40000);
    }

private Q_SLOTS:
    void initTestCase() {
        const QString error = m_app.start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        road::loseHeldReplies();
        QVERIFY(m_app.signIn(QStringLiteral("9800000000")));
    }

    void cleanup() { resetFaults(); }

    void dueIsCollectedOnce_data() { addFaultRows(); }
    void dueIsCollectedOnce() {
        QFETCH(QJsonObject, fault);
        QFETCH(bool, applies);
        resetFaults();
        QPointer<PayRecoveryDetails> form;
        qint64 party = 0;
        const qint64 bill = collectUpToSave(&form, &party);
        QVERIFY2(bill > 0, qPrintable(QStringLiteral("stopped at step %1").arg(m_step)));
        const double billDue = billDueAtServer(bill);
        const double partyDue = dueAtServer(party);
        QVERIFY(askFault(QStringLiteral("bills/multipayment/add"), fault));

        QVERIFY(tapSave(form));
        if (!applies) {
            // Not taken: the form keeps its amounts and Save sends them, once.
            QVERIFY(form && form->isVisible());
            QCOMPARE(billDueAtServer(bill), billDue);
            QTRY_VERIFY_WITH_TIMEOUT(form->saveEnabled(), 10000);
            QVERIFY(tapSave(form));
        }
        QTRY_VERIFY_WITH_TIMEOUT(shownOf<PayRecoveryDetails>(100) == nullptr, 20000);
        // What was said while the outcome was not known does not stay over the ledger.
        for (QWidget *said : visibleNamed(QStringLiteral("snackBarText"))) {
            const QString text = qobject_cast<QLabel *>(said)->text();
            QVERIFY2(!text.contains(QLatin1String("not taken")) &&
                         !text.contains(QLatin1String("No answer")),
                     qPrintable(text));
        }
        QCOMPARE(appliedWrites(QStringLiteral("bills/multipayment/add")), 1);
        QCOMPARE(billDueAtServer(bill), std::round((billDue - kCollected) * 100) / 100);
        const double owed = std::round((partyDue - kCollected) * 100) / 100;
        QCOMPARE(dueAtServer(party), owed);
        // The ledger shows what the server holds.
        QTRY_COMPARE_WITH_TIMEOUT(
            [&] {
                auto *shown = shownOf<RecoveryDashboard>(100);
                return shown != nullptr && shown->partyIdText() == QString::number(party)
                           ? ledgerFigure(shown, QStringLiteral("netDue"))
                           : -1;
            }(),
            owed, 15000);
        QVERIFY(m_app.shot(QStringLiteral("lost-reply-due-%1").arg(++m_case)));
    }
};

QTEST_MAIN(RoadLostDues)
#include "test_road_lost_dues.moc"
