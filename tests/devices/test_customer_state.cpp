/*
 * Runs the add-customer provider from the app container against the test server: it collects
 * defaulter answers by phone number, shares a card as a picture and adds a scanned contact. The
 * tests work on one provider, so its defaulter map and card key outlast a single test. Server
 * answers are queued with script() under this class's token, and the requests made are read back
 * with seen(). The provider answers through completions, so a test starts a call, waits on a
 * captured flag with a time limit and then reads the provider's state.
 */
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "devices/DevicesTestSupport.h"
#include "home/devices/DeviceScreens.h"
#include "state/AddCustomerProvider.h"
#include "ui/ShareSheetDialog.h"

using namespace devicestest;

namespace {

const QString kCustomerToken = QStringLiteral("customer-state-test");

AddCustomerProvider *customers() {
    return appContainer().read(addCustomerProvider);
}

// Runs the event loop until the completion comes, for up to 5 seconds. The result says just that
// the check ended; what it found is read from defaulterMap() afterwards.
bool checkDefaulter(const QString &phone) {
    bool ended = false;
    customers()->check_defaltor_status(phone, Completion<>([&ended] { ended = true; }));
    return QTest::qWaitFor([&ended] { return ended; }, 5000);
}

}  // namespace

class CustomerStateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The token is stored after the clear, which could otherwise take it away again. It is the
    // same one script() and seen() pass, which ties the scripted answers to the provider's
    // requests.
    void initTestCase() {
        PrefStore::init();
        PrefStore::clear();
        PrefUtils::setToken(kCustomerToken);
        reset(kCustomerToken);
        installDeviceScreens();
    }
    // A failed test's unused defaulter answers would be the next test's.
    void cleanup() { reset(kCustomerToken); }

    // Entries of different numbers add up, the same number's is replaced, and a status
    // that is not the boolean true changes nothing.
    void theDefaulterMapGrows() {
        QVERIFY(checkDefaulter(QStringLiteral("9811100009")));
        QVERIFY(checkDefaulter(QStringLiteral("9811100001")));
        // The dumped text is compared, so the order of the keys counts: 9811100009 was asked first
        // and stands first, although 9811100001 would sort before it.
        QCOMPARE(commontest::dump(customers()->defaulterMap()),
                 QStringLiteral(R"({"9811100009":{"self":false,"market":true},)"
                                R"("9811100001":{"self":false,"market":false}})"));
        QVERIFY(script(
            kCustomerToken, "market_check",
            {{"status", true}, {"data", {{"9811100001", {{"self", true}, {"market", true}}}}}}));
        QVERIFY(checkDefaulter(QStringLiteral("9811100001")));
        // The status is the text "true". Had it been accepted, 9811100009 would end with self
        // true; the final map still shows false.
        QVERIFY(script(kCustomerToken, "market_check",
                       {{"status", "true"}, {"data", {{"9811100009", {{"self", true}}}}}}));
        QVERIFY(checkDefaulter(QStringLiteral("9811100009")));
        // Here the status is right but the data is text instead of an object. The check still has
        // to end, with the map unchanged.
        QVERIFY(script(kCustomerToken, "market_check", {{"status", true}, {"data", "none"}}));
        QVERIFY(checkDefaulter(QStringLiteral("9811100009")));
        QCOMPARE(commontest::dump(customers()->defaulterMap()),
                 QStringLiteral(R"({"9811100009":{"self":false,"market":true},)"
                                R"("9811100001":{"self":true,"market":true}})"));
        QCOMPARE(commontest::dump(seen(kCustomerToken)["market_check"][0]["query"]),
                 QStringLiteral(R"({"phone":"9811100009"})"));
    }

    // No card shown: nothing is shared, the answer is still true. A shown card is written
    // as a picture and offered with its text in the file-share dialog.
    void sharingTheCard() {
        bool answer = false;
        customers()->setCardKey(nullptr);
        customers()->captureAndShare(Completion<bool>([&answer](bool value) { answer = value; }));
        // The flag is up as soon as the call returns, so the sharing finishes later, in the event
        // loop. The answer is read right after the flag drops, so the completion must have run by
        // then.
        QVERIFY(customers()->sharing());
        QVERIFY(QTest::qWaitFor([] { return !customers()->sharing(); }, 5000));
        QVERIFY(answer);
        QVERIFY(customers()->lastSharedFile().isEmpty());

        QLabel card(QStringLiteral("QR card"));
        card.resize(120, 80);
        customers()->setCardKey(&card);
        customers()->captureAndShare();
        QVERIFY(QTest::qWaitFor([] { return !customers()->sharing(); }, 5000));
        QVERIFY(customers()->lastSharedFile().isEmpty());  // not shown

        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        // Still true from the first call; without this the wait below would end at once.
        answer = false;
        customers()->captureAndShare(Completion<bool>([&answer](bool value) { answer = value; }));
        QVERIFY(QTest::qWaitFor([&answer] { return answer; }, 5000));
        const QString file = customers()->lastSharedFile();
        QVERIFY(QFileInfo(file).fileName().startsWith(QStringLiteral("share_")));
        QVERIFY(file.endsWith(QStringLiteral(".png")));
        QCOMPARE(QImage(file).size(), QSize(120, 80));
        ShareSheetDialog *sheet = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&sheet] {
                for (QWidget *top : QApplication::topLevelWidgets()) {
                    sheet = qobject_cast<ShareSheetDialog *>(top);
                    if (sheet != nullptr && sheet->isVisible()) {
                        return true;
                    }
                }
                // The loop may end on a hidden dialog, so the pointer is cleared before the next
                // look.
                sheet = nullptr;
                return false;
            },
            2000));
        QCOMPARE(sheet->file(), file);
        QCOMPARE(sheet->text(), AddCustomerProvider::shareText());
        QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("shareCopy")),
                          Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), AddCustomerProvider::shareText());
        // Copying puts both on the clipboard: the text for plain pasting and the picture as a
        // local file URL.
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->urls(),
                 QList<QUrl>{QUrl::fromLocalFile(file)});
        sheet->close();
        QVERIFY(AddCustomerProvider::shareText().endsWith(QStringLiteral(
            "Scan the QR & let’s connect on Tandiro — Your all-in-one Indian app, made "
            "with ❤️")));
        QFile::remove(file);
    }

    // There is no address book here: the permission is denied, with the warning.
    void aScannedContactIsRefused() {
        NoticeLog notices;
        QObject screen;
        // Empty until the completion runs, so a refusal (false) can be told from no answer yet.
        std::optional<bool> answer;
        customers()->addContact(&screen, QStringLiteral("Asha"), QStringLiteral("9811100002"),
                                Completion<bool>([&answer](bool value) { answer = value; }));
        QVERIFY(QTest::qWaitFor([&answer] { return answer.has_value(); }, 5000));
        QCOMPARE(*answer, false);
        QCOMPARE(notices.texts(),
                 QStringList{QStringLiteral("Permission to access contacts was denied")});
    }
};

QTEST_MAIN(CustomerStateTest)
#include "test_customer_state.moc"
