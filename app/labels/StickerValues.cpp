/*
 * Turns stock rows and a label setting into what a sticker needs: its code, price texts,
 * placeholder values, design and printer settings. selectionCodes picks a code for each selected
 * row through selectionCode and uniqueCode, needsSave tells whether that code differs from the
 * stored barcode, and barcodeValue decides the form that is printed. buildDesign reads the saved
 * design or falls back to a built-in template, and addSwitchedValues can then make room for a
 * missing shop name or price. The functions keep no state between calls; time and random digits
 * come in as arguments.
 */
#include "labels/StickerValues.h"

#include <QLoggingCategory>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <cmath>

#include "engine/LogCategory.h"
#include "models/rules/Converters.h"

TANDIRO_LOGGING_CATEGORY(lcStickers, "tandiro.labels.stickers")

namespace stickers {

namespace {

// Limits cleaned and numbered codes. A stored barcode that can be printed as it stands is not cut
// to it.
constexpr int kCodeLength = 20;
const QString kRupee = QStringLiteral("\u20B9");

// Narrower than QChar::isLetterOrNumber, which also accepts letters and digits of other scripts.
bool isAsciiLetterOrDigit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

// Other characters are dropped, not replaced, so "ab-12" and "AB12" both become "AB12".
// selectionCodes settles such clashes through uniqueCode.
QString lettersAndDigits(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (isAsciiLetterOrDigit(c)) {
            out += c;
        }
    }
    return out.toUpper();
}

// Makes a blank text count as a missing one, so callers have a single case to test.
std::optional<QString> trimmedText(const std::optional<QString> &text) {
    if (!text) {
        return std::nullopt;
    }
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// A price or quantity text read as a number; 0 when it is none.
double numberOf(const std::optional<QString> &text) {
    if (!text) {
        return 0;
    }
    const std::optional<Decimal> value = Decimal::parse(QStringView(*text));
    return value ? value->toDouble() : 0;
}

double numberOf(const std::optional<Decimal> &value) {
    return value ? value->toDouble() : 0;
}

// "18.0": a real's decimal text, always with a fractional part.
QString realText(const std::optional<Decimal> &value) {
    return rules::textForm(rules::Json(numberOf(value)));
}

bool isRect(const rules::Json &element) {
    if (!element.is_object()) {
        return false;
    }
    const auto type = element.find("type");
    return type != element.end() && type->is_string() && type->get<std::string>() == "rect";
}

// The pointer leads into the setting itself, so it is good only while the setting lives unchanged.
// It is null unless the design is an object with an elements array.
const rules::Json *designObject(const Setting &setting) {
    if (!setting.config || !setting.config->design.is_object()) {
        return nullptr;
    }
    const rules::Json &design = setting.config->design;
    const auto elements = design.find("elements");
    return elements != design.end() && elements->is_array() ? &design : nullptr;
}

}  // namespace

// The stock id comes first, then the product id, then 0. selectionCodes files its results under
// this key, so look them up with the same function.
qint64 itemKey(const StockListDatum &row) {
    return row.stock_id ? *row.stock_id : row.productId.value_or(0);
}

// Presence alone decides: a custom price that is set wins over the regular one, whatever its text
// is.
std::optional<QString> salePriceText(const StockListDatum &row) {
    if (row.CustomsalePrice) {
        return row.CustomsalePrice;
    }
    return row.salePrice ? std::optional<QString>(row.salePrice->toString()) : std::nullopt;
}

// A missing or unreadable price becomes zero, which labelPrice treats as no price.
Decimal salePrice(const StockListDatum &row) {
    const std::optional<QString> text = salePriceText(row);
    const std::optional<Decimal> value =
        text ? Decimal::parse(QStringView(*text)) : std::optional<Decimal>();
    return value.value_or(Decimal());
}

QString wholeRupees(const Decimal &amount) {
    return amount.rounded(0).toString();
}

// Unlike labelPrice, this shows a zero price too and puts no space after the rupee sign.
QString cardPrice(const StockListDatum &row) {
    return kRupee + wholeRupees(salePrice(row));
}

// Returns an empty text when the price is switched off, zero or negative, so the label never shows
// a price of 0.
QString labelPrice(const StockListDatum &row, bool shown) {
    const Decimal price = salePrice(row);
    if (!shown || price <= Decimal()) {
        return {};
    }
    return kRupee + QLatin1Char(' ') + wholeRupees(price);
}

// Refusing separators and ".." keeps the name a single segment below the product folder. Encoding
// then lets other characters through: "a b.png" becomes "a%20b.png".
std::optional<QString> pictureAddress(const QString &base, const QString &name) {
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1String(".."))) {
        return std::nullopt;
    }
    return base + QStringLiteral("uploads/product/") +
           QString::fromLatin1(QUrl::toPercentEncoding(name));
}

