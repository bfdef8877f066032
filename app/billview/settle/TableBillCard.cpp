/*
 * Draws one bill as a card: title, table and status on the left, buttons on the right, and the
 * total, paid and due amounts below a divider. valuesOf turns a SettlementBill into the plain
 * values the card shows, and the constructor builds all child widgets from them once. The values
 * stay in the card because the buttons look up their callbacks there at click time. Status text
 * and amount due are judged separately: the text sets the badge, the due decides on the Settle
 * button and the last row.
 */
#include "billview/settle/TableBillCard.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "billview/figures/BillFigures.h"
#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"
#include "models/SettlementListModel.h"

namespace {

const QColor tableCardGreen(0x16, 0xA3, 0x4A);
const QColor tableCardAmber(0xF5, 0x9E, 0x0B);
const QColor tableCardRed(0xDC, 0x26, 0x26);
const QColor tableCardBlue(0x25, 0x63, 0xEB);

// An invalid colour, the default, leaves the label without a style sheet of its own, so it takes
// the text colour from the card's QLabel rule. A valid one is set on the label itself and wins
// over that rule.
QLabel *tableCardLabel(const QString &text, QWidget *parent, int px, int weight,
                       const QColor &color = QColor()) {
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(px);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    if (color.isValid()) {
        label->setStyleSheet(
            QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    }
    return label;
}

}  // namespace

TableBillCard::TableBillCard(TableBillCardValues values, QWidget *parent)
    : QWidget(parent), m_values(std::move(values)) {
    // The style rule below selects by this object name, so the two must stay the same.
    // WA_StyledBackground is needed as well: without it a plain QWidget subclass does not paint
    // the background and border from its style sheet.
    setObjectName(QStringLiteral("TableBillCard"));
    setAttribute(Qt::WA_StyledBackground);
    ThemePalette::followStyle(this, [] {
        const QColor text = appIsDark ? QColor(Qt::white) : QColor(0x21, 0x21, 0x21);
        return QStringLiteral(
                   "#TableBillCard { background: %1; border: 1px solid %2; "
                   "border-radius: 12px; } QLabel { color: %3; }")
            .arg(appIsDark ? QStringLiteral("#263238") : QStringLiteral("white"),
                 appIsDark ? QStringLiteral("#37474F") : QStringLiteral("#E5E7EB"), text.name());
    });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);

    auto *top = new QHBoxLayout();
    auto *left = new QVBoxLayout();
    left->setSpacing(4);
    QLabel *title = tableCardLabel(m_values.cardTitle, this, 15, 700);
    title->setObjectName(QStringLiteral("tableCardTitle"));
    left->addWidget(title);
    if (!m_values.tableName.isEmpty()) {
        QLabel *table = tableCardLabel(m_values.tableName, this, 13, 400, QColor(0x75, 0x75, 0x75));
        table->setObjectName(QStringLiteral("tableCardTable"));
        left->addWidget(table);
    }
    const QColor statusColor = _statusColor(m_values.statusText);
    QLabel *status = tableCardLabel(_statusLabel(m_values.statusText), this, 12, 600);
    status->setObjectName(QStringLiteral("tableCardStatus"));
    // The badge uses the status colour twice, solid for the text and at alpha 36 of 255, about 14
    // %, for the fill. For "paid" that gives text #16a34a on rgba(22, 163, 74, 36).
    QColor fill = statusColor;
    fill.setAlpha(36);
    status->setStyleSheet(
        QStringLiteral("color: %1; background: rgba(%2, %3, %4, %5); border-radius: 10px; "
                       "padding: 2px 10px;")
            .arg(statusColor.name())
            .arg(fill.red())
            .arg(fill.green())
            .arg(fill.blue())
            .arg(fill.alpha()));
    left->addWidget(status, 0, Qt::AlignLeft);
    top->addLayout(left, 1);

