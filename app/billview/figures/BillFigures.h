#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

#include "models/BillDetailsModel.h"
#include "models/InvoiceSettingModel.h"
#include "models/PaymentMethodModel.h"
#include "models/rules/Decimal.h"
#include "models/rules/Json.h"

// The figures and texts every output of a saved bill reads (the bill view, the thermal
// receipt, the PDFs): money and quantity texts, the title, item names with units, the
// totals, the GST rows by rate, terms and legal rows, and the UPI link. Everything here
// only reads the bill and the settings it was given; nothing calls the server.
//
// Figures are exact decimals, so a receipt and a PDF of one bill agree to the paisa.

// One GST row: the tax at one rate.
struct GstBreakdownRow {
    Decimal pct{};
    Decimal taxableAmount{};
    Decimal cgst{};
    Decimal sgst{};
    Decimal igst{};
    Decimal cess{};  // always 0
    Decimal totalAmount{};

    // The seven keys in this order, the figures as JSON numbers.
    rules::Json toJson() const;
};

// The totals of a bill. hasDiscount is 1 or 0.
struct BillTotals {
    Decimal subtotal{};
    Decimal ecTotalBase{};
    Decimal ecTotalGst{};
    Decimal gstTaxTotal{};
    Decimal ecTotalAll{};
    Decimal discountAmt{};
    Decimal roundoffAmount{};
    Decimal rawNetTotal{};
    Decimal netTotal{};
    Decimal receivedAmount{};
    Decimal balanceDue{};
    Decimal hasDiscount{};

    // The twelve keys in this order.
    QList<std::pair<QString, Decimal>> entries() const;
};

// One extra charge as the outputs print it: the tax at paise, its halves adding up to it.
struct ChargeFigures {
    QString name;
    Decimal amount{};
    Decimal pct{};
    Decimal tax{};
    Decimal cgst{};
    Decimal sgst{};
    Decimal total{};
};

// The money rows every output prints of a saved bill, each at paise, and each total the
// sum of the rows above it: line amounts into the Subtotal, the GST rows and the charges
// into their Total rows, Subtotal (with the tax when rows are before tax) and charges into
// the Gross Total; the discount, the round-off and the net total as stored.
struct BillSums {
    Decimal subtotal{};
    bool ratesBeforeTax = false;  // item rows before GST (switch 9 on)
    QList<GstBreakdownRow> gstRows;
    GstBreakdownRow gstTotal{};  // column sums
    QList<ChargeFigures> charges;
    ChargeFigures chargesTotal{};  // column sums
    Decimal grossTotal{};
    bool hasDiscount = false;
    Decimal discount{};
    Decimal roundOff{};  // signed: negative takes off
    Decimal netTotal{};
    // "+" or "-" and the amount without sign; empty when there is no round-off.
    QString roundOffType() const;
    Decimal roundOffAmount() const;
};

// One legal row of the invoice settings, trimmed.
struct LegalRow {
    QString label;
    QString value;
};

// What the figures read besides the bill: the point-of-sale switches, the invoice
// settings, the payment accounts and the payment account the bill was saved with.
struct BillViewSettings {
    // Switch id and the value used when the business has no such switch. Empty: every
    // switch takes its default.
    std::function<bool(qint64 id, bool defaultValue)> isPermissionIdOn;
    std::optional<InvoiceSettingData> invoiceSettings;
    QList<PaymentMethodResult> paymentAccounts;
    QString paymentMode;  // the id of the payment account chosen in the editor, as text
    // The number printed on the bill a credit note returns (its ref_bill_id), as the bill
    // view found it; empty when not known.
    QString returnedInvoice;
};

class BillFigures {
public:
    // Point-of-sale switches read here.
    static constexpr qint64 kSwitchTerms = 6;
    static constexpr qint64 kSwitchGstDetails = 9;
    static constexpr qint64 kSwitchDueAmount = 10;
    static constexpr qint64 kSwitchUpiQr = 11;

    BillFigures() = default;
    BillFigures(std::optional<Bill> bill, BillViewSettings settings);
    // The bill of a reply; a reply without data or bill gives none.
    static std::optional<Bill> billOf(const BillDetailsModel &reply);

    const Bill *bill() const { return m_bill ? &*m_bill : nullptr; }
    const BillViewSettings &settings() const { return m_settings; }

    // Texts.
    static QString _fmt(const Decimal &x);
    static QString _fmtQty(const Decimal &x);
    static bool _hasGst(const rules::Json &value);
    static bool _hasGst(const QString &value);
    static QString _invoiceTitle(const Bill *bill);

    // Units and names.
    static QString _formatUnitLabel(const QString &shortName, const QString &longName);
    static bool _showUnitInName(const BillItem &item);
    // The product's name with its variant's; _itemName adds the unit when it is long.
    static QString productWithVariant(const BillItem &item);
    static QString _itemName(const BillItem &item);
    static QString _qtyWithUnit(const BillItem &item);
    static QString _batchQtyWithUnit(const BillItem &item, const InvoiceBatch &batch,
                                     const Decimal &q);

