#include "billview/receipt/CounterReceipt.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QTime>

#include "core/gateway/Urls.h"
#include "models/rules/Converters.h"

namespace {

using CounterAlign = EscPosBuilder::Align;
using CounterColumn = EscPosBuilder::Column;

QString counterText(const std::optional<QString> &text) {
    return text.value_or(QString());
}

// The shortest decimal text with at least one decimal: 18.0, 12.5, 1180.0.
QString counterShortDecimal(const Decimal &value) {
    QString text = value.toString();
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) {
            text.chop(1);
        }
        if (text.endsWith(QLatin1Char('.'))) {
            text.chop(1);
        }
    }
    if (!text.contains(QLatin1Char('.'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

QString counterTime(const QString &stored) {
    const QStringList parts = stored.split(QLatin1Char(':'));
    if (parts.size() < 2) {
        return QString();
    }
    const auto number = [](const QString &part) {
        bool ok = false;
        const int value = part.trimmed().toInt(&ok);
        return ok ? value : 0;
    };
    const QTime time(number(parts[0]), number(parts[1]), parts.size() > 2 ? number(parts[2]) : 0);
    return time.isValid() ? QLocale::c().toString(time, QStringLiteral("hh:mm AP")) : stored;
}

QString counterBatchDate(const std::optional<DateTime> &date) {
    if (!date || !date->isValid()) {
        return QStringLiteral("-");
    }
    return QLocale::c().toString(date->date(), QStringLiteral("dd MMM yyyy"));
}

// The first contact's phone; none when the contact list is not JSON text.
std::optional<QString> counterBusinessPhone(const std::optional<QString> &contactDetails) {
    const QString text = counterText(contactDetails).trimmed();
    if (text.isEmpty()) {
        return QString();
    }
    const std::optional<rules::Json> json = rules::decode(text.toUtf8());
    if (!json) {
        return std::nullopt;
    }
    if (!json->is_array() || json->empty() || !json->front().is_object()) {
        return QString();
    }
    const auto phone = json->front().find("phone");
    return phone == json->front().end() ? QString() : BillFigures::jsonText(*phone);
}

// Writes the counter layout on the builder: header pictures, detail and total rows, and
// a picture for any line the code table cannot hold.
class CounterWriter {
public:
    explicit CounterWriter(EscPosBuilder::Paper paper)
        : m_builder(paper), m_is80(paper == EscPosBuilder::Paper::Mm80) {}

    EscPosBuilder &builder() { return m_builder; }

    void printCentered(const QString &text) {
        const int width = m_is80 ? 560 : 400;
        if (auto picture = InvoiceReceipt::_renderTextAsImage(text, width, Qt::AlignHCenter,
                                                              m_is80 ? 24 : 20, 3)) {
            m_builder.rasterImage(*picture);
            return;
        }
        line(text, CounterAlign::Center);
    }

    void line(const QString &text, CounterAlign align, bool bold = false) {
        if (!EscPosBuilder::isLatin1(text) &&
            InvoiceReceipt::_textImageBytes(m_builder, text, m_is80)) {
            return;
        }
        m_builder.text(text, EscPosBuilder::Style{align, bold, EscPosBuilder::Font::A});
    }

    // A row; when a column holds what Latin-1 cannot, that text goes first as a picture
    // line and its column stays empty.
    void row(QList<CounterColumn> columns) {
        for (CounterColumn &column : columns) {
            if (!EscPosBuilder::isLatin1(column.text) &&
                InvoiceReceipt::_textImageBytes(m_builder, column.text, m_is80)) {
                column.text.clear();
            }
        }
        m_builder.row(columns, EscPosBuilder::Font::A);
    }

    void printRow(const QString &label, const QString &value) {
        row({{label, 5, CounterAlign::Left}, {value, 7, CounterAlign::Right}});
    }

    void totalRow(const QString &label, const QString &value, bool bold = false) {
        row({{label.left(20), 7, CounterAlign::Left, bold}, {value, 5, CounterAlign::Right, bold}});
    }

private:
    EscPosBuilder m_builder;
    bool m_is80;
};

}  // namespace

void CounterReceipt::buildInvoiceBytes(const BillDetailsModel &reply, const Sources &sources,
                                       Completion<Result> done) {
    const std::optional<Bill> bill = BillFigures::billOf(reply);
    const BillFigures figures(bill, sources.settings);
    const QString logoPath = bill ? counterText(bill->Bussiness_logo).trimmed() : QString();
    if (!bill || !figures._showShopLogo() || logoPath.isEmpty()) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [reply, sources, done]() { done(buildWithLogo(reply, sources, std::nullopt)); },
            Qt::QueuedConnection);
        return;
    }
    const QString base = sources.imageBase.isEmpty() ? Urls::baseurl() : sources.imageBase;
    const InvoiceReceipt::ImageFetch fetch =
        sources.fetchImage ? sources.fetchImage : &InvoiceReceipt::_fetchNetworkImageForPrint;
    fetch(base + logoPath, [reply, sources, done](std::optional<QImage> logo) {
        done(buildWithLogo(reply, sources, logo));
    });
}

