/*
 * Checks the rules behind the payment accounts page without building a widget. Small builders make
 * account records, which are grouped into a bank and its UPI record, and each group is turned into
 * the text of one tile. The other tests follow the bank form: filling it from a record or a
 * scanned QR, checking what was typed, and trimming it for the save. Most tests are tables, where
 * a slot ending in _data fills the rows and its namesake runs once per row. The only shared items
 * are constant text and builders that return fresh records.
 */
#include <QTest>

#include "dues/rules/PaymentAccountRules.h"

using namespace paymentaccounts;

// Lets a list of accounts be a column of a test table, since addColumn and QFETCH pass values by
// meta type.
Q_DECLARE_METATYPE(QList<PaymentMethodResult>)

namespace {

// The kind number is worked out from the type text by kindOfType, so a row that passes "bank" in
// lower case also tests that step. Fields not set here keep their defaults, which the tiles must
// cope with.
PaymentMethodResult account(qint64 id, const char *type, std::optional<qint64> group) {
    PaymentMethodResult a;
    a.id = id;
    a.type = QString::fromLatin1(type);
    a.payment_method_id = PaymentMethodResult::kindOfType(a.type);
    a.group_id = group;
    return a;
}

// The blanks around the bank name are there so that a tile or form that forgets to trim shows up.
// Account type "1" is the one titled "Saving A/C".
PaymentMethodResult bankAccount(qint64 id, std::optional<qint64> group) {
    PaymentMethodResult a = account(id, "BANK", group);
    a.bank_name = QStringLiteral(" Canara Bank ");
    a.account_holder = QStringLiteral("Asha Traders");
    a.account_no = QStringLiteral("99887766");
    a.ifsc = QStringLiteral("CNRB0000456");
    a.branch = QStringLiteral("Station Road");
    a.account_type = QStringLiteral("1");
    return a;
}

// Leaves the app name unset, so a tile made from this record has to find the app from the handle
// after the @.
PaymentMethodResult upiAccount(qint64 id, std::optional<qint64> group, const QString &upi) {
    PaymentMethodResult a = account(id, "UPI", group);
    a.upi_id = upi;
    return a;
}

// Each group as "bank id/upi id", "-" where absent.
QStringList groupIds(const QList<PaymentGroup> &groups) {
    QStringList out;
    for (const PaymentGroup &g : groups) {
        // Gives "-" for an absent record and also for a record without an id.
        const auto id = [](const std::optional<PaymentMethodResult> &a) {
            return a && a->id ? QString::number(*a->id) : QStringLiteral("-");
        };
        out << id(g.bank) + QLatin1Char('/') + id(g.upi);
    }
    return out;
}

// Stands between the two parts of a tile line: two spaces, a bullet, two spaces. The expected
// lines are compared exactly, so the spacing counts.
const QString kDot = QStringLiteral("  \u2022  ");

}  // namespace

