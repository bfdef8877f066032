#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "models/PaymentMethodModel.h"

class BillFooterHost;
class FormTextField;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class TextEditingController;

// The footer sections of a bill editor, below its cart: additional charges, discount after
// tax, round-off, payment mode with the received amount, and notes. Each works on its
// host's fields and the business state's charge list and redraws when the host does.

namespace billpayment {

// "upi", "upi/qr" or "upiqr", trimmed and in any case.
bool isUpiMode(const std::optional<QString> &text);
// A UPI account (by name or tab label) without a UPI id: it cannot take a payment.
bool _isUpiWithoutId(const PaymentMethodResult &account);
// The account the payment box shows for the chosen id: that account, unless missing or a
// UPI account without an id; then the default of the usable accounts, else the first.
std::optional<PaymentMethodResult> shownAccount(const QList<PaymentMethodResult> &accounts,
                                                qint64 chosenId);
// The lower-cased name a chosen account gives the bill; "cash" without a name.
QString modeNameOf(const PaymentMethodResult &account);

}  // namespace billpayment

// The payment accounts page (done once closed); from the screen registry unless a test
// puts its own in.
struct BillFooterSeams {
    std::function<void(QWidget *context, std::function<void()> closed)> openPaymentCollection;
};
BillFooterSeams &billFooterSeams();
void resetBillFooterSeams();

// A section header: an arrow while open, a plus while closed, the title, and while open
// an add button when the section has one. A tap elsewhere on it toggles.
class BillSectionHeader final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BillSectionHeader)

public:
    BillSectionHeader(const QString &title, bool withAdd, QWidget *parent = nullptr);
    void setOpen(bool open, bool iconShown = true);
    QPushButton *addButton() const { return m_add; }

Q_SIGNALS:
    void toggled();
    void addRequested();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QLabel *m_icon;
    QPushButton *m_add = nullptr;
};

// "Additional Charges": one row per charge (name, tax slab, amount, the amount with GST).
class BillChargesSection final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BillChargesSection)

public:
    explicit BillChargesSection(BillFooterHost &host, QWidget *parent = nullptr);
    void refresh();

private:
    struct Row {
        QWidget *widget = nullptr;
        TextEditingController *name = nullptr;
        TextEditingController *amount = nullptr;
        QComboBox *slab = nullptr;
        QLabel *withGst = nullptr;
    };
    void rebuildRows();
    void addCharge();
    void removeCharge(qsizetype index);
    void nameTyped(qsizetype index);
    void amountTyped(qsizetype index);
    void slabChosen(qsizetype index, int entry);

    BillFooterHost &m_host;
    BillSectionHeader *m_header;
    QWidget *m_rowsBox;
    QVBoxLayout *m_rows;
    QList<Row> m_shown;
    bool m_writing = false;
};

// "Discounts": the discount after tax as a percentage and as an amount.
class BillDiscountSection final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BillDiscountSection)

public:
    explicit BillDiscountSection(BillFooterHost &host, QWidget *parent = nullptr);
    void refresh();

private:
    BillFooterHost &m_host;
    BillSectionHeader *m_header;
    QWidget *m_row;
};

// "Round Off": on while open; adds or subtracts its amount.
class BillRoundOffSection final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BillRoundOffSection)

public:
    explicit BillRoundOffSection(BillFooterHost &host, QWidget *parent = nullptr);
    void refresh();

private:
    BillFooterHost &m_host;
    BillSectionHeader *m_header;
    QWidget *m_row;
    QPushButton *m_minus;
    QPushButton *m_plus;
};

// The payment mode block and, for a named party, "Received Amount" with the balance.
class BillPaymentSection final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BillPaymentSection)

public:
    explicit BillPaymentSection(BillFooterHost &host, QWidget *parent = nullptr);
    void refresh();
    void _showPaymentModeSheet();
    void _openPaymentCollection();

private:
    BillFooterHost &m_host;
    QWidget *m_spinner;
    QWidget *m_prompt;
    QWidget *m_modeRow;
    QPushButton *m_modeBox;
    QWidget *m_receivedPart;
    BillSectionHeader *m_receivedHeader;
    QWidget *m_receivedRow;
    FormTextField *m_receivedField = nullptr;
    QLabel *m_balance;
    bool m_applyQueued = false;
};

// "Notes": the note field, always shown.
class BillNotesSection final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BillNotesSection)

public:
    explicit BillNotesSection(BillFooterHost &host, QWidget *parent = nullptr);
};

// The column between "Total" and "Net Total": discounts, round-off, payment.
QWidget *makeBillAdjustmentSections(BillFooterHost &host, QWidget *parent = nullptr);