CounterReceipt::Result CounterReceipt::buildWithLogo(const BillDetailsModel &reply,
                                                     const Sources &sources,
                                                     const std::optional<QImage> &logo) {
    const std::optional<Bill> loaded = BillFigures::billOf(reply);
    if (!loaded) {
        return {false, {}, QStringLiteral("no bill loaded")};
    }
    const BillFigures figures(loaded, sources.settings);
    const Bill &bill = *figures.bill();
    const QList<BillItem> &items = bill.bill_items;
    const auto fmt = &BillFigures::_fmt;
    const QString rs = QStringLiteral("Rs.");
    CounterWriter w(sources.paper);
    EscPosBuilder &b = w.builder();

    if (figures._showShopLogo() && logo && !logo->isNull()) {
        b.columnImage(logo->convertToFormat(QImage::Format_Grayscale8)
                          .scaledToWidth(150, Qt::FastTransformation));
        b.feed(1);
    }
    w.printCentered(BillFigures::_invoiceTitle(&bill));
    w.printCentered(bill.bussiness_name.value_or(QStringLiteral("Business")));
    if (figures._showMobileNumber()) {
        const std::optional<QString> phone = counterBusinessPhone(bill.contact_details);
        if (!phone) {
            return {false, {}, QStringLiteral("the business contact details are not valid JSON")};
        }
        w.printCentered(QStringLiteral("MOBILE: ") + *phone);
    }
    const QString businessGst = counterText(bill.bussiness_gst_number);
    if (!businessGst.isEmpty()) {
        w.printCentered(QStringLiteral("GST: ") + businessGst);
    }
    const QString city = counterText(bill.bussiness_city);
    const QString place = city.isEmpty() ? counterText(bill.address_1) : city;
    if (!place.isEmpty()) {
        w.printCentered(QStringLiteral("ADD: ") + place);
    }
    const auto [legalRows, terms] = figures._getSettingsTermsAndLegal();
    for (const LegalRow &legal : legalRows) {
        w.printCentered(legal.label + QStringLiteral(": ") + legal.value);
    }

    b.rule();
    if (!bill.invoice_id.isEmpty()) {
        w.printRow(QStringLiteral("Invoice ID:"), QLatin1Char('#') + bill.invoice_id);
    }
    if (bill.invoice_date && bill.invoice_date->isValid()) {
        const QString date =
            QLocale::c().toString(bill.invoice_date->date(), QStringLiteral("dd-MMM-yyyy"));
        w.printRow(
            QStringLiteral("Date:"),
            (date + QLatin1Char(' ') + counterTime(counterText(bill.invoice_time))).trimmed());
    }
    const QString partyName = BillFigures::jsonText(bill.party_name);
    if (!partyName.isEmpty()) {
        w.printRow(QStringLiteral("Party Name:"), partyName);
    } else if (rules::lenientWhole(bill.party_id) == 0) {
        w.printRow(QStringLiteral("Party Name:"), QStringLiteral("CASH"));
    }
    const QString partyPhone = BillFigures::jsonText(bill.contact_number);
    if (!partyPhone.isEmpty()) {
        w.printRow(QStringLiteral("Party Phone:"), partyPhone);
    }
    const QString partyAddress = BillFigures::jsonText(bill.address);
    if (!partyAddress.isEmpty()) {
        w.printRow(QStringLiteral("Party Address:"), partyAddress);
    }
    const QString partyGst = BillFigures::jsonText(bill.gst_number);
    if (!partyGst.isEmpty()) {
        w.printRow(QStringLiteral("Party GST:"), partyGst);
    }
    const QString table = bill.extra_data ? counterText(bill.extra_data->table_name) : QString();
    if (!table.isEmpty()) {
        w.printRow(QStringLiteral("Dine In:"), table);
    }

    b.rule();
    w.row({{QStringLiteral("Item"), 5, CounterAlign::Left},
           {QStringLiteral("Qty"), 2, CounterAlign::Right},
           {QStringLiteral("Price"), 3, CounterAlign::Right},
           {QStringLiteral("Amt"), 2, CounterAlign::Right}});
    b.rule();

    // Groups by the rate's text, in order of their first line.
    QList<QString> groupKeys;
    QHash<QString, QList<qsizetype>> groups;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString key = counterShortDecimal(BillFigures::readNumber(items[i].gst_pct));
        auto found = groups.find(key);
        if (found == groups.end()) {
            groupKeys.append(key);
            found = groups.insert(key, {});
        }
        found->append(i);
    }
    for (const QString &key : groupKeys) {
        const QList<qsizetype> &members = groups[key];
        if (BillFigures::readNumber(items[members.front()].gst_pct) > Decimal()) {
            w.line(QStringLiteral("GST @ ") + key + QLatin1Char('%'), CounterAlign::Left);
        }
        for (const qsizetype index : members) {
            const BillItem &item = items[index];
            const Decimal qty = BillFigures::readNumber(item.qty);
            const Decimal rate = BillFigures::readNumber(item.rate);
            const bool batched = BillFigures::isBatched(item);
            w.row({{counterText(item.product_name).left(16), 5, CounterAlign::Left},
                   {batched ? QString() : BillFigures::_qtyWithUnit(item), 2, CounterAlign::Right},
                   {batched ? QString() : fmt(rate), 3, CounterAlign::Right},
                   {batched ? QString() : fmt(rate * qty), 2, CounterAlign::Right}});
            const QString hsn = counterText(item.hsn_code);
            if (!hsn.isEmpty()) {
                w.line(QStringLiteral("HSN: ") + hsn, CounterAlign::Left);
            }
            for (const Item &serial : item.item) {
                const QString number = counterText(serial.imei_number);
                if (!number.isEmpty()) {
                    w.line(QStringLiteral(" IMEI- ") + number, CounterAlign::Left);
                }
            }
            if (!batched) {
                continue;
            }
            for (const InvoiceBatch &batch : item.inovicebatch) {
                const QString number = counterText(batch.batch_number);
                w.line(QStringLiteral(" Batch: ") +
                           (number.isEmpty() ? QStringLiteral("-") : number) +
                           QStringLiteral("  MFG:") + counterBatchDate(batch.mfg_date) +
                           QStringLiteral(" EXP:") + counterBatchDate(batch.expiry_date),
                       CounterAlign::Left);
                const Decimal batchQty = BillFigures::readNumber(batch.batch_qty);
                const Decimal batchRate = BillFigures::readNumber(batch.batch_rate);
                w.row({{QString(), 5, CounterAlign::Left},
                       {BillFigures::_batchQtyWithUnit(item, batch, batchQty), 2,
                        CounterAlign::Right},
                       {fmt(batchRate), 3, CounterAlign::Right},
                       {fmt(batchRate * batchQty), 2, CounterAlign::Right}});
            }
        }
    }

    b.rule();
    w.row({{QStringLiteral("Subtotal"), 5, CounterAlign::Left},
           {BillFigures::_fmtQty(BillFigures::_totalQty(items)), 2, CounterAlign::Right},
           {rs + bill.subtotal.value_or(QStringLiteral("0")), 5, CounterAlign::Right}});
    b.rule();

    const QList<GstBreakdownRow> gstRows =
        BillFigures::_computeGstRows(items, BillFigures::_isIgst(&bill));
    if (bill.is_gst == 1 && !gstRows.isEmpty()) {
        const bool igst = BillFigures::_isIgst(&bill);
        w.line(QStringLiteral("GST Breakup Details"), CounterAlign::Center);
        b.rule();
        if (igst) {
            w.row({{QStringLiteral("Taxable"), 4, CounterAlign::Right},
                   {QStringLiteral("IGST"), 4, CounterAlign::Right},
                   {QStringLiteral("Total"), 4, CounterAlign::Right}});
        } else {
            w.row({{QStringLiteral("Taxable"), 3, CounterAlign::Right},
                   {QStringLiteral("CGST"), 3, CounterAlign::Right},
                   {QStringLiteral("SGST"), 3, CounterAlign::Right},
                   {QStringLiteral("Total"), 3, CounterAlign::Right}});
        }
        Decimal taxableSum;
        Decimal totalSum;
        for (const GstBreakdownRow &row : gstRows) {
            // The row's total here is the taxable value with its tax.
            const Decimal rowTotal = row.taxableAmount + row.cgst + row.sgst + row.igst;
            w.line(QStringLiteral("GST ") + fmt(row.pct) + QLatin1Char('%'), CounterAlign::Left);
            if (igst) {
                w.row({{fmt(row.taxableAmount), 4, CounterAlign::Right},
                       {fmt(row.igst), 4, CounterAlign::Right},
                       {fmt(rowTotal), 4, CounterAlign::Right}});
            } else {
                w.row({{fmt(row.taxableAmount), 3, CounterAlign::Right},
                       {fmt(row.cgst), 3, CounterAlign::Right},
                       {fmt(row.sgst), 3, CounterAlign::Right},
                       {fmt(rowTotal), 3, CounterAlign::Right}});
            }
            taxableSum = taxableSum + row.taxableAmount;
            totalSum = totalSum + rowTotal;
        }
        b.rule();
        w.line(QStringLiteral("Total"), CounterAlign::Left, true);
        w.row({{fmt(taxableSum), 6, CounterAlign::Right}, {fmt(totalSum), 6, CounterAlign::Right}});
        b.rule();
    }

    if (!bill.extra_charges.isEmpty()) {
        w.line(QStringLiteral("Extra Charges:"), CounterAlign::Left);
        for (const ExtraCharge &charge : bill.extra_charges) {
            const Decimal amount = BillFigures::readNumber(charge.amount);
            const Decimal pct = BillFigures::_ecGstPctView(charge);
            QString label = counterText(charge.charge_name);
            if (pct > Decimal()) {
                label += QStringLiteral(" (") + fmt(pct) + QStringLiteral("%)");
            }
            w.totalRow(label, rs + fmt(amount + amount * pct * Decimal::fromUnits(1, 2)));
        }
        b.rule();
    }

    // The discount prints the amount the figures take off, so a percent is not a sum.
    if (BillFigures::readNumber(bill.discount_value) > Decimal()) {
        const Decimal gross = BillFigures::_calculateGrossTotal(&bill, &items, false);
        w.totalRow(QStringLiteral("Gross Total"), rs + fmt(gross), true);
        w.totalRow(QStringLiteral("Discount"),
                   QStringLiteral("-Rs.") + fmt(figures._computeTotals(&bill).discountAmt));
        b.rule();
    }

    const QString roundoffType = BillFigures::jsonText(bill.roundoff_type).trimmed();
    if (bill.roundoff_amount && !roundoffType.isEmpty()) {
        QString amountText = *bill.roundoff_amount;
        const qsizetype minus = amountText.indexOf(QLatin1Char('-'));
        if (minus >= 0) {
            amountText.remove(minus, 1);
        }
        w.totalRow(QStringLiteral("Round Off"), roundoffType + rs + amountText);
        b.rule();
    }

    w.totalRow(QStringLiteral("NET TOTAL"),
               rs + counterShortDecimal(BillFigures::readNumber(bill.total_amount)), true);
    b.rule();

    if (!terms.isEmpty()) {
        w.line(QStringLiteral("Terms & Conditions"), CounterAlign::Center);
        for (qsizetype i = 0; i < terms.size(); ++i) {
            w.line(QString::number(i + 1) + QStringLiteral(". ") + terms[i], CounterAlign::Left);
        }
        b.feed(1);
    }
    w.line(QStringLiteral("*** Thank You For Visiting! ***"), CounterAlign::Center);
    w.line(QStringLiteral("Powered by Tandiro"), CounterAlign::Center);
    b.cut();
    return {true, b.bytes(), QString()};
}