// The page's rules without a widget: tiles, the bank form, the UPI app, scanned QRs.
class PaymentAccountRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void grouping_data() {
        QTest::addColumn<QList<PaymentMethodResult>>("accounts");
        QTest::addColumn<QStringList>("groups");
        // Account 1 has no group to belong to, so it makes no tile even though its UPI ID is good.
        QTest::newRow("no group id: neither shown nor counted")
            << QList<PaymentMethodResult>{upiAccount(1, std::nullopt, "a@ybl"), bankAccount(2, 5)}
            << QStringList{"2/-"};
        // Groups stand in the order in which their first record is met. Group 9 comes first, then
        // group 7 through its UPI record 11; bank 12 joins that group later without moving it.
        QTest::newRow("UPI before its bank keeps the UPI's place")
            << QList<PaymentMethodResult>{bankAccount(10, 9), upiAccount(11, 7, "a@ybl"),
                                          bankAccount(12, 7)}
            << QStringList{"10/-", "12/11"};
        // A group holds one bank and one UPI record at most, so 22 takes the place of 21 while
        // bank 20 stays.
        QTest::newRow("a later one of a kind replaces the first")
            << QList<PaymentMethodResult>{bankAccount(20, 3), upiAccount(21, 3, "a@ybl"),
                                          upiAccount(22, 3, "b@ybl")}
            << QStringList{"20/22"};
        QTest::newRow("type in lower case is still a bank")
            << QList<PaymentMethodResult>{account(30, "bank", 4)} << QStringList{"30/-"};
        QTest::newRow("nothing") << QList<PaymentMethodResult>{} << QStringList{};
    }
    void grouping() {
        QFETCH(QList<PaymentMethodResult>, accounts);
        QFETCH(QStringList, groups);
        QCOMPARE(groupIds(buildPaymentGroups(accounts)), groups);
    }

    // The kind column is just a tag, which tiles() turns into a group; the remaining columns
    // describe the tile expected from it. The QR button is expected on the groups without a bank.
    void tiles_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("qr");
        QTest::newRow("bank with its UPI record")
            << "bank+upi"
            << "Canara Bank (Saving A/C)"
            << QStringList{"Asha Traders" + kDot + "99887766",
                           "IFSC: CNRB0000456" + kDot + "Station Road",
                           "shop@okaxis" + kDot + "Google Pay"}
            << false;
        // A UPI ID of one blank counts as none, so the third line comes from the bank record's own
        // UPI ID and app name. With account_type gone, the label CURRENT decides the title.
        QTest::newRow("bank whose UPI record has no id: the bank's own")
            << "bank+empty upi"
            << "Canara Bank (Current A/C)"
            << QStringList{"Asha Traders" + kDot + "99887766",
                           "IFSC: CNRB0000456" + kDot + "Station Road", "own@oksbi" + kDot + "BHIM"}
            << false;
        // A blank bank_name gives way to name, and each unfilled detail shows as "-". An unset
        // account type reads as Saving, and without any UPI ID there is no third line.
        QTest::newRow("bank with blanks, name for the bank")
            << "bare bank"
            << "State (Saving A/C)" << QStringList{"-" + kDot + "-", "IFSC: -" + kDot + "-"}
            << false;
        // No app name is stored, so "Phonepe" is derived from the handle ybl. The holder follows
        // on its own line.
        QTest::newRow("UPI only: app by handle, holder, the note")
            << "upi"
            << "asha@ybl" << QStringList{"Phonepe", "Asha", "UPI only (no bank account)"} << true;
        // Without an ID there is no handle, so the app line is left out instead of being shown
        // empty.
        QTest::newRow("UPI without an id: its name")
            << "nameless upi"
            << "Shop UPI" << QStringList{"UPI only (no bank account)"} << true;
    }
    void tiles() {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QStringList, lines);
        QFETCH(bool, qr);
        PaymentGroup group;
        // Matches "bank+upi" and "bank+empty upi" but not "bare bank", which starts with another
        // word and has its own branch.
        if (kind.startsWith(QLatin1String("bank"))) {
            group.bank = bankAccount(1, 2);
            group.upi = upiAccount(3, 2, QStringLiteral(" shop@okaxis "));
            group.upi->provider_name = QStringLiteral("Google Pay");
            // Strips the UPI record of everything a tile could use and gives the bank its own UPI
            // ID, so the fallback is the only source for that line.
            if (kind == QLatin1String("bank+empty upi")) {
                group.upi->upi_id = QStringLiteral(" ");
                group.upi->provider_name.reset();
                group.bank->upi_id = QStringLiteral("own@oksbi");
                group.bank->provider_name = QStringLiteral("BHIM");
                group.bank->account_type.reset();
                group.bank->account_type_label = QStringLiteral("CURRENT");
            }
        } else if (kind == QLatin1String("bare bank")) {
            group.bank = account(1, "BANK", 2);
            group.bank->name = QStringLiteral("State");
            group.bank->bank_name = QStringLiteral("  ");
        } else if (kind == QLatin1String("upi")) {
            group.upi = upiAccount(3, 2, QStringLiteral("asha@ybl"));
            group.upi->account_holder = QStringLiteral("Asha");
        } else {
            group.upi = upiAccount(3, 2, QString());
            group.upi->name = QStringLiteral("Shop UPI");
        }
        const std::optional<PaymentTile> tile = tileOf(group);
        // tileOf returns an optional; the test has to stop here when it is empty, because the
        // lines below dereference it.
        QVERIFY(tile);
        QCOMPARE(tile->title, title);
        QCOMPARE(tile->lines, lines);
        QCOMPARE(tile->qrButton, qr);
        // The tile stands for the bank account when there is one, and otherwise for the UPI
        // record.
        QCOMPARE(tile->account.id, group.bank ? group.bank->id : group.upi->id);
        // The UPI record stays linked whenever both exist, even in the row where its ID is blank
        // and the text comes from the bank.
        QCOMPARE(tile->linkedUpi.has_value(), group.bank && group.upi);
    }

    void formChecks_data() {
        QTest::addColumn<QString>("accountNo");
        QTest::addColumn<QString>("ifsc");
        QTest::addColumn<QString>("upiId");
        QTest::addColumn<QString>("appName");
        QTest::addColumn<QStringList>("messages");
        const QString number = QStringLiteral("Enter valid account number");
        const QString code = QStringLiteral("Enter valid IFSC code");
        const QString app = QStringLiteral("Enter Bank Name/UPI App Name");
        // An account number must have 6 to 18 digits. This row and the next three stand on both
        // sides of each limit.
        QTest::newRow("5 digits") << "12345"
                                  << ""
                                  << ""
                                  << "" << QStringList{number};
        QTest::newRow("6 digits") << "123456"
                                  << ""
                                  << ""
                                  << "" << QStringList{};
        QTest::newRow("18 digits") << "123456789012345678"
                                   << ""
                                   << ""
                                   << "" << QStringList{};
        QTest::newRow("19 digits") << "1234567890123456789"
                                   << ""
                                   << ""
                                   << "" << QStringList{number};
        QTest::newRow("letters in the number") << "12345A"
                                               << ""
                                               << ""
                                               << "" << QStringList{number};
        // QChar::isDigit accepts these six characters, but the account number may only use 0 to 9.
        QTest::newRow("Devanagari digits") << "\u0967\u0968\u0969\u096A\u096B\u096C"
                                           << ""
                                           << ""
                                           << "" << QStringList{number};
        // The number and the IFSC are optional, and blanks alone count as not filled in.
        QTest::newRow("blanks only pass") << "   "
                                          << " "
                                          << ""
                                          << "" << QStringList{};
        // Lower case passes the check because toBankAccountForm puts the code into capitals before
        // the save.
        QTest::newRow("lower-case IFSC") << ""
                                         << "sbin0001234"
                                         << ""
                                         << "" << QStringList{};
        // The fifth character of an IFSC has to be the digit 0.
        QTest::newRow("fifth not 0") << ""
                                     << "SBIN1001234"
                                     << ""
                                     << "" << QStringList{code};
        // Ten characters where eleven are needed.
        QTest::newRow("IFSC too short") << ""
                                        << "SBIN000123"
                                        << ""
                                        << "" << QStringList{code};
        // A UPI ID needs an app name, and a blank doesn't count as one. The next row shows that
        // the rule doesn't hold the other way round.
        QTest::newRow("UPI without app name") << ""
                                              << ""
                                              << "a@ybl"
                                              << " " << QStringList{app};
        QTest::newRow("app name without UPI") << ""
                                              << ""
                                              << ""
                                              << "BHIM" << QStringList{};
        // The check doesn't stop at the first wrong field: every field gets its own message.
        QTest::newRow("all three wrong") << "1"
                                         << "X"
                                         << "a@ybl"
                                         << "" << QStringList{number, code, app};
    }
    void formChecks() {
        QFETCH(QString, accountNo);
        QFETCH(QString, ifsc);
        QFETCH(QString, upiId);
        QFETCH(QString, appName);
        QFETCH(QStringList, messages);
        BankFormTexts texts;
        texts.accountNo = accountNo;
        texts.ifsc = ifsc;
        texts.upiId = upiId;
        texts.upiAppName = appName;
        const BankFormErrors errors = checkBankForm(texts);
        QStringList shown;
        // Gathers the messages that are set in a fixed order, so one comparison shows both that
        // the right ones are present and that no other is.
        for (const auto &message : {errors.accountNo, errors.ifsc, errors.upiAppName}) {
            if (message) {
                shown << *message;
            }
        }
        QCOMPARE(shown, messages);
        // ok() has to agree with the messages, as it must be true exactly when none is set.
        QCOMPARE(errors.ok(), messages.isEmpty());
    }

    // What the save hands on: trimmed, the IFSC upper-cased.
    void theFormAsSaved() {
        // Each text except the account type has blanks at one end or both, so a field left
        // untrimmed fails the comparison below.
        BankFormTexts texts;
        texts.bankName = QStringLiteral(" Canara Bank ");
        texts.accountHolder = QStringLiteral("Asha ");
        texts.accountNo = QStringLiteral(" 123456789012");
        texts.ifsc = QStringLiteral(" cnrb0000456 ");
        texts.branch = QStringLiteral(" MG Road");
        texts.upiId = QStringLiteral(" shop@okaxis ");
        texts.upiAppName = QStringLiteral(" GPay ");
        texts.accountType = QStringLiteral("current");
        // The app name typed in the form leaves as providerName, and the account type is still the
        // word here, not the number that is sent.
        const BankAccountForm form = toBankAccountForm(texts);
        QCOMPARE(QStringList({form.bankName, form.accountHolder, form.accountNo, form.ifsc,
                              form.branch, form.upiId, form.providerName, form.accountType}),
                 QStringList({"Canara Bank", "Asha", "123456789012", "CNRB0000456", "MG Road",
                              "shop@okaxis", "GPay", "current"}));
        // An untouched form is a savings account with no UPI details.
        const BankAccountForm empty = toBankAccountForm(BankFormTexts{});
        QCOMPARE(empty.accountType, QStringLiteral("savings"));
        QVERIFY(empty.upiId.isEmpty() && empty.providerName.isEmpty());
    }

    void providerName_data() {
        QTest::addColumn<QString>("upi");
        QTest::addColumn<QString>("app");
        // Each handle gets a row of its own name, so a failure names the handle that is wrong.
        for (const char *handle : {"ybl", "ibl", "axl"}) {
            QTest::newRow(handle) << QStringLiteral("a@") + QLatin1String(handle) << "Phonepe";
        }
        QTest::newRow("paytm") << "a@paytm"
                               << "Paytm Payments";
        for (const char *handle : {"okaxis", "okhdfcbank", "oksbi", "okicici"}) {
            QTest::newRow(handle) << QStringLiteral("a@") + QLatin1String(handle) << "Google Pay";
        }
        QTest::newRow("upi") << "a@upi"
                             << "BHIM";
        QTest::newRow("apl") << "a@apl"
                             << "Amazon Pay";
        // Handles are matched without regard to case.
        QTest::newRow("handle in capitals") << "a@OKAXIS"
                                            << "Google Pay";
        // Reading from the first @ would not give a plain handle. The part after the last one is
        // okcanara, which isn't a listed Google Pay handle: beginning with "ok" isn't enough, so
        // it is shown in capitals.
        QTest::newRow("the last @ counts") << "a@ybl@okcanara"
                                           << "OKCANARA";
        QTest::newRow("other handle upper-cased") << "a@kotak"
                                                  << "KOTAK";
        // Text without an @ has no handle, so the answer is empty and not the text itself.
        QTest::newRow("no @") << "9800000001"
                              << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void providerName() {
        QFETCH(QString, upi);
        QFETCH(QString, app);
        QCOMPARE(_providerName(upi), app);
    }

    void parseUpiQr_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("upi");    // empty: nothing found
        QTest::addColumn<QString>("payee");  // "<none>" when absent
        // A bare ID is accepted without any link around it, once trimmed, but it names no payee.
        QTest::newRow("bare id") << "  x@okaxis "
                                 << "x@okaxis"
                                 << "<none>";
        // In a link's fields a plus stands for a blank.
        QTest::newRow("upi link with payee") << "upi://pay?pa=a@ybl&pn=Asha+Traders"
                                             << "a@ybl"
                                             << "Asha Traders";
        // The link is cut into fields before the escapes are decoded, so the %26 becomes an &
        // inside the name and doesn't end it.
        QTest::newRow("escaped") << "upi://pay?pa=a%40ybl&pn=Asha%20%26%20Sons"
                                 << "a@ybl"
                                 << "Asha & Sons";
        // Pluses have to become blanks before the escapes are decoded. In the other order %2B
        // would turn into a plus and then into a blank, giving "A B".
        QTest::newRow("escaped plus stays a plus") << "upi://pay?pa=a@ybl&pn=A%2BB"
                                                   << "a@ybl"
                                                   << "A+B";
        // The scheme is matched in either case, and the amount in the link isn't part of the
        // result.
        QTest::newRow("upper-case scheme") << "UPI://PAY?pa=a@ybl&am=10"
                                           << "a@ybl"
                                           << "<none>";
        // Any other link will do if it has a pa field, wherever that field stands among the
        // others.
        QTest::newRow("web link with pa") << "https://pay.example/q?x=1&pa=shop@oksbi&pn=Shop"
                                          << "shop@oksbi"
                                          << "Shop";
        QTest::newRow("no @, no pa") << "https://example.com/?q=1"
                                     << ""
                                     << "<none>";
        QTest::newRow("plain text") << "hello"
                                    << ""
                                    << "<none>";
        QTest::newRow("empty") << "   "
                               << ""
                               << "<none>";
        // A bare ID holding & or = is refused whole; it isn't cut at the & to save the first part.
        QTest::newRow("a link in a bare id") << "x@okaxis&am=1"
                                             << ""
                                             << "<none>";
        // The ID is checked after decoding. Here pa decodes to x@okaxis&am=1 and is refused just
        // like the bare text in the row before.
        QTest::newRow("pa holding a link") << "upi://pay?pa=x%40okaxis%26am%3D1"
                                           << ""
                                           << "<none>";
        // "%4@" isn't a complete escape, so pa can't be decoded and the scan finds nothing.
        QTest::newRow("malformed escape in the search") << "https://e.example/?pa=a%4@ybl"
                                                        << ""
                                                        << "<none>";
        // %E0%A4 is the start of a three-byte UTF-8 character with its last byte absent. The name
        // can't be decoded, but the ID is sound and is kept.
        QTest::newRow("malformed payee: only the payee is lost")
            << "https://e.example/?pa=a@ybl&pn=%E0%A4"
            << "a@ybl"
            << "<none>";
        // A payee alone is of no use: an empty pa means nothing was found.
        QTest::newRow("empty pa") << "upi://pay?pa=&pn=Asha"
                                  << ""
                                  << "<none>";
    }
    void parseUpiQr() {
        QFETCH(QString, text);
        QFETCH(QString, upi);
        QFETCH(QString, payee);
        const std::optional<UpiScanResult> found = _parseUpiQr(text);
        // An empty text in the table stands for no result, so both outcomes go through one
        // comparison.
        QCOMPARE(found ? found->upiId : QString(), upi);
        if (found) {
            QCOMPARE(found->payeeName.value_or(QStringLiteral("<none>")), payee);
        }
    }

    // After a scan: the payee names the app and, when blank, the holder; else the handle.
    void aScanFillsTheForm_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("holderBefore");
        QTest::addColumn<QStringList>("after");  // UPI ID, app name, holder
        // With no payee in the code, the app name comes from the handle: okaxis gives Google Pay.
        QTest::newRow("bare okaxis") << "x@okaxis"
                                     << "" << QStringList{"x@okaxis", "Google Pay", ""};
        QTest::newRow("bare keeps the holder")
            << "x@okaxis"
            << "Ravi" << QStringList{"x@okaxis", "Google Pay", "Ravi"};
        // The holder is a single blank beforehand, which still counts as empty and is filled.
        QTest::newRow("payee fills the holder")
            << "upi://pay?pa=a@ybl&pn=Asha+Traders"
            << " " << QStringList{"a@ybl", "Asha Traders", "Asha Traders"};
        QTest::newRow("payee leaves a typed holder")
            << "upi://pay?pa=a@ybl&pn=Asha+Traders"
            << "Ravi" << QStringList{"a@ybl", "Asha Traders", "Ravi"};
    }
    void aScanFillsTheForm() {
        QFETCH(QString, text);
        QFETCH(QString, holderBefore);
        QFETCH(QStringList, after);
        BankFormTexts texts;
        texts.accountHolder = holderBefore;
        // The app name is already filled, so the rows show that a scan replaces it, whereas a
        // typed holder is left alone.
        texts.upiAppName = QStringLiteral("Old");
        const std::optional<UpiScanResult> found = _parseUpiQr(text);
        // Stops the run before the dereference below when the text wasn't understood.
        QVERIFY(found);
        const BankFormTexts filled = applyScan(texts, *found);
        QCOMPARE(QStringList({filled.upiId, filled.upiAppName, filled.accountHolder.trimmed()}),
                 after);
    }

    // Editing a UPI-only entry leaves the bank fields empty; a bank takes its own and its
    // UPI record's.
    void editFillsTheForm() {
        PaymentMethodResult upi = upiAccount(5, 3, QStringLiteral(" asha@ybl "));
        // Bank details on a UPI record are planted here to show that they don't reach the form.
        upi.bank_name = QStringLiteral("Ghost Bank");
        upi.account_no = QStringLiteral("123456");
        upi.account_holder = QStringLiteral("Asha");
        upi.provider_name = QStringLiteral("PhonePe");
        BankFormTexts texts = formForEdit(upi, std::nullopt);
        QCOMPARE(QStringList({texts.bankName, texts.accountNo, texts.ifsc, texts.branch}),
                 QStringList({"", "", "", ""}));
        // The holder and UPI fields are still taken over, trimmed, and the account type falls back
        // to savings.
        QCOMPARE(
            QStringList({texts.accountHolder, texts.upiId, texts.upiAppName, texts.accountType}),
            QStringList({"Asha", "asha@ybl", "PhonePe", "savings"}));

        PaymentMethodResult bank = bankAccount(6, 3);
        // Without a bank_name the form takes the record's name, the same fallback as on the tile.
        bank.bank_name.reset();
        bank.name = QStringLiteral("Canara");
        // The stored "2" becomes the word "current" that the form works with.
        bank.account_type = QStringLiteral("2");
        // Both records have a UPI ID; the linked record's new@ybl has to win over this one.
        bank.upi_id = QStringLiteral("old@ybl");
        texts = formForEdit(bank, upiAccount(7, 3, QStringLiteral("new@ybl")));
        QCOMPARE(QStringList({texts.bankName, texts.accountNo, texts.ifsc, texts.branch,
                              texts.upiId, texts.accountType}),
                 QStringList(
                     {"Canara", "99887766", "CNRB0000456", "Station Road", "new@ybl", "current"}));
    }

    // The QR's text: the ID as a URI component, so "&am=" cannot add a field.
    void qrText_data() {
        QTest::addColumn<QString>("upi");
        QTest::addColumn<QString>("text");
        // The @ is escaped too, as %40, because the whole ID is encoded as one component.
        QTest::newRow("plain") << "shop@okaxis"
                               << "upi://pay?pa=shop%40okaxis";
        // Left as it is, the & would end pa and the reader would see a separate field am=1.
        QTest::newRow("an amount inside the id") << "shop&am=1@okaxis"
                                                 << "upi://pay?pa=shop%26am%3D1%40okaxis";
        // The dot, hyphen and underscore need no escape in a URI component and stay as they are.
        QTest::newRow("blanks trimmed") << " a.b-c_d@ybl "
                                        << "upi://pay?pa=a.b-c_d%40ybl";
    }
    void qrText() {
        QFETCH(QString, upi);
        QFETCH(QString, text);
        QCOMPARE(upiQrText(upi), text);
    }
};

// The guiless main starts a QCoreApplication only, which is enough because the rules need no
// widget or display.
QTEST_GUILESS_MAIN(PaymentAccountRulesTest)
#include "test_payment_account_rules.moc"
