#pragma once

#include <QObject>
#include <QString>

#include "models/PaymentMethodModel.h"
#include "models/rules/Decimal.h"

class AddBusinesProvider;
class QWidget;
class TextEditingController;

// Tells the footer sections that their editor redrew its figures.
class BillFooterNotifier final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BillFooterNotifier)

public:
    using QObject::QObject;

Q_SIGNALS:
    void redrawn();
};

// The open flags of the footer sections; the editor keeps them.
struct BillFooterFlags {
    bool *chargesOpen = nullptr;
    bool *discountOpen = nullptr;
    bool *roundOffOn = nullptr;
    bool *roundOffAdd = nullptr;  // true adds, false subtracts
    bool *receivedOn = nullptr;
};

// What the discount, charges, round-off, payment and notes sections need of the bill
// editor they sit in. The sale editor implements it; the purchase and return editors can
// host the same sections by implementing it too.
class BillFooterHost {
public:
    BillFooterHost() = default;
    BillFooterHost(const BillFooterHost &) = delete;
    BillFooterHost &operator=(const BillFooterHost &) = delete;

    // The business state: its charge list is the bill's.
    virtual AddBusinesProvider &footerBusiness() = 0;
    // Where sheets and snack bars open.
    virtual QWidget *footerContext() = 0;
    virtual BillFooterNotifier &footerNotifier() = 0;
    virtual BillFooterFlags footerFlags() = 0;

    virtual TextEditingController *footerDiscountPercent() = 0;
    virtual TextEditingController *footerDiscountAmount() = 0;
    virtual TextEditingController *footerRoundOff() = 0;
    virtual TextEditingController *footerReceived() = 0;
    virtual TextEditingController *footerNotes() = 0;

    // Only the sale editor offers tax slabs for its charges.
    virtual bool footerOffersTaxSlabs() const = 0;
    // A saved bill is being changed: the payment choice and the received amount are fixed.
    virtual bool footerEditingSavedBill() const = 0;
    virtual bool footerWalkIn() const = 0;
    virtual Decimal footerNetTotal() = 0;

    virtual qint64 footerPaymentMethodId() const = 0;
    virtual QString footerPaymentModeName() const = 0;
    virtual void footerApplyPaymentMethod(const PaymentMethodResult &account) = 0;

    // The caption of the discount row.
    virtual QString footerDiscountLabel() const { return QStringLiteral("Discount After Tax"); }

    // The section changed something the figures read: redraw.
    virtual void footerChanged() = 0;
    // A charge's amount or slab changed, or a charge went: derive the discount again.
    virtual void footerChargesEdited() = 0;

protected:
    virtual ~BillFooterHost() = default;
};