    auto *right = new QVBoxLayout();
    right->setSpacing(6);
    auto *view = new QPushButton(QStringLiteral("View Bill"), this);
    view->setObjectName(QStringLiteral("tableCardView"));
    view->setCursor(Qt::PointingHandCursor);
    // Both %1 markers are replaced by the single arg call, so text and border share one colour.
    ThemePalette::followStyle(view, [] {
        return QStringLiteral(
                   "QPushButton { color: %1; border: 1px solid %1; "
                   "border-radius: 12px; padding: 3px 12px; font-weight: 600; "
                   "background: transparent; }")
            .arg(ThemePalette::accentInk().name());
    });
    // The callback is tested at click time, so a card without one simply ignores the click. Using
    // the card as context object ends the connection when the card is destroyed.
    connect(view, &QPushButton::clicked, this, [this] {
        if (m_values.onViewBill) {
            m_values.onViewBill();
        }
    });
    right->addWidget(view, 0, Qt::AlignRight);
    // Only a due above zero gets a Settle button. This is the exact opposite of the settled test
    // further down, so a card shows either the button or the "Settled" row, never both.
    if (m_values.amountDue > Decimal()) {
        auto *settle = new QPushButton(QStringLiteral("Settle"), this);
        settle->setObjectName(QStringLiteral("tableCardSettle"));
        settle->setCursor(Qt::PointingHandCursor);
        ThemePalette::followStyle(settle, [] {
            return QStringLiteral(
                       "QPushButton { color: white; background: %1; border: "
                       "none; border-radius: 8px; padding: 4px 14px; "
                       "font-weight: 600; }")
                .arg(appPrimaryColor);
        });
        connect(settle, &QPushButton::clicked, this, [this] {
            if (m_values.onSettle) {
                m_values.onSettle();
            }
        });
        right->addWidget(settle, 0, Qt::AlignRight);
    }
    right->addStretch(1);
    top->addLayout(right);
    column->addLayout(top);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    column->addWidget(divider);
    column->addWidget(_amountRow(QStringLiteral("Total Amount"), _money(m_values.amountTotal),
                                 QColor(), 14, QStringLiteral("tableCardTotal")));
    column->addWidget(_amountRow(QStringLiteral("Paid Amount"), _money(m_values.amountPaid),
                                 tableCardGreen, 14, QStringLiteral("tableCardPaid")));
    // Zero and negative dues both count as settled, whatever the status text says. A due of 0
    // gives a green "Settled" row, a due of 250 a blue "Amount Due:" row; the amount itself is
    // shown in both cases.
    const bool settled = m_values.amountDue <= Decimal();
    column->addWidget(
        _amountRow(settled ? QStringLiteral("Settled") : QStringLiteral("Amount Due:"),
                   _money(m_values.amountDue), settled ? tableCardGreen : tableCardBlue, 18,
                   QStringLiteral("tableCardDue")));
}

TableBillCard::~TableBillCard() = default;

// Fills in everything except the callbacks, which the caller has to set before building the card
// if the buttons are to do anything. Missing optional fields become empty strings: without a table
// name the card leaves that line out, and without a payment status the badge reads "Unknown".
TableBillCardValues TableBillCard::valuesOf(const SettlementBill &bill) {
    TableBillCardValues values;
    // The presence of invoice_id only picks the wording; the number shown comes from invoiceNo().
    // With neither an invoice id nor an order id the title is just "Order ".
    values.cardTitle = bill.invoice_id
                           ? QStringLiteral("Invoice ") + bill.invoiceNo()
                           : QStringLiteral("Order ") + bill.order_id.value_or(QString());
    if (bill.extra_data) {
        values.tableName = bill.extra_data->table_name.value_or(QString());
    }
    values.statusText = bill.payment_status.value_or(QString());
    values.amountTotal = bill.totalValue();
    values.amountPaid = bill.paidValue();
    values.amountDue = bill.balanceDueValue();
    return values;
}

QString TableBillCard::_money(const Decimal &amount) {
    return QStringLiteral("₹") + BillFigures::_fmt(amount);
}

QString TableBillCard::_statusLabel(const QString &statusText) {
    if (statusText.isEmpty()) {
        return QStringLiteral("Unknown");
    }
    const QString lower = statusText.toLower();
    // Lowers the whole text before raising its first letter, so "PAID" and "paid" both read
    // "Paid". Other characters stay as they are: "PARTIALLY_PAID" becomes "Partially_paid".
    return lower.left(1).toUpper() + lower.mid(1);
}

QColor TableBillCard::_statusColor(const QString &statusText) {
    const QString lower = statusText.toLower();
    // Must compare the whole word: a contains test would also match "unpaid" and "partially_paid".
    // As written, "unpaid" falls through to red and "partially_paid" reaches the amber case. Empty
    // and unrecognised texts end up red too.
    if (lower == QLatin1String("paid")) {
        return tableCardGreen;
    }
    if (lower.contains(QLatin1String("partial"))) {
        return tableCardAmber;
    }
    return tableCardRed;
}

QWidget *TableBillCard::_amountRow(const QString &label, const QString &value, const QColor &color,
                                   int valuePx, const QString &objectName) {
    auto *row = new QWidget(this);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    // The stretch of 1 gives the label all spare width, which pushes the amount to the right edge
    // and lines up the three rows.
    line->addWidget(tableCardLabel(label, row, 13, 500), 1);
    QLabel *amount = tableCardLabel(value, row, valuePx, 700, color);
    amount->setObjectName(objectName);
    line->addWidget(amount);
    return row;
}
