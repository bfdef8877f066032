/*
 * Splits the amount due of one bill over the payment accounts and sends the split to be settled.
 * The accounts come from the shared CommonProvider; rebuildRows turns them into rows of fields,
 * kept in m_rows under the account id, whenever the list changes. Each edit of an amount leads to
 * refresh, which works out the sums and messages anew from the field texts, so no total is stored.
 * Settle goes through _confirmAndSubmit, the confirmation box and _submit, which builds the
 * payments and calls the restaurant state. The sheet closes after a successful reply and stays
 * open with its amounts after a failed one.
 */
#include "billview/settle/SettleBillSheet.h"

#include <QClipboard>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/Tappable.h"
#include "components/ThemePalette.h"
#include "core/async/AfterFirstFrame.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "state/CommonProvider.h"
#include "state/restaurant/RestaurantProvider.h"
#include "ui/AdaptiveSheet.h"
#include "ui/NavRoute.h"
#include "ui/Util.h"

namespace {

const QColor settleRed(0xD3, 0x2F, 0x2F);

CommonProvider *settleCommon() {
    return appContainer().read(commonProvider);
}

// Without a valid color the label gets no style of its own and takes the colour its surroundings
// set, such as the sheet's QLabel rule that depends on the theme. A label given a color keeps it
// in both themes.
QLabel *settleLabel(const QString &text, QWidget *parent, int px, int weight,
                    const QColor &color = QColor()) {
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(px);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    if (color.isValid()) {
        label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    }
    return label;
}

QPushButton *settleSheetButton(const QString &text, bool filled, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setMinimumHeight(44);
    button->setCursor(Qt::PointingHandCursor);
    // The style is passed as a function and not as a finished text, so the theme's colours are
    // looked up whenever it is called.
    ThemePalette::followStyle(button, [filled] {
        return filled ? QStringLiteral(
                            "QPushButton { background: %1; color: white; border: none; "
                            "border-radius: 10px; font-weight: 600; padding: 0 16px; }")
                            .arg(appPrimaryColor)
                      : QStringLiteral(
                            "QPushButton { background: transparent; color: %1; border: "
                            "1px solid %1; border-radius: 10px; font-weight: 600; "
                            "padding: 0 16px; }")
                            .arg(ThemePalette::accentInk().name());
    });
    return button;
}

QString settleFieldStyle() {
    return QStringLiteral(
               "QLineEdit { border: 1px solid #BDBDBD; border-radius: 8px; padding: 6px "
               "8px; background: %1; color: %2; }")
        .arg(appIsDark ? QStringLiteral("#2A2A2A") : QStringLiteral("white"),
             appIsDark ? QStringLiteral("white") : QStringLiteral("#212121"));
}

// The confirmation before a settlement: true for "Yes, Settle".
class SettleConfirmBox final : public QWidget {
public:
    SettleConfirmBox(const QString &amount, QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("settleConfirm"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(20, 20, 20, 20);
        column->setSpacing(14);
        column->addWidget(settleLabel(QStringLiteral("Confirm Settlement"), this, 17, 700));
        QLabel *text = settleLabel(
            QStringLiteral("Are you sure you want to settle ₹") + amount + QLatin1Char('?'), this,
            14, 400);
        text->setWordWrap(true);
        column->addWidget(text);
        auto *buttons = new QHBoxLayout();
        QPushButton *no = settleSheetButton(QStringLiteral("Cancel"), false, this);
        no->setObjectName(QStringLiteral("settleConfirmNo"));
        QPushButton *yes = settleSheetButton(QStringLiteral("Yes, Settle"), true, this);
        yes->setObjectName(QStringLiteral("settleConfirmYes"));
        buttons->addWidget(no, 1);
        buttons->addWidget(yes, 1);
        column->addLayout(buttons);
        connect(no, &QPushButton::clicked, this, [this] { answer(false); });
        connect(yes, &QPushButton::clicked, this, [this] { answer(true); });
    }

private:
    // The answer travels as the route's value. A box dismissed in another way gives no true, and
    // _confirmAndSubmit takes that as a no.
    void answer(bool yes) {
        if (NavRoute *route = NavRoute::of(this)) {
            route->close(yes);
        }
    }
};

}  // namespace

SettleBillSheet::SettleBillSheet(SettleBillSheetArgs args, QWidget *parent)
    : QWidget(parent), m_args(std::move(args)) {
    setObjectName(QStringLiteral("settleBillSheet"));
    setAttribute(Qt::WA_StyledBackground);
    ThemePalette::followStyle(this, [] {
        return QStringLiteral("#settleBillSheet { background: %1; } QLabel { color: %2; }")
            .arg(appIsDark ? QStringLiteral("#1E1E1E") : QStringLiteral("white"),
                 appIsDark ? QStringLiteral("white") : QStringLiteral("#212121"));
    });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);

