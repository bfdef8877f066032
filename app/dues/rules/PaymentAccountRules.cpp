/*
 * Prepares payment accounts for display and editing and reads UPI QR codes. buildPaymentGroups
 * pairs bank and UPI records by group_id, and tileOf turns a pair into the texts of one tile. For
 * the form, formForEdit fills the texts from an account, applyScan merges what _parseUpiQr found,
 * checkBankForm reports errors and toBankAccountForm yields the cleaned values. _providerName,
 * which names the app behind a UPI ID, serves both the tiles and the scan.
 */
#include "dues/rules/PaymentAccountRules.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>
#include <QUrlQuery>

namespace paymentaccounts {

namespace {

const QString kDetailSeparator = QStringLiteral("  \u2022  ");

QString trimmedOf(const std::optional<QString> &text) {
    return text ? text->trimmed() : QString();
}

// A missing detail shows as "-".
QString detailOf(const std::optional<QString> &text) {
    // Only a truly empty text becomes the dash; one made of spaces is shown as it is.
    return text && !text->isEmpty() ? *text : QStringLiteral("-");
}

// The first of the texts that is not empty after trimming, trimmed.
QString firstFilled(std::initializer_list<QString> texts) {
    for (const QString &text : texts) {
        // The test is for emptiness alone, so callers trim first; a text of spaces passed in raw
        // would win.
        if (!text.isEmpty()) {
            return text;
        }
    }
    return {};
}

// Percent-decodes text as UTF-8; none when an escape is malformed or the bytes are not
// UTF-8, so a damaged QR is read as holding no value rather than a garbled one.
std::optional<QString> strictPercentDecode(const QString &text) {
    // Matches a "%" without two hex digits after it, such as "%4" or "%zz". This needs its own
    // check because fromPercentEncoding reports no error.
    static const QRegularExpression badEscape(QStringLiteral("%(?![0-9A-Fa-f]{2})"));
    if (badEscape.match(text).hasMatch()) {
        return std::nullopt;
    }
    const QByteArray bytes = QByteArray::fromPercentEncoding(text.toUtf8());
    // Stateless makes a character cut off at the end of the bytes an error, where a stateful
    // decoder would wait for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    // Ask only after the result has been turned into a QString, since that conversion is what does
    // the decoding.
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return decoded;
}

// A query value the way query components are read: "+" is a space, escapes decoded.
std::optional<QString> queryComponent(const QUrlQuery &query, const QString &key) {
    if (!query.hasQueryItem(key)) {
        return std::nullopt;
    }
    QString value = query.queryItemValue(key, QUrl::FullyEncoded);
    // The order matters: "+" becomes a space while "%2B" is still escaped, so "a+b%2Bc" reads as
    // "a b+c". Decoding first would turn the escaped plus into a space too.
    value.replace(QLatin1Char('+'), QLatin1Char(' '));
    return strictPercentDecode(value);
}

// The value after "?key=" or "&key=" anywhere in text, up to the next "&".
std::optional<QString> searchedValue(const QString &text, const QString &key) {
    // The key goes into the pattern unescaped, so it must be free of regex characters, as "pa" and
    // "pn" are. An empty value does not match, because at least one character is required.
    const QRegularExpression pattern(QStringLiteral("[?&]") + key + QStringLiteral("=([^&]+)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return strictPercentDecode(match.captured(1));
}

}  // namespace

// Groups come out in the order their ids first appear: ids 7, 3, 7 give two groups, the first
// holding both accounts of 7. Accounts without a group_id are left out.
QList<PaymentGroup> buildPaymentGroups(const QList<PaymentMethodResult> &accounts) {
    QList<PaymentGroup> groups;
    // Holds positions instead of pointers, because appending to groups may move its elements.
    QHash<qint64, qsizetype> indexOf;
    for (const PaymentMethodResult &account : accounts) {
        if (!account.group_id) {
            continue;
        }
        auto found = indexOf.constFind(*account.group_id);
        if (found == indexOf.constEnd()) {
            found = indexOf.insert(*account.group_id, groups.size());
            groups.append(PaymentGroup{});
        }
        PaymentGroup &group = groups[*found];
        // Everything that is not a bank goes to the UPI slot, a missing type included. A second
        // account for the same slot replaces the first.
        if (account.type && account.type->toUpper() == QLatin1String("BANK")) {
            group.bank = account;
        } else {
            group.upi = account;
        }
    }
    return groups;
}

bool isCurrentAccount(const PaymentMethodResult &account) {
    return account.account_type == QLatin1String("2") ||
           (account.account_type_label &&
            account.account_type_label->toLower() == QLatin1String("current"));
}

QString _bankTitle(const PaymentMethodResult &account) {
    const QString bank = firstFilled({trimmedOf(account.bank_name), trimmedOf(account.name)});
    // Whatever isCurrentAccount does not recognise is titled Saving, missing types included.
    return bank + QStringLiteral(" (") +
           (isCurrentAccount(account) ? QStringLiteral("Current") : QStringLiteral("Saving")) +
           QStringLiteral(" A/C)");
}

bool _isUpi(const PaymentMethodResult &account) {
    return account.payment_method_id == PaymentMethodResult::kUpi ||
           (account.type && account.type->toUpper() == QLatin1String("UPI"));
}

// A bank account takes the tile and shows its UPI partner as an extra line; a UPI account gets its
// own tile only when the group has no bank. A group with neither gives no tile.
std::optional<PaymentTile> tileOf(const PaymentGroup &group) {
    PaymentTile tile;
    if (group.bank) {
        const PaymentMethodResult &bank = *group.bank;
        tile.account = bank;
        tile.linkedUpi = group.upi;
        tile.title = _bankTitle(bank);
        tile.lines << detailOf(bank.account_holder) + kDetailSeparator + detailOf(bank.account_no);
        tile.lines << QStringLiteral("IFSC: ") + detailOf(bank.ifsc) + kDetailSeparator +
                          detailOf(bank.branch);
        const std::optional<PaymentMethodResult> &upi = group.upi;
        // The linked UPI record comes before the bank's own fields. ID and provider are chosen
        // separately, so each may come from a different record.
        const QString upiId =
            firstFilled({upi ? trimmedOf(upi->upi_id) : QString(), trimmedOf(bank.upi_id)});
        const QString provider = firstFilled(
            {upi ? trimmedOf(upi->provider_name) : QString(), trimmedOf(bank.provider_name)});
        // The provider is shown only beside an ID, never on a line alone.
        if (!upiId.isEmpty()) {
            tile.lines << (provider.isEmpty() ? upiId : upiId + kDetailSeparator + provider);
        }
        return tile;
    }
    if (!group.upi) {
        return std::nullopt;
    }
    const PaymentMethodResult &upi = *group.upi;
    tile.account = upi;
    tile.title = trimmedOf(upi.upi_id);
    if (tile.title.isEmpty()) {
        for (const std::optional<QString> &text : {upi.name, upi.bank_name, upi.upi_id}) {
            if (text) {
                tile.title = *text;
                break;
            }
        }
    }
    // A provider that was not sent is derived from the part of the ID after the "@".
    const QString provider =
        firstFilled({trimmedOf(upi.provider_name), _providerName(trimmedOf(upi.upi_id))});
    if (!provider.isEmpty()) {
        tile.lines << provider;
    }
    if (upi.account_holder && !upi.account_holder->isEmpty()) {
        tile.lines << *upi.account_holder;
    }
    tile.lines << QStringLiteral("UPI only (no bank account)");
    // The UPI slot also holds accounts of other types, so the button needs this check of its own.
    tile.qrButton = _isUpi(upi);
    return tile;
}

QString _providerName(const QString &upiId) {
    // Takes the part after the last "@" in lower case, so "YBL" and "ybl" both give "Phonepe". A
    // handle not in the table is returned in capitals, "abcd" as "ABCD", and an ID without "@"
    // gives an empty text.
    const qsizetype at = upiId.lastIndexOf(QLatin1Char('@'));
    if (at < 0) {
        return {};
    }
    const QString handle = upiId.mid(at + 1).toLower();
    static const QHash<QString, QString> apps{
        {QStringLiteral("ybl"), QStringLiteral("Phonepe")},
        {QStringLiteral("ibl"), QStringLiteral("Phonepe")},
        {QStringLiteral("axl"), QStringLiteral("Phonepe")},
        {QStringLiteral("paytm"), QStringLiteral("Paytm Payments")},
        {QStringLiteral("okaxis"), QStringLiteral("Google Pay")},
        {QStringLiteral("okhdfcbank"), QStringLiteral("Google Pay")},
        {QStringLiteral("oksbi"), QStringLiteral("Google Pay")},
        {QStringLiteral("okicici"), QStringLiteral("Google Pay")},
        {QStringLiteral("upi"), QStringLiteral("BHIM")},
        {QStringLiteral("apl"), QStringLiteral("Amazon Pay")},
    };
    return apps.value(handle, handle.toUpper());
}

bool isUpiIdForm(const QString &upiId) {
    // Allows exactly one "@" with at least one character on each side. Nothing is trimmed, so a
    // surrounding space fails.
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9._-]+@[A-Za-z0-9._-]+$"));
    return form.match(upiId).hasMatch();
}

// Tries three readings in turn: the whole text as a bare ID, a upi link's query, then a plain
// search for "pa" and "pn" anywhere in the text. Without a well-formed ID the result is none, even
// when a payee was found.
std::optional<UpiScanResult> _parseUpiQr(const QString &scanned) {
    const QString text = scanned.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    std::optional<QString> upiId;
    std::optional<QString> payee;
    if (text.contains(QLatin1Char('@')) && !text.contains(QLatin1String("://")) &&
        !text.contains(QLatin1Char('?'))) {
        upiId = text;
    } else {
        const QUrl url(text, QUrl::StrictMode);
        if (url.isValid() && url.scheme().toLower() == QLatin1String("upi")) {
            const QUrlQuery query(url.query(QUrl::FullyEncoded));
            upiId = queryComponent(query, QStringLiteral("pa"));
            payee = queryComponent(query, QStringLiteral("pn"));
        }
        // Reached with no ID when the text is not a valid upi link or its "pa" is missing, damaged
        // or empty. The search also serves links of other schemes that carry the same keys.
        if (!upiId || upiId->isEmpty()) {
            upiId = searchedValue(text, QStringLiteral("pa"));
        }
        if (!payee || payee->isEmpty()) {
            payee = searchedValue(text, QStringLiteral("pn"));
        }
    }
    // A QR is outside input: only an ID of the usual form may reach the form.
    if (!upiId || !isUpiIdForm(upiId->trimmed())) {
        return std::nullopt;
    }
    // The payee is optional and still untrimmed; applyScan trims it.
    return UpiScanResult{upiId->trimmed(), payee};
}

QString upiQrText(const QString &upiId) {
    // The "@" is written as "%40", while the listed marks stay as they are. The text holds the ID
    // alone, with no payee or amount.
    return QStringLiteral("upi://pay?pa=") + QString::fromLatin1(QUrl::toPercentEncoding(
                                                 upiId.trimmed(), QByteArrayLiteral("!'()*")));
}

// No value means no error. A blank number passes, since the field may be left empty; otherwise 6
// to 18 digits are needed, so 5 digits fail.
std::optional<QString> accountNoError(const QString &text) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{6,18}$"));
    const QString number = text.trimmed();
    if (number.isEmpty() || digits.match(number).hasMatch()) {
        return std::nullopt;
    }
    return QStringLiteral("Enter valid account number");
}

std::optional<QString> ifscError(const QString &text) {
    static const QRegularExpression ifsc(QStringLiteral("^[A-Z]{4}0[A-Z0-9]{6}$"));
    // Capitals are applied before the test, so a code typed in small letters passes.
    // toBankAccountForm applies the same change, so the form holds the code that was checked.
    const QString code = text.trimmed().toUpper();
    if (code.isEmpty() || ifsc.match(code).hasMatch()) {
        return std::nullopt;
    }
    return QStringLiteral("Enter valid IFSC code");
}

std::optional<QString> upiAppNameError(const QString &upiAppName, const QString &upiId) {
    // The rule runs one way: an ID needs an app name, but an app name without an ID is accepted.
    if (upiAppName.trimmed().isEmpty() && !upiId.trimmed().isEmpty()) {
        return QStringLiteral("Enter Bank Name/UPI App Name");
    }
    return std::nullopt;
}

BankFormErrors checkBankForm(const BankFormTexts &texts) {
    // The braces fill the result by position, so this order must follow the order of its members.
    return {accountNoError(texts.accountNo), ifscError(texts.ifsc),
            upiAppNameError(texts.upiAppName, texts.upiId)};
}

// Cleans the texts but checks none of them; a caller that wants the errors has to run
// checkBankForm. accountType is passed on untouched, as a code and not typed text.
BankAccountForm toBankAccountForm(const BankFormTexts &texts) {
    BankAccountForm form;
    form.accountHolder = texts.accountHolder.trimmed();
    form.accountNo = texts.accountNo.trimmed();
    form.accountType = texts.accountType;
    form.bankName = texts.bankName.trimmed();
    form.branch = texts.branch.trimmed();
    form.ifsc = texts.ifsc.trimmed().toUpper();
    form.providerName = texts.upiAppName.trimmed();
    form.upiId = texts.upiId.trimmed();
    return form;
}

BankFormTexts formForEdit(const PaymentMethodResult &account,
                          const std::optional<PaymentMethodResult> &linkedUpi) {
    BankFormTexts texts;
    const bool upiOnly = account.type && account.type->toUpper() == QLatin1String("UPI");
    // For a UPI account the bank fields stay empty, so its name does not turn up as a bank name.
    if (!upiOnly) {
        // The name steps in only when bank_name is absent; one that is present but empty is kept.
        texts.bankName = account.bank_name ? *account.bank_name : account.name.value_or(QString());
        texts.accountNo = account.account_no.value_or(QString());
        texts.ifsc = account.ifsc.value_or(QString());
        texts.branch = account.branch.value_or(QString());
    }
    texts.accountHolder = account.account_holder.value_or(QString());
    // Same preference as in tileOf, so the form opens with the ID the tile shows for a bank
    // account.
    texts.upiId = firstFilled(
        {linkedUpi ? trimmedOf(linkedUpi->upi_id) : QString(), trimmedOf(account.upi_id)});
    texts.upiAppName = firstFilled({linkedUpi ? trimmedOf(linkedUpi->provider_name) : QString(),
                                    trimmedOf(account.provider_name)});
    texts.accountType =
        isCurrentAccount(account) ? QStringLiteral("current") : QStringLiteral("savings");
    return texts;
}

// A scan replaces the UPI ID outright, but fills the account holder only when that is blank, so a
// typed holder is kept. The app name becomes the payee, else the app behind the ID; when both are
// empty the old text stays.
BankFormTexts applyScan(BankFormTexts texts, const UpiScanResult &scan) {
    texts.upiId = scan.upiId;
    const QString payee = scan.payeeName ? scan.payeeName->trimmed() : QString();
    if (!payee.isEmpty()) {
        texts.upiAppName = payee;
    } else if (const QString app = _providerName(scan.upiId); !app.isEmpty()) {
        texts.upiAppName = app;
    }
    if (texts.accountHolder.trimmed().isEmpty() && !payee.isEmpty()) {
        texts.accountHolder = payee;
    }
    return texts;
}

QStringList upiIdsOf(const QList<PaymentMethodResult> &upiAccounts) {
    QStringList ids;
    for (const PaymentMethodResult &account : upiAccounts) {
        // Accounts without an ID are skipped, so positions in the result need not match those in
        // the input.
        if (account.upi_id && !account.upi_id->isEmpty()) {
            ids << *account.upi_id;
        }
    }
    return ids;
}

}  // namespace paymentaccounts