// The barcode field is JSON and may hold text or a number, so 8901 and " 8901 " both give "8901".
// Anything else gives an empty text, which callers read as having no barcode.
QString storedBarcode(const StockListDatum &row) {
    if (row.barcode.is_string()) {
        return QString::fromStdString(row.barcode.get<std::string>()).trimmed();
    }
    if (const std::optional<qint64> digits = rules::wholeOfNumber(row.barcode)) {
        return QString::number(*digits);
    }
    return {};
}

// Accepts printable ASCII from space to tilde. The double quote is left out because TSPL commands
// put their text between double quotes.
bool printsAsStored(const QString &code) {
    if (code.isEmpty()) {
        return false;
    }
    for (const QChar c : code) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E || c == QLatin1Char('"')) {
            return false;
        }
    }
    return true;
}

// The prefix is removed only in all capitals or all small letters: "SKU-ab-12" gives "AB12", but
// "Sku-ab" gives "SKUAB". The result may be empty, which callers have to handle.
QString cleanCode(const QString &source) {
    QString code = source;
    if (code.startsWith(QLatin1String("SKU-")) || code.startsWith(QLatin1String("sku-"))) {
        code.remove(0, 4);
    }
    return lettersAndDigits(code).left(kCodeLength);
}

QString generateShortBarcode(const StockListDatum &row, qint64 nowMs, int random) {
    const QString base = row.sku ? *row.sku : row.hsn ? *row.hsn : QString::number(itemKey(row));
    QString prefix = lettersAndDigits(base);
    // Short prefixes are padded on the right to four characters and long ones cut to six: "A1"
    // becomes "A100", and a prefix of four to six stays as it is.
    if (prefix.size() <= 6) {
        prefix = prefix.leftJustified(4, QLatin1Char('0'));
    } else {
        prefix = prefix.left(6);
    }
    // Keeps the last six digits of the time. Adding a million before the second remainder brings a
    // negative time into range as well: -1 gives 999999.
    const qint64 timePart = ((nowMs % 1000000) + 1000000) % 1000000;
    // The time part is padded to six digits: prefix "A100", time 1700000012345 and random 42 give
    // "A10001234542".
    return prefix + QStringLiteral("%1").arg(timePart, 6, 10, QLatin1Char('0')) +
           QString::number(random);
}

// Joins base, time and random digits with underscores, such as "7_1700000012345_512".
// printedMadeCode relies on the underscore to find where the base ends.
QString madeCode(const StockListDatum &row, qint64 nowMs, int random) {
    QString base;
    if (row.barcode.is_string()) {
        base = storedBarcode(row);
    } else if (row.hsn) {
        base = row.hsn->trimmed();
    } else {
        base = QString::number(row.stock_id.value_or(0));
    }
    return base + QLatin1Char('_') + QString::number(nowMs) + QLatin1Char('_') +
           QString::number(random);
}

// For HSN "12345678", time 1700000012345 and random 512 the tail is the 16 characters
// "1700000012345512". That leaves room for four of the base, so the code is
// "12341700000012345512".
QString printedMadeCode(const StockListDatum &row, qint64 nowMs, int random) {
    const QString raw = madeCode(row, nowMs, random);
    const qsizetype split = raw.indexOf(QLatin1Char('_'));
    // The time and random digits tell two products of one HSN apart: the cut to 20 takes
    // the end of the base, never them.
    const QString tail = lettersAndDigits(raw.mid(split)).left(kCodeLength);
    const QString base = cleanCode(raw.left(split));
    return base.left(std::max<qsizetype>(0, kCodeLength - tail.size())) + tail;
}

// A stored barcode is returned untouched, then the cleaned SKU is tried, then a code made from the
// time. generateShortBarcode steps in when cleaning leaves nothing, as with the SKU "SKU-".
QString selectionCode(const StockListDatum &row, qint64 nowMs, int random3, int random2) {
    const QString barcode = storedBarcode(row);
    if (!barcode.isEmpty()) {
        return barcode;
    }
    const std::optional<QString> sku = trimmedText(row.sku);
    const QString printed = sku ? cleanCode(*sku) : printedMadeCode(row, nowMs, random3);
    return printed.isEmpty() ? generateShortBarcode(row, nowMs, random2) : printed;
}