    auto *header = new QHBoxLayout();
    header->addWidget(settleLabel(QStringLiteral("Settle Amount"), this, 18, 700), 1);
    QLabel *due = settleLabel(QStringLiteral("Amount due: ₹") + money(m_args.dueAmount), this, 14,
                              600, settleRed);
    due->setObjectName(QStringLiteral("settleDue"));
    header->addWidget(due);
    column->addLayout(header);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("settleRows"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Built without a parent, since setWidget below takes ownership.
    m_rowsBox = new QWidget();
    m_rowsLayout = new QVBoxLayout(m_rowsBox);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(12);
    m_scroll->setWidget(m_rowsBox);
    m_scroll->viewport()->setAutoFillBackground(false);
    // setWidget turns the widget's background fill on, so this must follow it for the sheet's own
    // background to show through.
    m_rowsBox->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    column->addWidget(divider);

    auto *enteredRow = new QHBoxLayout();
    enteredRow->addWidget(settleLabel(QStringLiteral("Entered"), this, 14, 400), 1);
    m_entered = settleLabel(QString(), this, 14, 700);
    m_entered->setObjectName(QStringLiteral("settleEntered"));
    enteredRow->addWidget(m_entered);
    column->addLayout(enteredRow);
    auto *restRow = new QHBoxLayout();
    m_restLabel = settleLabel(QString(), this, 14, 400);
    m_restLabel->setObjectName(QStringLiteral("settleRestLabel"));
    restRow->addWidget(m_restLabel, 1);
    m_rest = settleLabel(QString(), this, 14, 700);
    m_rest->setObjectName(QStringLiteral("settleRest"));
    restRow->addWidget(m_rest);
    column->addLayout(restRow);
    m_summaryError = settleLabel(QString(), this, 12, 500, settleRed);
    m_summaryError->setObjectName(QStringLiteral("settleSummaryError"));
    m_summaryError->setWordWrap(true);
    column->addWidget(m_summaryError);

    auto *buttons = new QHBoxLayout();
    m_settle = settleSheetButton(QStringLiteral("Settle"), true, this);
    m_settle->setObjectName(QStringLiteral("settleSubmit"));
    QPushButton *cancel = settleSheetButton(QStringLiteral("Cancel"), false, this);
    cancel->setObjectName(QStringLiteral("settleCancel"));
    buttons->addWidget(m_settle, 1);
    buttons->addWidget(cancel, 1);
    column->addLayout(buttons);
    connect(m_settle, &QPushButton::clicked, this, [this] { _confirmAndSubmit(); });
    connect(cancel, &QPushButton::clicked, this, [this] { closeSheet(); });

    connect(settleCommon(), &CommonProvider::changed, this, [this] { rebuildRows(); });
    // Builds from what is loaded by now. With an empty list and nothing asked for yet this shows
    // the spinner, not the text that no methods were found.
    rebuildRows();
    runAfterFirstFrame(this, [this] {
        // A list another screen loaded is used as it is.
        if (settleCommon()->paymentMethods().isEmpty()) {
            // Set before the request, because the flag decides what an empty list means: before
            // it, "still to be asked for"; after it, "none found" unless a load is running. The
            // rebuild below then shows whichever applies.
            m_askedForAccounts = true;
            settleCommon()->getpayment_method_list(this);
            rebuildRows();
        }
    });
}

SettleBillSheet::~SettleBillSheet() = default;

void SettleBillSheet::show(QWidget *context, SettleBillSheetArgs args) {
    Util::AdaptiveSheetOptions options;
    options.showCloseButton = false;
    Util::showAdaptiveSheet(
        context,
        [args = std::move(args)](QWidget *parent) -> QWidget * {
            auto *sheet = new SettleBillSheet(args, parent);
            if (QWidget *top = parent != nullptr ? parent->window() : nullptr) {
                // Nine tenths of the window's height, so 720 in a window of 800. Whole-number
                // arithmetic: multiplying first keeps 9 / 10 from becoming 0.
                sheet->setMinimumHeight(top->height() * 9 / 10);
            }
            return sheet;
        },
        {}, options);
}

// --- Payment-account rules

Decimal SettleBillSheet::_parse(const QString &text) {
    const std::optional<Decimal> value = Decimal::parse(QStringView(text).trimmed());
    // Text that is blank, cannot be parsed or parses only approximately counts as zero. The sums
    // can so be taken at every keystroke without a separate error path.
    return value && !value->isApproximate() ? *value : Decimal();
}

// The id or the name is enough, so an account named "Petty Cash" counts as well. The answer
// decides several things: a cash row has no reference field and no copy button, its payment
// carries no "utr", and _fieldError words its message differently.
bool SettleBillSheet::_isCash(const PaymentMethodResult &account) {
    return account.id == PaymentMethodResult::kCash ||
           account.name.value_or(QString()).toLower().contains(QLatin1String("cash"));
}

QString SettleBillSheet::_firstNonEmpty(const QList<std::optional<QString>> &candidates) {
    for (const std::optional<QString> &candidate : candidates) {
        if (!candidate) {
            continue;
        }
        const QString text = candidate->trimmed();
        // The word "null" in any case counts as missing, so it is neither shown in a label nor
        // offered for copying.
        if (!text.isEmpty() && text.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0) {
            return text;
        }
    }
    return {};
}

QString SettleBillSheet::_upiOf(const PaymentMethodResult &account) {
    const QString upi = _firstNonEmpty({account.upi_id});
    if (!upi.isEmpty()) {
        return upi;
    }
    // Without a UPI id of its own, the account's name is searched for one: "Counter shop.1@bank"
    // gives "shop.1@bank". Static, so the pattern is built once.
    static const QRegularExpression handle(QStringLiteral("[\\w.\\-]+@[\\w]+"));
    const QRegularExpressionMatch match = handle.match(account.name.value_or(QString()));
    return match.hasMatch() ? match.captured(0) : QString();
}

QString SettleBillSheet::_bankAccountOf(const PaymentMethodResult &account) {
    return _firstNonEmpty({account.account_no});
}

QString SettleBillSheet::money(const Decimal &amount) {
    QString text = amount.rounded(2).toString();
    // Whole amounts are shown without decimals: "250.00" becomes "250". A tiny negative that
    // rounds to "-0.00" is cut to "-0" here and shown as "0" below, which matters for a remainder
    // inside the tolerance of exceeds().
    if (text.endsWith(QLatin1String(".00"))) {
        text.chop(3);
    }
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// Name "Main", UPI id "shop@bank" and account number 1234 give "Main (shop@bank | A/C 1234)". What
// the name already contains is not repeated, which also covers a UPI id that _upiOf found in the
// name itself.
QString SettleBillSheet::_labelOf(const PaymentMethodResult &account) {
    const QString name = account.name.value_or(QString());
    if (_isCash(account)) {
        return name;
    }
    QStringList extras;
    const QString upi = _upiOf(account);
    if (!upi.isEmpty() && !name.contains(upi)) {
        extras << upi;
    }
    const QString number = _bankAccountOf(account);
    if (!number.isEmpty() && !name.contains(number)) {
        extras << QStringLiteral("A/C ") + number;
    }
    return extras.isEmpty() ? name
                            : name + QStringLiteral(" (") + extras.join(QStringLiteral(" | ")) +
                                  QLatin1Char(')');
}

// --- Sums

std::optional<qint64> SettleBillSheet::keyOf(const PaymentMethodResult &account) {
    return account.id;
}

const SettleBillSheet::Row *SettleBillSheet::rowOf(const PaymentMethodResult &account) const {
    const std::optional<qint64> key = keyOf(account);
    if (!key) {
        return nullptr;
    }
    // The pointer leads into m_rows and holds until that is changed, so it must not be kept across
    // rebuildRows.
    const auto it = m_rows.constFind(*key);
    return it == m_rows.constEnd() ? nullptr : &*it;
}

QLineEdit *SettleBillSheet::amountField(const PaymentMethodResult &account) const {
    const Row *row = rowOf(account);
    return row != nullptr ? row->amount.data() : nullptr;
}

QLineEdit *SettleBillSheet::referenceField(const PaymentMethodResult &account) const {
    const Row *row = rowOf(account);
    return row != nullptr ? row->reference.data() : nullptr;
}

// An account without a field counts as zero, so the sums can go over all accounts without testing
// for rows.
Decimal SettleBillSheet::amountOf(const PaymentMethodResult &account) const {
    const QLineEdit *field = amountField(account);
    return field != nullptr ? _parse(field->text()) : Decimal();
}

Decimal SettleBillSheet::_totalOf() const {
    Decimal total;
    for (const PaymentMethodResult &account : m_accounts) {
        total += amountOf(account);
    }
    return total;
}

Decimal SettleBillSheet::_remainingOf() const {
    const Decimal rest = m_args.dueAmount - _totalOf();
    // Never below zero: with 500 due and 620 entered the rest is 0, and _onAmountFocus then fills
    // in nothing.
    return rest.isNegative() ? Decimal() : rest;
}

bool SettleBillSheet::exceeds() const {
    // A total up to 0.001 above the due amount is let through, so a difference finer than the
    // fields can express raises no message. With 500 due, 500.01 exceeds and 500 does not.
    return _totalOf() > m_args.dueAmount + *Decimal::parse(std::string_view("0.001"));
}

bool SettleBillSheet::matches() const {
    Decimal gap = _totalOf() - m_args.dueAmount;
    if (gap.isNegative()) {
        gap = -gap;
    }
    // The fields take two decimals while the due amount may have more. With 100.004 due, the
    // prefilled text is "100", the gap is 0.004 and the bill can be settled; 99.99 against 100 is
    // off by 0.01 and cannot. This is the condition for settling.
    return gap < *Decimal::parse(std::string_view("0.005"));
}

// Gives the message under one row, empty when there is none. A row with nothing entered gets no
// message, since reducing it could not help, and no row gets one while the total is within the due
// amount.
QString SettleBillSheet::_fieldError(const PaymentMethodResult &account) const {
    const Decimal own = amountOf(account);
    if (own.isNegative() || own.isZero() || !exceeds()) {
        return {};
    }
    const Decimal entered = _totalOf();
    if (!_isCash(account)) {
        Decimal cash;
        for (const PaymentMethodResult &other : m_accounts) {
            if (_isCash(other)) {
                cash += amountOf(other);
            }
        }
        // Cash is named first as the amount to reduce, so the non-cash rows point there as long as
        // any cash is entered.
        if (!cash.isNegative() && !cash.isZero()) {
            return QStringLiteral("Cash already has ₹") + money(cash) +
                   QStringLiteral(". Reduce the Cash amount first.");
        }
        // What the other rows leave for this one. With 500 due, 300 in one row and 250 in another,
        // the first is told 250 and the second 200. If the others alone are above the due amount
        // this would be negative and is shown as 0.
        Decimal left = m_args.dueAmount - (entered - own);
        if (left.isNegative()) {
            left = Decimal();
        }
        return QStringLiteral("Only ₹") + money(left) +
               QStringLiteral(" is left to settle. Reduce another method's amount first.");
    }
    // Cash entered by itself, say 600 with 500 due, is measured against the whole due amount.
    const Decimal others = entered - own;
    if (others.isNegative() || others.isZero()) {
        return QStringLiteral("Amount cannot be more than ₹") + money(m_args.dueAmount) +
               QLatin1Char('.');
    }
    // The non-cash rows say what to change.
    return {};
}

// Builds one object per account with a positive amount, in the order of the rows. The ordered type
// keeps the keys in the order they are set. An empty array means that nothing was entered, which
// _submit tests for.
nlohmann::ordered_json SettleBillSheet::paymentsList() const {
    nlohmann::ordered_json payments = nlohmann::ordered_json::array();
    for (const PaymentMethodResult &account : m_accounts) {
        const Decimal amount = amountOf(account);
        if (amount.isNegative() || amount.isZero() || !account.id) {
            continue;
        }
        nlohmann::ordered_json entry = nlohmann::ordered_json::object();
        // The two kinds of bill use different names for the account's id.
        entry[m_args.isWalkIn ? "payment_mode_id" : "payment_mode"] = *account.id;
        const Decimal whole = Decimal::fromWhole(amount.truncated());
        // A whole amount goes out as an integer, so 500.00 is sent as 500; 99.5 fails this test
        // and keeps its decimals.
        if (whole == amount) {
            entry["amount"] = amount.truncated();
        } else {
            // The exact text of what was typed, as a JSON number.
            entry["amount"] = nlohmann::ordered_json::parse(amount.toString().toStdString());
        }
        const QLineEdit *reference = referenceField(account);
        const QString utr = reference != nullptr ? reference->text().trimmed() : QString();
        // An empty reference is left out altogether instead of being sent as an empty text.
        if (!_isCash(account) && !utr.isEmpty()) {
            entry["utr"] = utr.toStdString();
        }
        payments.push_back(std::move(entry));
    }
    return payments;
}

// --- Rows

void SettleBillSheet::rebuildRows() {
    CommonProvider *common = settleCommon();
    const QList<PaymentMethodResult> &loaded = common->paymentMethods();
    QList<qint64> before;
    for (const PaymentMethodResult &account : std::as_const(m_accounts)) {
        // Ids are compared in order, with -1 standing for a missing one, so a changed order also
        // counts as a new list.
        before << account.id.value_or(-1);
    }
    QList<qint64> now;
    for (const PaymentMethodResult &account : loaded) {
        now << account.id.value_or(-1);
    }
    // An empty list means "waiting" while a load runs or before the first request, and "no
    // methods" otherwise.
    const bool waiting = loaded.isEmpty() && (common->isMethodListLoading() || !m_askedForAccounts);
    // The provider also signals changes that leave the accounts alone. Keeping the fields then
    // saves focus and caret in the middle of typing. Two empty lists must not count as the same,
    // or the spinner could never give way to the text for no methods.
    const bool sameRows = before == now && !m_accounts.isEmpty();
    if (sameRows) {
        m_accounts = loaded;
        refresh();
        return;
    }

    // Typed texts stay with their accounts when the list is loaded again.
    QHash<qint64, std::pair<QString, QString>> typed;
    // Read out before the old fields go. The texts are kept by id, so they follow an account that
    // moved in the list; those of an account no longer listed are dropped.
    for (auto it = m_rows.constBegin(); it != m_rows.constEnd(); ++it) {
        typed.insert(it.key(), {it->amount ? it->amount->text() : QString(),
                                it->reference ? it->reference->text() : QString()});
    }
    m_rows.clear();
    // Cleared before the widgets are hidden: the keys are plain pointers to the fields, and hiding
    // a focused field sends a FocusOut to eventFilter, which must not find it any more.
    m_fieldKeys.clear();
    // Empties the layout completely, the stretch at its end included, which is why each way
    // through this method adds a new one.
    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands the item over, so it is freed here; this does not delete the widget, which
        // goes by deleteLater above.
        delete item;
    }
    m_accounts = loaded;

    if (m_accounts.isEmpty()) {
        if (waiting) {
            auto *spinner = new Loading(36, m_rowsBox);
            spinner->setObjectName(QStringLiteral("settleAccountsLoading"));
            m_rowsLayout->addWidget(spinner, 0, Qt::AlignHCenter);
        } else {
            QLabel *none =
                settleLabel(QStringLiteral("No payment methods found"), m_rowsBox, 14, 500);
            none->setObjectName(QStringLiteral("settleNoAccounts"));
            m_rowsLayout->addWidget(none, 0, Qt::AlignHCenter);
        }
        m_rowsLayout->addStretch(1);
        refresh();
        return;
    }

    // Digits, one point and at most two decimals, with no sign: "12.34" can be typed, "12.345" and
    // "-5" cannot. The empty text passes, so a field can be cleared.
    static const QRegularExpression amountPattern(QStringLiteral("\\d*\\.?\\d{0,2}"));
    for (const PaymentMethodResult &account : std::as_const(m_accounts)) {
        auto *box = new QWidget(m_rowsBox);
        auto *rowColumn = new QVBoxLayout(box);
        rowColumn->setContentsMargins(0, 0, 0, 0);
        rowColumn->setSpacing(6);
        auto *labelRow = new QHBoxLayout();
        QLabel *label = settleLabel(_labelOf(account), box, 12, 700);
        label->setWordWrap(true);
        // Room for two lines of text, so a long name with its UPI id and account number cannot
        // push the fields far down.
        label->setMaximumHeight(label->fontMetrics().lineSpacing() * 2 + 2);
        label->setObjectName(QStringLiteral("settleLabel_") +
                             QString::number(account.id.value_or(0)));
        labelRow->addWidget(label, 1);
        const bool cash = _isCash(account);
        const QString upi = _upiOf(account);
        const QString number = _bankAccountOf(account);
        if (!cash && (!upi.isEmpty() || !number.isEmpty())) {
            auto *copy = new Tappable(
                new MaterialIcon(QStringLiteral("file_copy"), 16, QColor(0x75, 0x75, 0x75)),
                [this, upi, number] {
                    // One button serves both: the UPI id is copied if there is one, else the
                    // account number. Both were taken when the row was built.
                    if (!upi.isEmpty()) {
                        _copy(QStringLiteral("UPI ID"), upi);
                    } else {
                        _copy(QStringLiteral("A/C No"), number);
                    }
                },
                box);
            copy->setObjectName(QStringLiteral("settleCopy_") +
                                QString::number(account.id.value_or(0)));
            labelRow->addWidget(copy);
        }
        rowColumn->addLayout(labelRow);

        auto *fields = new QHBoxLayout();
        fields->setSpacing(8);
        auto *amount = new QLineEdit(box);
        amount->setPlaceholderText(QStringLiteral("Amount"));
        ThemePalette::followStyle(amount, settleFieldStyle);
        amount->setValidator(new QRegularExpressionValidator(amountPattern, amount));
        amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        auto *rupee = new QLabel(QStringLiteral("₹"), box);
        fields->addWidget(rupee);
        fields->addWidget(amount, 1);
        Row row;
        row.amount = amount;
        if (!cash) {
            auto *reference = new QLineEdit(box);
            reference->setPlaceholderText(QStringLiteral("UTR / Reference"));
            ThemePalette::followStyle(reference, settleFieldStyle);
            // textEdited does not fire for setText, so upper-casing does not call itself. setText
            // moves the caret to the end, hence it is put back where the user was typing.
            connect(reference, &QLineEdit::textEdited, reference, [reference](const QString &text) {
                const int caret = reference->cursorPosition();
                reference->setText(text.toUpper());
                reference->setCursorPosition(caret);
            });
            fields->addWidget(reference, 1);
            row.reference = reference;
        }
        rowColumn->addLayout(fields);
        QLabel *error = settleLabel(QString(), box, 12, 400, settleRed);
        error->setWordWrap(true);
        error->hide();
        rowColumn->addWidget(error);
        row.error = error;
        m_rowsLayout->addWidget(box);
        box->show();

        // The kept text is put in before the field is in m_rows and before textChanged is
        // connected. Restoring therefore starts no refresh over half-built rows; the one at the
        // end covers them all.
        if (const std::optional<qint64> key = keyOf(account)) {
            amount->setObjectName(QStringLiteral("settleAmount_") + QString::number(*key));
            if (row.reference) {
                row.reference->setObjectName(QStringLiteral("settleUtr_") + QString::number(*key));
            }
            const auto kept = typed.constFind(*key);
            if (kept != typed.constEnd()) {
                amount->setText(kept->first);
                if (row.reference) {
                    row.reference->setText(kept->second);
                }
            }
            m_rows.insert(*key, row);
            m_fieldKeys.insert(amount, *key);
            // Focus changes of the field arrive in eventFilter, which finds the account again
            // through m_fieldKeys.
            amount->installEventFilter(this);
            connect(amount, &QLineEdit::textChanged, this, [this] { refresh(); });
        } else {
            amount->setEnabled(false);
            if (row.reference) {
                row.reference->setEnabled(false);
            }
        }
    }
    m_rowsLayout->addStretch(1);
    refresh();
}

// Puts the whole due amount into one account, the default one if it is listed and the first
// otherwise. It happens once per sheet, so an amount the user clears or moves is not filled in
// again, even after the accounts are reloaded.
void SettleBillSheet::_prefillDefaultAmount() {
    if (m_prefilled || m_accounts.isEmpty()) {
        return;
    }
    // Set before the field is written: setText emits textChanged, which runs refresh and with it
    // this method again, and the flag ends that at once.
    m_prefilled = true;
    const PaymentMethodResult *target = &m_accounts.first();
    if (m_args.defaultAccountId) {
        for (const PaymentMethodResult &account : std::as_const(m_accounts)) {
            if (account.id == m_args.defaultAccountId) {
                target = &account;
                break;
            }
        }
    }
    if (QLineEdit *field = amountField(*target)) {
        field->setText(money(m_args.dueAmount));
    }
}

// Brings the summary, the row messages and the button in line with the fields. It may be called at
// any time and is the one place where these texts are set, so code that changes an amount, the
// accounts or m_submitting has to end here.
void SettleBillSheet::refresh() {
    _prefillDefaultAmount();
    const Decimal entered = _totalOf();
    m_entered->setText(QStringLiteral("₹") + money(entered));
    if (exceeds()) {
        m_restLabel->setText(QStringLiteral("Exceeds due by"));
        m_rest->setText(QStringLiteral("₹") + money(entered - m_args.dueAmount));
        m_rest->setStyleSheet(QStringLiteral("color: %1;").arg(settleRed.name()));
        m_summaryError->setText(QStringLiteral("Total cannot be more than the amount due."));
    } else {
        m_restLabel->setText(QStringLiteral("Remaining"));
        m_rest->setText(QStringLiteral("₹") + money(m_args.dueAmount - entered));
        m_rest->setStyleSheet(QString());
        // True for an amount that was begun but falls short. With 500 due and 300 entered, the
        // message says 200 are still remaining; with nothing entered there is no message.
        const bool partly = !matches() && !entered.isNegative() && !entered.isZero();
        m_summaryError->setText(partly ? QStringLiteral("Settle the full amount: ₹") +
                                             money(m_args.dueAmount - entered) +
                                             QStringLiteral(" still remaining.")
                                       : QString());
    }
    m_summaryError->setVisible(!m_summaryError->text().isEmpty());
    for (const PaymentMethodResult &account : std::as_const(m_accounts)) {
        const Row *row = rowOf(account);
        // Accounts without an id have no entry in m_rows and so no message to update.
        if (row == nullptr || !row->error) {
            continue;
        }
        const QString error = _fieldError(account);
        row->error->setText(error);
        row->error->setVisible(!error.isEmpty());
    }
    // The button stays enabled during a request and changes its text; _confirmAndSubmit is what
    // ignores a further press.
    m_settle->setText(m_submitting ? QStringLiteral("Settling...") : QStringLiteral("Settle"));
}

// Watches the amount fields without taking the event from them: the base class's answer is
// returned, so a field still handles its own focus.
bool SettleBillSheet::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        const auto key = m_fieldKeys.constFind(watched);
        if (key != m_fieldKeys.constEnd()) {
            for (const PaymentMethodResult &account : std::as_const(m_accounts)) {
                if (account.id == *key) {
                    _onAmountFocus(account, event->type() == QEvent::FocusIn);
                    break;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SettleBillSheet::_onAmountFocus(const PaymentMethodResult &account, bool hasFocus) {
    QLineEdit *field = amountField(account);
    // Fills an empty field on entering it; a field that already has text is the user's and is left
    // alone.
    if (!hasFocus || field == nullptr || !field->text().trimmed().isEmpty()) {
        return;
    }
    const Decimal rest = _remainingOf();
    if (rest.isNegative() || rest.isZero()) {
        return;
    }
    // With 500 due and 200 in cash, entering an empty field puts 300 there. The text change runs
    // refresh, which then finds the full amount.
    field->setText(money(rest));
    field->setCursorPosition(int(field->text().size()));
}

void SettleBillSheet::_copy(const QString &label, const QString &value) {
    QGuiApplication::clipboard()->setText(value);
    Util::showSnackBar(this, label + QStringLiteral(" copied"));
}

// --- Settling

void SettleBillSheet::_confirmAndSubmit() {
    // An amount that does not match is not reported here, because refresh already shows what is
    // wrong next to the fields.
    if (!matches() || m_submitting) {
        return;
    }
    const QString amount = money(_totalOf());
    const QPointer<SettleBillSheet> self(this);
    Util::AdaptiveSheetOptions options;
    options.maxDialogWidth = 420;
    options.showCloseButton = false;
    Util::showAdaptiveSheet(
        this, [amount](QWidget *parent) { return new SettleConfirmBox(amount, parent); },
        Completion<QVariant>(this,
                             [self](const QVariant &answer) {
                                 // The sheet may be gone by the time the answer comes, hence the
                                 // pointer test. An invalid value from a dismissal gives false.
                                 if (self && answer.toBool()) {
                                     self->_submit();
                                 }
                             }),
        options);
}

void SettleBillSheet::_submit() {
    const nlohmann::ordered_json payments = paymentsList();
    // Reached with nothing due: zero entered against zero matches, so the confirmation is offered
    // although there is no payment to send.
    if (payments.empty()) {
        Util::showSnackBar(this, QStringLiteral("Enter an amount to settle"));
        return;
    }
    // Tested again because the confirmation ran in between: an account list loaded meanwhile
    // rebuilds the rows, and an account that left it takes its amount with it.
    if (!matches()) {
        Util::showSnackBar(
            this, QStringLiteral("Please settle the full amount of ₹") + money(m_args.dueAmount));
        return;
    }
    // Guards the dereference of billId further down; bills that are not walk-in go by business and
    // order id instead.
    if (m_args.isWalkIn && !m_args.billId) {
        Util::showSnackBar(this, QStringLiteral("Bill id missing"));
        return;
    }
    // Set before the request is made, so that even an immediate reply finds the flag on and can
    // clear it.
    m_submitting = true;
    refresh();
    RestaurantProvider *restaurant = appContainer().read(restaurantProvider);
    const QPointer<SettleBillSheet> self(this);
    const bool walkIn = m_args.isWalkIn;
    // No context on the request: a sheet closed meanwhile leaves the outcome alone.
    auto settled = [self, walkIn](bool ok) {
        if (!self) {
            return;
        }
        self->m_submitting = false;
        self->refresh();
        // After a failure the sheet stays open with its amounts and references, ready for another
        // try.
        if (!ok) {
            return;
        }
        // A walk-in bill has no part in the reload below, so its sheet closes straight away.
        if (walkIn) {
            self->closeSheet();
            return;
        }
        appContainer()
            .read(restaurantProvider)
            ->refreshSettlements(self, Completion<bool>([self](bool) {
                                     if (self) {
                                         self->closeSheet();
                                     }
                                 }));
    };
    if (walkIn) {
        restaurant->WalkinSettleBill(*m_args.billId, this, payments, m_args.dueAmount,
                                     std::move(settled));
    } else {
        restaurant->SettleBill(m_args.businessId, this, m_args.orderId, payments, m_args.dueAmount,
                               std::move(settled));
    }
}

void SettleBillSheet::closeSheet() {
    // Closes without a value, after settling as after Cancel, so the opener cannot tell the two
    // apart by it. Outside a route nothing happens.
    if (NavRoute *route = NavRoute::of(this)) {
        route->close();
    }
}
