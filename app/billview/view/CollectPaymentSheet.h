#pragma once

#include <QList>
#include <QWidget>

#include <optional>

#include "billview/view/BillInvoiceServices.h"
#include "models/PaymentMethodModel.h"

class QVBoxLayout;

// "Collect payment": the party, the amount and a UPI QR code for one of the business's UPI
// accounts, for a bill just saved as paid by UPI. "Payment Confirm" records the payment
// against the bill, closes the sheet and tells the bill view; "Skip" and the close icon
// record nothing. Without a UPI account it offers to add one.
class CollectPaymentSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CollectPaymentSheet)
public:
    CollectPaymentSheet(CollectSheetRequest request, BillInvoiceServices services,
                        QWidget *parent = nullptr);
    ~CollectPaymentSheet() override;

    // Accounts whose UPI id is usable (trimmed, not empty, not "null"), in list order.
    static QList<PaymentMethodResult> _upiChoices(const QList<PaymentMethodResult> &accounts);
    // The link of the QR code: no payee name, the parts percent-encoded.
    static QString upiLink(const QString &upiId, const Decimal &amount,
                           const QString &invoiceNumber);

    void _initUpiSelection();
    void _selectRow(const PaymentMethodResult &account);
    void _openPaymentCollection();
    void _confirmAndPrint();

    std::optional<QString> link() const { return m_upiLink; }
    QString chosenUpiId() const { return m_chosenUpi; }
    bool noUpi() const { return m_noUpi; }
    bool busy() const { return m_busy; }

private:
    void redraw();
    void close();

    CollectSheetRequest m_request;
    BillInvoiceServices m_services;
    std::optional<QString> m_upiLink;
    QString m_chosenUpi;
    bool m_busy = false;
    std::optional<QString> m_rememberedId;
    QList<PaymentMethodResult> m_choices;
    std::optional<PaymentMethodResult> m_chosen;
    bool m_noUpi = false;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
};