QString uniqueCode(const QString &code, const QSet<QString> &taken) {
    if (!taken.contains(code)) {
        return code;
    }
    // The number replaces the end of a code that is already full: a 20-character code keeps 19
    // characters before "1" and 18 before "10". The taken set is finite, so a free number is
    // reached.
    for (qint64 n = 1;; ++n) {
        const QString digits = QString::number(n);
        const QString candidate =
            code.left(std::min<qsizetype>(code.size(), kCodeLength - digits.size())) + digits;
        if (!taken.contains(candidate)) {
            return candidate;
        }
    }
}

// Codes already stored in the catalogue are reserved before any is handed out, so a new code
// cannot repeat another product's barcode. Rows are then served in selection order, and null rows
// are skipped.
QHash<qint64, QString> selectionCodes(const QList<StockRow> &selected,
                                      const QList<StockRow> &catalogue, qint64 nowMs,
                                      const std::function<int(int, int)> &random) {
    QSet<QString> taken;
    taken.reserve(catalogue.size() + selected.size());
    for (const StockRow &row : catalogue) {
        if (row) {
            const QString stored = storedBarcode(*row);
            if (!stored.isEmpty()) {
                taken.insert(stored);
            }
        }
    }
    QHash<qint64, QString> codes;
    for (const StockRow &row : selected) {
        if (!row) {
            continue;
        }
        // Both numbers are drawn for every row, used or not, and in separate statements, so the
        // sequence of draws does not depend on what a row holds.
        const int random3 = random(100, 1000);
        const int random2 = random(10, 100);
        QString code = selectionCode(*row, nowMs, random3, random2);
        // A stored barcode is the product's own; only a code still to be saved moves.
        if (needsSave(*row, code)) {
            code = uniqueCode(code, taken);
        }
        // Reserving the code now stops a later row in the same selection from being given it.
        taken.insert(code);
        codes.insert(itemKey(*row), code);
    }
    return codes;
}

bool needsSave(const StockListDatum &row, const QString &code) {
    return !code.isEmpty() && code != storedBarcode(row);
}

// The sticker's own code comes first, then the stored barcode, then the SKU.
std::optional<QString> barcodeValue(const StockListDatum &row, const QString &stickerCode) {
    const QString barcode = storedBarcode(row);
    QString source = stickerCode;
    if (source.isEmpty()) {
        source = !barcode.isEmpty() ? barcode : trimmedText(row.sku).value_or(QString());
    }
    if (source.isEmpty()) {
        return std::nullopt;
    }
    // What the product is stored under is what a scanner has to read back.
    if (source == barcode && printsAsStored(source)) {
        return source;
    }
    // A stored "ab-12" was returned unchanged above, while the same text from a SKU is printed as
    // "AB12". Nothing is returned when no letter or digit remains.
    const QString cleaned = cleanCode(source);
    return cleaned.isEmpty() ? std::nullopt : std::optional<QString>(cleaned);
}

// The keys are the placeholder names that the designs use in braces. A value that is switched off
// is stored as an empty text, so all five keys are present.
LabelData labelData(const StockListDatum &row, const QString &code, bool showPrice,
                    bool showBusinessName, const std::optional<QString> &businessName,
                    const QString &today) {
    LabelData data;
    data.insert(QStringLiteral("code"), code);
    data.insert(QStringLiteral("name"), row.product_name.value_or(QString()));
    data.insert(QStringLiteral("price"), labelPrice(row, showPrice));
    data.insert(QStringLiteral("extra"),
                showBusinessName && businessName ? businessName->toUpper() : QString());
    data.insert(QStringLiteral("date"), today);
    return data;
}

// An explicit value wins as given, even zero. The printer's saved gap counts only above zero, then
// comes the gap of the size profile, and 2 when neither exists.
double effectiveGap(std::optional<double> override, const Setting *setting) {
    if (override) {
        return *override;
    }
    if (setting != nullptr) {
        if (setting->config && setting->config->printer && setting->config->printer->gap &&
            setting->config->printer->gap->toDouble() > 0) {
            return setting->config->printer->gap->toDouble();
        }
        if (const std::optional<SizeProfile> profile =
                SizeProfile::forKey(setting->size.value_or(QString()))) {
            return profile->gap;
        }
    }
    return 2;
}

