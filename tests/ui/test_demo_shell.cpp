/*
 * Drives a Navigator whose single page is a DemoShell, a master list beside a detail pane, and
 * checks what the panes show as bills are pushed and popped. A click on the list pushes a bill
 * through NavRouter, the tests read the stack back through the panel provider, and the value a
 * bill pops with returns to the list's callback, which writes it into a label. The provider comes
 * from appContainer() and not from the fixture, so cleanup() has to empty its stack between tests.
 * Checks on pane widths and visibility follow a settle().
 */
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "core/container/ProviderContainer.h"
#include "support/DemoShell.h"
#include "support/ResultProbe.h"
#include "ui/Dialogs.h"
#include "ui/NavRouter.h"
#include "ui/Navigator.h"
#include "ui/PanelNavigationProvider.h"

namespace {

// A bill shown in the detail pane: "Settle" closes it with the amount settled.
class BillView : public QWidget {
public:
    explicit BillView(const QString &number) {
        setObjectName("bill " + number);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel("Bill " + number, this));
        auto *settle = new QPushButton("Settle", this);
        settle->setObjectName("settle");
        layout->addWidget(settle);
        // The amount travels as text, so the list prints 1180.00 with its zeros; a double would
        // come out of toString() as 1180.
        connect(settle, &QPushButton::clicked, this,
                [] { NavRouter::pop(nullptr, false, QVariant(QStringLiteral("1180.00"))); });
    }
};

// The master list: opens bills and shows what the last one was settled for.
class InvoiceList : public QWidget {
public:
    InvoiceList() {
        setObjectName("invoiceList");
        auto *layout = new QVBoxLayout(this);
        auto *open = new QPushButton("Open bill 17", this);
        open->setObjectName("open");
        m_status = new QLabel("nothing settled", this);
        m_status->setObjectName("status");
        layout->addWidget(open);
        layout->addWidget(m_status);
        connect(open, &QPushButton::clicked, this, [this] {
            NavRouter::push(false, "bill", new BillView("17"), this,
                            {this, [this](const QVariant &amount) {
                                 // An invalid variant means that the bill closed without a value,
                                 // which is what back() delivers.
                                 m_status->setText(amount.isValid() ? "settled " + amount.toString()
                                                                    : "closed unsettled");
                             }});
        });
    }

private:
    QLabel *m_status;
};

}  // namespace

// QtTest runs init() and cleanup() around each test slot, so a test starts with a new window of
// 1100 by 700 and an empty panel stack.
class DemoShellTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Navigator> m_nav;
    DemoShell *m_shell = nullptr;
    InvoiceList *m_list = nullptr;

    PanelNavigationProvider *panel() { return appContainer().read(panelNavProvider); }
    QString status() const { return m_list->findChild<QLabel *>("status")->text(); }
    void openBill() { QTest::mouseClick(m_list->findChild<QPushButton *>("open"), Qt::LeftButton); }
    // Null on an empty stack, so a test must have pushed a page before it uses the result.
    QWidget *top() { return panel()->current() ? panel()->current()->screen.data() : nullptr; }

private Q_SLOTS:
    void init() {
        m_nav = std::make_unique<Navigator>();
        m_nav->setKey(navigatorKey);
        m_nav->resize(1100, 700);
        // The builder notes both widgets as it makes them. They are borrowed pointers, renewed by
        // init() for the next test.
        m_nav->pushPage("/", [this](QWidget *parent) {
            m_list = new InvoiceList;
            return m_shell = new DemoShell(panel(), m_list, parent);
        });
        m_nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));
    }

    void cleanup() {
        // The panels are emptied while the navigator still stands, and settle() lets queued work
        // finish against live widgets before the window goes.
        panel()->reset();
        settle();
        m_nav.reset();
        settle();
    }

    void pushPopAndTheResultInTwoPanes() {
        openBill();
        openBill();  // a double click opens it once
        settle();
        QCOMPARE(panel()->stack().size(), 1);
        QWidget *bill = top();
        QVERIFY(bill->isVisible());
        QVERIFY(m_list->isVisible());
        QCOMPARE(m_shell->masterPane()->width(), DemoShell::defaultMasterWidth);
        // The detail pane gets exactly what the master leaves of 1100.
        QCOMPARE(m_shell->detailPane()->width(), 1100 - DemoShell::defaultMasterWidth);

        QTest::mouseClick(bill->findChild<QPushButton *>("settle"), Qt::LeftButton);
        settle();
        QCOMPARE(status(), QString("settled 1180.00"));
        QVERIFY(panel()->stack().isEmpty());
        QVERIFY(!m_shell->detailPane()->isVisible());
        QCOMPARE(m_shell->masterPane()->width(), 1100);

        openBill();  // at once again after the pop
        settle();
        QVERIFY(panel()->back());
        settle();
        QCOMPARE(status(), QString("closed unsettled"));
    }

    void coveredPagesStayAliveAndPaneWidthsFollowTheTop() {
        openBill();
        // Set while bill 17 is on top, so the width belongs to that entry: the payment page brings
        // the default back, and the pop restores 420.
        panel()->setMasterPaneWidth(420);
        // A QPointer tells a hidden page from a deleted one.
        QPointer<QWidget> first = top();
        NavRouter::push(false, "payment", new BillView("payment"));
        panel()->setDetailPaneFixedWidth();
        settle();
        QVERIFY(!first.isNull());
        QVERIFY(!first->isVisible());
        QVERIFY(top()->isVisible());
        QCOMPARE(m_shell->masterPane()->width(), DemoShell::defaultMasterWidth);
        QCOMPARE(m_shell->detailPane()->width(), 380);

        panel()->pop();
        settle();
        QVERIFY(first->isVisible());
        QCOMPARE(m_shell->masterPane()->width(), 420);
    }

    void narrowWindowShowsTheTopPageFullWidth() {
        // Too narrow for two panes: the top page takes the whole 420 and the list returns once the
        // stack is empty.
        m_nav->resize(420, 700);
        openBill();
        settle();
        QVERIFY(!m_list->isVisible());
        QCOMPARE(top()->width(), 420);
        panel()->pop();
        settle();
        QVERIFY(m_list->isVisible());
    }

    void aLoadingDialogAboveTheShellAndManyChangesOneRebuild() {
        openBill();
        settle();
        // Read after the first bill has settled. The five pushes that follow have no settle()
        // between them and so share one rebuild.
        const int before = m_shell->rebuilds();
        const LoadingHandle saving = showLoading(top());
        QVERIFY(!m_shell->isEnabled());  // the page under the dialog takes no input
        for (int i = 0; i < 5; ++i) {
            NavRouter::push(false, QString("p%1").arg(i), new BillView(QString::number(i)));
        }
        hideLoading(saving);
        settle();
        QCOMPARE(m_shell->rebuilds(), before + 1);
        QVERIFY(m_shell->isEnabled());
        // Bill 17 and p0 to p4: one rebuild loses none of the pushes.
        QCOMPARE(panel()->stack().size(), 6);
    }
};

QTEST_MAIN(DemoShellTest)
#include "test_demo_shell.moc"
