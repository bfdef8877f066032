/*
 * Drives the customer sheet in a shown Navigator: texts go into its fields, Save or Skip is
 * clicked, and the answer is read from the callback that open() hands to the sheet. init() opens a
 * new sheet before each test and waits for the party list, which the mobile match depends on;
 * cleanup() destroys the Navigator. The answer lands in m_result, and m_opened numbers the
 * openings so that a late answer of an earlier sheet can't be taken for the current one.
 */
#include <QLineEdit>
#include <QPushButton>

#include "auth/AuthProvider.h"
#include "billview/settle/CashPartyBottomSheet.h"
#include "boot/SettleWiring.h"
#include "components/FieldEditor.h"
#include "components/FormTextField.h"
#include "components/HeadingTextFormField.h"
#include "components/TextEditingController.h"
#include "parties/GstAddressBillingSection.h"
#include "parties/SharedAddressBlock.h"
#include "settle/SettleTestSupport.h"
#include "shared/BillsTestSupport.h"
#include "shared/WidgetWaits.h"
#include "storage/LocalDbProvider.h"

using namespace settletest;

namespace {

const QString kToken = QStringLiteral("settle-customer-test");

}  // namespace

class CustomerSheetTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Navigator> m_nav;
    // Found among the Navigator's children, not owned here; it dangles once m_nav is reset, until
    // init() finds the next sheet.
    CashPartyBottomSheet *m_sheet = nullptr;
    // Outer empty: no answer has come yet. Outer set, inner empty: closed without an answer, as
    // Skip does. Both set: the map from Save.
    std::optional<std::optional<QVariantMap>> m_result;
    int m_opened = 0;  // a sheet of a test before may still report its closing

    void open() {
        // Captured by value: if sheet 1 reports after sheet 2 was opened, 1 is compared with 2 and
        // the answer is dropped.
        const int opened = ++m_opened;
        CashPartyBottomSheet::show(m_nav.get(), [this, opened](std::optional<QVariantMap> value) {
            if (opened == m_opened) {
                m_result = value;
            }
        });
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        signIn(m_dir, kToken);
        QVERIFY(
            billstest::script(kToken, QStringLiteral("party/list"),
                              {.fixture = QStringLiteral("settle/party_list.json"), .times = 0}));
    }

    void init() {
        m_result.reset();
        m_nav = std::make_unique<Navigator>();
        m_nav->setKey(navigatorKey);
        m_nav->resize(440, 800);
        m_nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));
        open();
        QTRY_VERIFY((m_sheet = m_nav->findChild<CashPartyBottomSheet *>()) != nullptr);
        QTRY_COMPARE(appContainer().read(addBusinesProvider)->partyList().size(), 4);
    }

    void cleanup() {
        // Counted up before the Navigator goes, so a closing reported during its destruction is
        // already stale and leaves m_result alone.
        ++m_opened;
        m_nav.reset();
    }

    void cleanupTestCase() { billstest::reset(kToken); }

    // The number typed decides the match: the first party with it fills and locks the
    // name; the walk-in customer (id 0) fills it but links nobody; a number no party has
    // keeps the name, editable.
    void mobileMatches_data() {
        QTest::addColumn<QStringList>("typed");  // the mobile field's texts, in turn
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("id");
        QTest::newRow("party") << QStringList{"9876543210"} << "Ravi Traders" << true << "311";
        // The first number links the party and locks the name; the shorter one must undo both, yet
        // leave the name that was filled in.
        QTest::newRow("one digit less")
            << QStringList{"9876543210", "987654321"} << "Ravi Traders" << false << "";
        QTest::newRow("walk-in customer")
            << QStringList{"9000000000"} << "Walk In Customer" << false << "";
        QTest::newRow("first of two")
            << QStringList{"9988776655"} << "Meena Joshi" << true << "312";
        QTest::newRow("cleared") << QStringList{"9876543210", ""} << "Ravi Traders" << false << "";
    }
    void mobileMatches() {
        QFETCH(QStringList, typed);
        QFETCH(QString, name);
        QFETCH(bool, locked);
        QFETCH(QString, id);
        for (const QString &text : typed) {
            m_sheet->mobile()->setText(text);
            // Called directly so that the match runs for each text in turn, before the next text
            // or the checks.
            m_sheet->_onMobileChanged(text);
        }
        QCOMPARE(m_sheet->nameField()->text(), name);
        QCOMPARE(m_sheet->nameField()->isReadOnly(), locked);
        QCOMPARE(m_sheet->result().value(QStringLiteral("id")).toString(), id);
        if (QByteArray(QTest::currentDataTag()) == "party") {
            m_nav->grab().save(QStringLiteral("customer_sheet.png"));
        }
    }

    // Save checks nothing and answers every key as text; Skip answers nothing.
    void saveAndSkip() {
        QTest::mouseClick(m_sheet->findChild<QPushButton *>(QStringLiteral("cashPartySave")),
                          Qt::LeftButton);
        QTRY_VERIFY(m_result.has_value());
        QVERIFY(m_result->has_value());
        const QVariantMap map = **m_result;
        // QVariantMap keeps its keys sorted, so the expected list is alphabetical, whatever order
        // the sheet fills it in.
        QCOMPARE(map.keys(),
                 QStringList({"address", "creditLimit", "gst", "id", "mobile", "name",
                              "openingBalance", "pincode", "state", "stateId", "stateName"}));
        for (const QVariant &value : map) {
            QCOMPARE(value.toString(), QString());
        }

        // The first sheet must be gone before the next opens, or findChild could return it again.
        // m_result is emptied so that the wait after Skip can't pass on Save's answer.
        QTRY_VERIFY(m_nav->findChild<CashPartyBottomSheet *>() == nullptr);
        m_result.reset();
        open();
        CashPartyBottomSheet *again = nullptr;
        QTRY_VERIFY((again = m_nav->findChild<CashPartyBottomSheet *>()) != nullptr);
        QTest::mouseClick(again->findChild<QPushButton *>(QStringLiteral("cashPartySkip")),
                          Qt::LeftButton);
        QTRY_VERIFY(m_result.has_value());
        QVERIFY(!m_result->has_value());
    }

    // The party form's block on the shared texts: a GSTIN of 27 picks Maharashtra, Save
    // answers the block's fields, and the typed GSTIN stays in the shared texts.
    void theAddressBlockAnswersItsFields() {
        installCustomerAddressBlock();
        // init() has already opened a sheet without the block, so that one is torn down and
        // another opened now that the block is installed.
        cleanup();
        init();
        auto *block = m_sheet->findChild<SharedAddressBlock *>();
        QVERIFY(block && block == SharedAddressBlock::latest());
        QTRY_COMPARE(appContainer().read(authProvider)->states().size(), 2);
        GstAddressBillingSection *section = block->section();
        section->setExpanded(true);
        FieldEditor *gst = section->gstField()->field()->editor();
        gst->setFocus();
        QTest::keyClicks(gst, QStringLiteral("27AAPFD1234K1Z3"));
        QTRY_VERIFY(block->selectedState().has_value());
        QCOMPARE(block->selectedState()->state_name, std::optional<QString>("Maharashtra"));
        QVERIFY(widgetwaits::settled(m_nav.get()));
        m_nav->grab().save(QStringLiteral("customer_sheet_address.png"));

        QTest::mouseClick(m_sheet->findChild<QPushButton *>(QStringLiteral("cashPartySave")),
                          Qt::LeftButton);
        QTRY_VERIFY(m_result.has_value() && m_result->has_value());
        const QVariantMap map = **m_result;
        QCOMPARE(map.value(QStringLiteral("gst")).toString(), QStringLiteral("27AAPFD1234K1Z3"));
        QCOMPARE(map.value(QStringLiteral("state")).toString(), QStringLiteral("Maharashtra"));
        // The id answered is 1, not the 27 that begins the GSTIN: the code picks the state, but a
        // separate id goes out.
        QCOMPARE(map.value(QStringLiteral("stateId")).toString(), QStringLiteral("1"));
        QCOMPARE(appContainer().read(localDbProvider)->partyForm().gstNumber,
                 QStringLiteral("27AAPFD1234K1Z3"));
    }
};

QTEST_MAIN(CustomerSheetTest)
#include "test_customer_sheet.moc"