double stepGap(double current, double delta) {
    const double next = std::clamp(current + delta, 0.5, 10.0);
    return QString::number(next, 'f', 1).toDouble();
}

// Works on a copy without the rect elements. The other keys stay as they are, and the setting
// itself is not changed.
std::optional<rules::Json> designMap(const Setting &setting) {
    const rules::Json *design = designObject(setting);
    if (design == nullptr) {
        return std::nullopt;
    }
    rules::Json copy = *design;
    rules::Json kept = rules::Json::array();
    for (const rules::Json &element : (*design)["elements"]) {
        if (!isRect(element)) {
            kept.push_back(element);
        }
    }
    copy["elements"] = std::move(kept);
    return copy;
}

void clampToLabel(LabelDesign &design) {
    const double W = design.width;
    const double H = design.height;
    // Elements that start beyond the right or lower edge go first; otherwise the width computed
    // below would turn negative for them.
    design.elements.removeIf([W, H](const LabelEl &el) { return el.y >= H || el.x >= W; });
    for (LabelEl &el : design.elements) {
        el.x = std::max(el.x, 0.0);
        el.y = std::max(el.y, 0.0);
        if (el.x + el.w > W) {
            el.w = W - el.x;
        }
        // The lowest 3 mm are kept free by moving an element up, not by shrinking it. On a 50 mm
        // label, y 45 with height 5 ends at 50, past 47, so y becomes 42. An element taller than
        // 47 lands at y 0 with its height unchanged.
        if (el.y + el.h > H - 3) {
            el.y = std::clamp(H - 3 - el.h, 0.0, H);
        }
    }
}

// A missing or unreadable saved design leads to the template, and fellBack, when given, tells the
// caller which case it was. Only the saved design goes through clampToLabel.
LabelDesign buildDesign(const Setting &setting, bool *fellBack) {
    if (const std::optional<rules::Json> map = designMap(setting)) {
        rules::ReadResult<LabelDesign> read = LabelDesign::fromJson(*map);
        if (read) {
            LabelDesign design = read.value();
            clampToLabel(design);
            if (fellBack != nullptr) {
                *fellBack = false;
            }
            return design;
        }
        qCDebug(lcStickers).noquote() << "Label design parse error: " + read.error().text();
    }
    const QList<LabelTemplate> &templates = kTemplates();
    // Starting from the first template gives a result even when no name matches, so kTemplates()
    // must not be empty.
    const LabelTemplate *chosen = &templates.first();
    for (const LabelTemplate &candidate : templates) {
        if (candidate.name.startsWith(QLatin1String("Simple product"))) {
            chosen = &candidate;
            break;
        }
    }
    if (fellBack != nullptr) {
        *fellBack = true;
    }
    return chosen->design();
}

bool addSwitchedValues(LabelDesign &design, bool businessName, bool price) {
    // Only text elements count; a barcode that holds the placeholder does not show the value in
    // writing.
    const auto carried = [&design](const QString &placeholder) {
        for (const LabelEl &el : design.elements) {
            if (el.type == QLatin1String("text") && el.text.contains(placeholder)) {
                return true;
            }
        }
        return false;
    };
    const bool top = businessName && !carried(QStringLiteral("{extra}"));
    const bool bottom = price && !carried(QStringLiteral("{price}"));
    const double usable = design.height - 3;
    const double topBand = top ? std::clamp(design.height * 0.14, 3.0, 8.0) : 0;
    const double bottomBand = bottom ? std::clamp(design.height * 0.16, 4.0, 10.0) : 0;
    // The share of the usable height left for the old content. A 25 mm label has 22 usable and
    // bands of 3.5 and 4, so the scale is 14.5 / 22, about 0.66. Below 0.3 the function returns
    // before changing anything.
    const double scale = usable > 0 ? (usable - topBand - bottomBand) / usable : 0;
    if ((!top && !bottom) || scale < 0.3) {
        return false;
    }
    for (LabelEl &el : design.elements) {
        // Shifts the content below the top band and squeezes it vertically; with the numbers
        // above, y 11 moves to 3.5 + 7.25 = 10.75. x and width stay as they were.
        el.y = topBand + el.y * scale;
        el.h *= scale;
        if (el.type == QLatin1String("text")) {
            el.size *= scale;
        }
    }
    // A band's text fills most of its height: a point is 0.3528 mm.
    const auto band = [&design](double y, double h, const char *text, bool bold) {
        return LabelEl(QStringLiteral("text"), y,
                       {.x = 2,
                        .w = std::max(1.0, design.width - 4),
                        .h = h,
                        .text = QString::fromLatin1(text),
                        .size = h * 0.75 / 0.3528,
                        .bold = bold,
                        .align = QStringLiteral("center")});
    };
    // The bands go in after the scaling loop, so they keep their full height. The price band ends
    // at the usable height, above the free 3 mm.
    if (top) {
        design.elements.prepend(band(0, topBand, "{extra}", true));
    }
    if (bottom) {
        design.elements.append(band(usable - bottomBand, bottomBand, "{price}", true));
    }
    return true;
}