    // Amounts.
    static Decimal _itemInclAmt(const BillItem &item);
    static Decimal _totalQty(const QList<BillItem> &items);
    QString _subtotalText(const Bill *bill) const;
    static QString _netTotalText(const Bill *bill);
    BillTotals _computeTotals(const Bill *bill) const;
    Decimal _ecGstPct(const ExtraCharge &charge) const;
    static Decimal _ecGstPctView(const ExtraCharge &charge);
    static Decimal _calculateGrossTotal(const Bill *bill, const QList<BillItem> *items,
                                        bool excludeTax);
    // A line's amount by the one rule of every bill and order (rules::lineAmount).
    static Decimal lineAt(const Decimal &price, const Decimal &quantity);
    // An item that takes its quantity and price from its batches.
    static bool isBatched(const BillItem &item);
    // What the server kept of a line: its amount with tax and the tax in it, at paise;
    // none when it kept no amounts.
    static std::optional<std::pair<Decimal, Decimal>> storedLine(const BillItem &item);
    // The amounts the rows of a line print, at paise, before tax or with it: a batch row's
    // from its price, and the line's: the stored one when kept (with tax less its tax
    // before tax), else its stored amount with tax and the value before tax inside it,
    // else from its price (its batch rows' sum for a batched line).
    static Decimal _batchAmount(const BillItem &item, const InvoiceBatch &batch, bool withTax);
    static Decimal _lineAmount(const BillItem &item, bool withTax);
    // A batched line's batch rows as printed, adding up to the line's amount.
    static QList<Decimal> batchAmounts(const BillItem &item, bool withTax);
    // The unit price a row prints: the rate before tax, or the price with tax whose line
    // is the amount kept.
    static Decimal unitPrice(const BillItem &item, bool withTax);
    static Decimal batchPrice(const BillItem &item, const InvoiceBatch &batch, bool withTax);
    // Every printed money row and total of the bill (none without a bill).
    BillSums _sums() const;
    // Halves of a tax at paise that add up to it: the half rounded away from zero first,
    // or the other one first.
    static std::pair<Decimal, Decimal> splitHalves(const Decimal &tax, bool lowFirst = false);
    // Whether the bill's stored CGST is the smaller half: how its server splits.
    static bool lowHalfFirst(const Bill *bill);

    // GST rows.
    QString _gstKey(const BillItem &item) const;
    bool _hasGstUi(const QString &key) const;
    // One row per rate above 0, ascending: the taxable amount is the sum of the lines'
    // amounts before tax as printed, the tax what the lines with tax add to it, split into
    // halves that add up.
    static QList<GstBreakdownRow> _computeGstRows(const QList<BillItem> &items, bool interState,
                                                  bool lowHalfFirst = false);
    QList<GstBreakdownRow> _gstRowsFor(const QList<BillItem> &items, bool interState) const;
    // Across states by the one tax-mode rule (taxmode::isInterState).
    static bool _isIgst(const Bill *bill);

    // The row a credit note prints under its own number: "Against Invoice:" and "#" with
    // the number of the bill it returns; none for other bills or an unknown number.
    std::optional<std::pair<QString, QString>> _returnedInvoiceRow() const;

    // Terms and legal rows.
    QList<QString> _termsList() const;
    std::pair<QList<LegalRow>, QList<QString>> _getSettingsTermsAndLegal() const;

    // Switches and settings.
    bool _gstOff() const;
    bool _showTerms() const;
    bool _showDueAmount() const;
    bool _showCustomerDueBalance() const { return _showDueAmount(); }
    bool _showUpiQr() const;
    bool _showShopLogo() const;
    bool _showMobileNumber() const;

    // UPI link: only on a sale (not cancelled) with an amount due, for that due.
    static std::optional<QString> _cleanUpi(const std::optional<QString> &id);
    std::optional<QString> _billUpiData() const;
    // The collect-payment sheet's choice among accounts with a usable UPI id: the preferred
    // id (else the payment mode it was opened with), else the default, else the first.
    static std::optional<PaymentMethodResult> _defaultUpiRow(
        const QList<PaymentMethodResult> &rows, const std::optional<QString> &preferredId,
        const std::optional<QString> &paymentMode);

    // Number reading: a stored number as it is, a text leniently; what does not read is 0.
    static Decimal readNumber(const std::optional<Decimal> &value);
    static Decimal readNumber(const std::optional<QString> &value);
    static Decimal readNumber(const QString &value);
    static Decimal readNumber(const rules::Json &value);
    // A JSON value as plain text: a text as it is, null as "", others by their text form.
    static QString jsonText(const rules::Json &value);
    // a / b rounded half away from zero to `scale` decimals; 0 when b is 0.
    static Decimal divide(const Decimal &a, const Decimal &b, int scale);

private:
    bool switchOn(qint64 id, bool defaultValue) const;

    std::optional<Bill> m_bill;
    BillViewSettings m_settings;
};