// Native TSPL is the default for a setting without a config, printer or language; only "escpos"
// selects the raster stream.
Stream streamFor(const Setting &setting) {
    const bool escpos = setting.config && setting.config->printer &&
                        setting.config->printer->lang == QStringLiteral("escpos");
    return escpos ? Stream::EscposRaster : Stream::NativeTspl;
}

// The gap is the caller's, so that a value from effectiveGap can be passed in. Missing printer
// values fall back to 8 for dpm and darkness and 0 for the offsets, while the half turn is always
// on.
LabelSettings runSettings(const Setting &setting, double gap) {
    const std::optional<Printer> printer =
        setting.config ? setting.config->printer : std::optional<Printer>();
    LabelSettings settings;
    settings.dpm = printer && printer->dpm ? int(*printer->dpm) : 8;
    settings.gap = gap;
    settings.darkness = printer && printer->darkness ? int(*printer->darkness) : 8;
    settings.rx = printer && printer->rx ? int(*printer->rx) : 0;
    settings.ry = printer && printer->ry ? int(*printer->ry) : 0;
    settings.invert = printer && printer->invert.value_or(false);
    settings.rotate180 = true;
    return settings;
}

rules::Json savePayload(const StockListDatum &row, const QString &shopId, const QString &code,
                        const QDate &today) {
    const auto text = [](const QString &value) { return value.toStdString(); };
    // Holding the value as a double makes a whole amount go out as 250.0 and not as the integer
    // 250.
    const auto realNumber = [](double value) { return rules::Json(value); };
    rules::Json fields = rules::Json::object();
    fields["shop_id"] = text(shopId);
    fields["stock_id"] = row.stock_id.value_or(0);
    fields["product_name"] = text(row.product_name.value_or(QString()));
    fields["product_type"] = row.product_type.value_or(1);
    fields["tracking_type"] = text(row.tracking_type.value_or(QStringLiteral("none")));
    fields["barcode"] = text(code);
    fields["hsn"] = text(row.hsn.value_or(QString()));
    fields["unit_type"] = text(row.unit_type.value_or(QStringLiteral("PCS")));
    // The custom purchase price wins whenever it is set; if its text is not a number, 0 is sent
    // and the regular price is not consulted.
    fields["purchase_price"] =
        realNumber(row.CustomsalepurchasePrice ? numberOf(row.CustomsalepurchasePrice)
                                               : numberOf(row.purchasePrice));
    fields["qty_on_hand"] = realNumber(numberOf(row.qty_on_hand));
    fields["sale_price"] = realNumber(numberOf(salePriceText(row)));
    fields["sub_category_id"] =
        text(row.sub_category_id ? QString::number(*row.sub_category_id) : QString());
    fields["category_id"] = text(row.category_id.value_or(QString()));
    fields["sale_discount"] = realNumber(numberOf(row.sale_discount));
    fields["mrp"] = realNumber(numberOf(row.mrp));
    fields["wholesale_price"] = realNumber(numberOf(row.wholesale_price));
    fields["min_wholesale_qty"] = row.min_wholesale_qty.value_or(0);
    // The tax percentages travel as text: 18 is sent as "18.0", a missing one as plain "0".
    fields["gst_percent"] = text(row.gst_percent ? realText(row.gst_percent) : QStringLiteral("0"));
    fields["purchase_price_type"] = row.purchase_price_type.value_or(1);
    fields["sale_price_type"] = row.sale_price_type.value_or(1);
    fields["cess_percent"] =
        text(row.cess_percent ? realText(row.cess_percent) : QStringLiteral("0"));
    fields["low_stock_alert"] = row.low_stock_alert.value_or(0);
    fields["as_of_date"] = text(today.toString(QStringLiteral("yyyy-MM-dd")));
    return fields;
}

}  // namespace stickers
