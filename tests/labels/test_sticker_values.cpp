/*
 * Pins the rules that turn a product and a saved setting into what goes on a sticker: the code,
 * the price and other texts, the design's geometry, the gap and the print settings, plus the
 * fields of a product save. Much of it turns on one agreement: a code given at selection must pass
 * barcodeValue unchanged, or the saved code and the printed one would differ. Time and random
 * draws are passed in as arguments, so the expected codes can be written out in full.
 */
#include <QTest>

#include "labels/StickerValues.h"
#include "models/rules/Converters.h"

using namespace stickers;

namespace {

constexpr qint64 kNow = 1718000123456;  // ends in 123456

// The barcode is JSON, so null (none stored), an empty string, text and a number can each be
// tried; null and "" lead to different made codes below. The default stock id 9103 shows up in
// codes when neither SKU nor HSN is there.
StockListDatum product(std::optional<QString> sku, std::optional<QString> hsn = std::nullopt,
                       rules::Json barcode = nullptr, qint64 stockId = 9103) {
    StockListDatum row;
    row.stock_id = stockId;
    row.sku = std::move(sku);
    row.hsn = std::move(hsn);
    row.barcode = std::move(barcode);
    return row;
}

Setting settingWith(const char *json) {
    return Setting::fromJson(rules::decode(QByteArray(json)).value()).value();
}

// Fields are compared by text whatever JSON type they have, and "0" and "0.0" stay different.
QString fieldText(const rules::Json &fields, const char *key) {
    return rules::textForm(fields.at(key));
}

}  // namespace

class StickerValuesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The value a sticker carries for a product without a stored barcode, from the code the
    // selection kept for it.
    void barcodeValues_data() {
        // The prefixes "SKU-" and "sku-" are cut off, "Sku-" is not: there only the hyphen goes
        // and the letters become capitals. What is left keeps letters and digits, at most 20: the
        // 25 letters lose U to Y, and the made code loses its underscores, which leaves 13 + 3 =
        // 16 digits.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("value");  // empty: none, the screen makes one
        QTest::newRow("SKU- prefix") << "SKU-7"
                                     << "7";
        QTest::newRow("other casing kept") << "Sku-7"
                                           << "SKU7";
        QTest::newRow("lower prefix") << "sku-ab 9"
                                      << "AB9";
        QTest::newRow("25 characters") << "ABCDEFGHIJKLMNOPQRSTUVWXY"
                                       << "ABCDEFGHIJKLMNOPQRST";
        QTest::newRow("made code") << "_1718000123456_123"
                                   << "1718000123456123";
        QTest::newRow("punctuation only") << "-_/." << QString();
    }
    void barcodeValues() {
        QFETCH(QString, source);
        QFETCH(QString, value);
        const std::optional<QString> got = barcodeValue(product(std::nullopt), source);
        QCOMPARE(got.value_or(QString()), value);
        QCOMPARE(got.has_value(), !value.isEmpty());
    }

    // A product's stored barcode is printed as stored, so that scanning finds it again;
    // only a code the printer cannot carry is cleaned.
    void storedBarcodesPrintAsStored() {
        // A stored code keeps its hyphen and small letters and loses only the spaces around it. A
        // quote, which would end the quoted text in the printer command, is taken out.
        QCOMPARE(barcodeValue(product(std::nullopt, std::nullopt, "8901-234"), "8901-234"),
                 QStringLiteral("8901-234"));
        QCOMPARE(barcodeValue(product(std::nullopt, std::nullopt, 8901234567890LL), QString()),
                 QStringLiteral("8901234567890"));
        QCOMPARE(barcodeValue(product(std::nullopt, std::nullopt, "  ab-1  "), QString()),
                 QStringLiteral("ab-1"));
        QCOMPARE(barcodeValue(product(std::nullopt, std::nullopt, "AB\"1"), QString()),
                 QStringLiteral("AB1"));
        // Without a code or a barcode the SKU is the source.
        QCOMPARE(barcodeValue(product(QStringLiteral("SKU-44")), QString()), QStringLiteral("44"));
    }

    // The prefix is the SKU, else the HSN, else the stock id, with letters and digits only and in
    // capitals. It is cut to six characters and filled with zeros to four: "x" gives X000,
    // "ABCDEFGH" gives ABCDEF.
    void madeCodePrefixes_data() {
        QTest::addColumn<QString>("sku");
        QTest::addColumn<QString>("hsn");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("ab-12") << "ab-12" << QString() << "AB12";
        QTest::newRow("x") << "x" << QString() << "X000";
        QTest::newRow("ABCDEFGH") << "ABCDEFGH" << QString() << "ABCDEF";
        QTest::newRow("six kept") << "ABC-DEF" << QString() << "ABCDEF";
        QTest::newRow("hsn when no sku") << QString() << "84.71"
                                         << "8471";
        QTest::newRow("key when neither") << QString() << QString() << "9103";
    }
    void madeCodePrefixes() {
        QFETCH(QString, sku);
        QFETCH(QString, hsn);
        QFETCH(QString, prefix);
        const StockListDatum row =
            product(sku.isEmpty() ? std::nullopt : std::optional<QString>(sku),
                    hsn.isEmpty() ? std::nullopt : std::optional<QString>(hsn));
        // The last six digits of the time and the two-digit draw follow the prefix: AB12 + 123456
        // + 42. A time ending in 000007 keeps its zeros.
        QCOMPARE(generateShortBarcode(row, kNow, 42), prefix + QStringLiteral("12345642"));
        // The time part keeps six digits.
        QCOMPARE(generateShortBarcode(row, 1000000000007, 10), prefix + QStringLiteral("00000710"));
    }

    // The code the selection gives: stored barcodes stay; everything else is made in the
    // form the sticker prints, so what is saved and what is printed are one value.
    void selectionCodes() {
        // The draw 123 goes into a long made code and 45 into a short one; which of them shows up
        // tells the path taken.
        QCOMPARE(selectionCode(product(QStringLiteral("PEN-1"), std::nullopt, "8901234567890"),
                               kNow, 123, 45),
                 QStringLiteral("8901234567890"));
        // An empty stored barcode counts as none, so the SKU is used, trimmed and without its
        // prefix.
        QCOMPARE(selectionCode(product(QStringLiteral(" SKU-7 "), std::nullopt, ""), kNow, 123, 45),
                 QStringLiteral("7"));
        QCOMPARE(selectionCode(product(std::nullopt, QStringLiteral("8471")), kNow, 123, 45),
                 QStringLiteral("84711718000123456123"));
        // With "" in place of null the code is built without the HSN, and its underscores go when
        // it is put in printed form.
        const StockListDatum blank = product(std::nullopt, QStringLiteral("8471"), "");
        QCOMPARE(madeCode(blank, kNow, 123), QStringLiteral("_1718000123456_123"));
        QCOMPARE(selectionCode(blank, kNow, 123, 45), QStringLiteral("1718000123456123"));
        QCOMPARE(selectionCode(product(std::nullopt), kNow, 999, 45),
                 QStringLiteral("91031718000123456999"));
        // An SKU of punctuation only leaves nothing: a short made code instead.
        QCOMPARE(selectionCode(product(QStringLiteral("--")), kNow, 123, 45),
                 QStringLiteral("000012345645"));
        // Whatever path made the code, printing it must give the same code back, and a row without
        // a stored barcode must be marked for saving.
        for (const StockListDatum &row :
             {product(QStringLiteral("Sku-7")), product(std::nullopt, QStringLiteral("8471")),
              product(QStringLiteral("--"))}) {
            const QString code = selectionCode(row, kNow, 123, 45);
            QCOMPARE(barcodeValue(row, code), code);
            QVERIFY(needsSave(row, code));
        }
        // The comparison ignores the spaces around a stored barcode.
        QVERIFY(!needsSave(product(std::nullopt, std::nullopt, " 77 "), QStringLiteral("77")));
    }

    // Many products of one long HSN ticked at once, the random draws all alike: each gets
    // its own code, none a code the catalogue already carries, each printed as saved.
    void selectionCodesAreUnique() {
        QList<StockRow> selected;
        for (qint64 i = 0; i < 60; ++i) {
            selected << std::make_shared<StockListDatum>(
                product(std::nullopt, QStringLiteral("12345678"), nullptr, 5000 + i));
        }
        // What the first would get, already another product's barcode; an SKU alike too.
        const QString first = printedMadeCode(*selected.first(), kNow, 100);
        // Only four digits of the eight-digit HSN are used: 4 + 13 + 3 = 20, the longest code a
        // sticker carries.
        QCOMPARE(first, QStringLiteral("12341718000123456100"));
        // The owner is in the catalogue but not in the selection, so its barcode blocks a code
        // without getting one itself.
        StockRow owner = std::make_shared<StockListDatum>(
            product(std::nullopt, std::nullopt, first.toStdString(), 4000));
        // Both SKUs come down to A1, so one of the two has to give way.
        selected << std::make_shared<StockListDatum>(product(QStringLiteral("SKU-A1")))
                 << std::make_shared<StockListDatum>(
                        product(QStringLiteral("A1"), std::nullopt, nullptr, 9104));
        QList<StockRow> catalogue = selected;
        catalogue << owner;
        // Each draw gives its lower bound, so no luck can part the codes: only the search for a
        // free one can.
        const auto alike = [](int low, int) { return low; };
        const QHash<qint64, QString> codes =
            stickers::selectionCodes(selected, catalogue, kNow, alike);
        QCOMPARE(codes.size(), selected.size());
        // Starts with the owner's barcode, so a clash with the catalogue fails like a clash within
        // the selection.
        QSet<QString> seen{first};
        for (const StockRow &row : selected) {
            const QString code = codes.value(itemKey(*row));
            QVERIFY2(!seen.contains(code), qPrintable(code));
            seen.insert(code);
            QVERIFY(code.size() <= 20);
            QCOMPARE(barcodeValue(*row, code), code);
        }
        // Draw 100 is the owner's, so the first row moves on to 101 and the second to 102.
        QCOMPARE(codes.value(5000), QStringLiteral("12341718000123456101"));
        QCOMPARE(codes.value(5001), QStringLiteral("12341718000123456102"));
        QCOMPARE(codes.value(9103), QStringLiteral("A1"));
        // The earlier row in the list keeps A1; this one gets a 1 added.
        QCOMPARE(codes.value(9104), QStringLiteral("A11"));
        // A stored barcode stays; the code still to be saved moves off it.
        StockRow stored =
            std::make_shared<StockListDatum>(product(std::nullopt, std::nullopt, "A1", 9105));
        // The stored barcode wins although its row comes second in the list.
        const QHash<qint64, QString> moved =
            stickers::selectionCodes({selected.last(), stored}, {stored}, kNow, alike);
        QCOMPARE(moved.value(9105), QStringLiteral("A1"));
        QCOMPARE(moved.value(9104), QStringLiteral("A11"));
        // The code already has 20 characters, so the 1 takes the place of the last letter, T, and
        // the length stays.
        QCOMPARE(uniqueCode(QStringLiteral("ABCDEFGHIJKLMNOPQRST"),
                            {QStringLiteral("ABCDEFGHIJKLMNOPQRST")}),
                 QStringLiteral("ABCDEFGHIJKLMNOPQRS1"));
    }

    // A switch whose value the design has no text for gets a band: the business name on
    // top, the price at the bottom, the design's own elements between them, all above the
    // bottom 3 mm; a design that has both texts stays as it is.
    void switchedValuesGetBands() {
        LabelDesign design;
        design.elements = {
            LabelEl(QStringLiteral("text"), 2, {.h = 4, .text = QStringLiteral("{name}")}),
            LabelEl(QStringLiteral("barcode"), 8, {.h = 10, .text = QStringLiteral("{code}")})};
        LabelDesign both = design;
        QVERIFY(addSwitchedValues(both, true, true));
        QCOMPARE(both.elements.size(), 4);
        QCOMPARE(both.elements.first().text, QStringLiteral("{extra}"));
        QCOMPARE(both.elements.last().text, QStringLiteral("{price}"));
        for (qsizetype i = 0; i < both.elements.size(); ++i) {
            // Each element must start where the one above ends, or lower, and none may end below
            // 22. The 1e-9 takes up the rounding of computed positions.
            const LabelEl &el = both.elements.at(i);
            QVERIFY(el.y >= 0 && el.y + el.h <= 22 + 1e-9);
            if (i > 0) {
                const LabelEl &above = both.elements.at(i - 1);
                QVERIFY2(el.y >= above.y + above.h - 1e-9, qPrintable(el.text));
            }
        }
        LabelDesign priceOnly = design;
        QVERIFY(addSwitchedValues(priceOnly, false, true));
        QCOMPARE(priceOnly.elements.size(), 3);
        QCOMPARE(priceOnly.elements.first().text, QStringLiteral("{name}"));
        LabelDesign off = design;
        QVERIFY(!addSwitchedValues(off, false, false));
        QCOMPARE(off, design);
        // A second run finds both texts there and adds nothing, so repeating the call changes
        // nothing.
        LabelDesign carried = both;
        QVERIFY(!addSwitchedValues(carried, true, true));
        QCOMPARE(carried, both);
    }

    void gaps() {
        const Setting plain50 = settingWith(R"({"size": "50x25", "config": {"printer": {}}})");
        const Setting plain60 = settingWith(R"({"size": "60x40"})");
        const Setting odd = settingWith(R"({"size": "33x21", "config": {"printer": {"gap": 0}}})");
        const Setting own =
            settingWith(R"({"size": "60x40", "config": {"printer": {"gap": 3.5}}})");
        // The order is: a gap passed in, then a positive gap of the setting, then one by size, 3
        // for 60x40 and 2 for the others here. The 0 of the odd size counts as no gap, and so does
        // a missing setting.
        QCOMPARE(effectiveGap(std::nullopt, &plain50), 2.0);
        QCOMPARE(effectiveGap(std::nullopt, &plain60), 3.0);
        QCOMPARE(effectiveGap(std::nullopt, &odd), 2.0);
        QCOMPARE(effectiveGap(std::nullopt, &own), 3.5);
        QCOMPARE(effectiveGap(std::nullopt, nullptr), 2.0);
        QCOMPARE(effectiveGap(4.2, &own), 4.2);
        // Steps stay within 0.5 and 10: 0.56 - 0.1 = 0.46 comes out as 0.5.
        QCOMPARE(stepGap(0.5, -0.1), 0.5);
        QCOMPARE(stepGap(0.56, -0.1), 0.5);
        QCOMPARE(stepGap(10.0, 0.1), 10.0);
        QCOMPARE(stepGap(2.0, 0.1), 2.1);
        QCOMPARE(stepGap(2.1, -0.1), 2.0);
    }

    void clamping() {
        LabelDesign design;
        design.width = 50;
        design.height = 25;
        // On a label of 50 by 25, the second element starts at x = 50 and the third at y = 25,
        // both past the edge, so they are dropped. The others are moved in: the line's x of -1 and
        // y of -3 become 0 and its width of 60 becomes 50.
        design.elements = {
            LabelEl(QStringLiteral("text"), 24, {.x = 2, .w = 46, .h = 4}),
            LabelEl(QStringLiteral("text"), 2, {.x = 50, .w = 5, .h = 4}),
            LabelEl(QStringLiteral("text"), 25, {.x = 2, .w = 5, .h = 4}),
            LabelEl(QStringLiteral("line"), -3, {.x = -1, .w = 60, .h = 0.3}),
            LabelEl(QStringLiteral("barcode"), 5, {.x = 2, .w = 46, .h = 30}),
        };
        clampToLabel(design);
        QCOMPARE(design.elements.size(), 3);
        QCOMPARE(design.elements[0].y, 25.0 - 7);  // y = H - 1, h 4
        QCOMPARE(design.elements[0].h, 4.0);
        QCOMPARE(design.elements[1].x, 0.0);
        QCOMPARE(design.elements[1].y, 0.0);
        QCOMPARE(design.elements[1].w, 50.0);
        QCOMPARE(design.elements[2].y, 0.0);  // taller than H - 3: starts at the top
        QCOMPARE(design.elements[2].h, 30.0);
    }

    void designs() {
        const Setting saved = settingWith(R"({"size": "50x25", "config": {"design": {
            "W": 50, "H": 25, "elements": [
              {"type": "rect", "x": 0, "y": 0, "w": 50, "h": 25},
              {"type": "text", "x": 2, "y": 24, "w": 40, "h": 4, "text": "{name}"},
              {"type": "text", "x": 70, "y": 2, "w": 5, "h": 4, "text": "{extra}"}]}}})");
        const std::optional<rules::Json> map = designMap(saved);
        QVERIFY(map);
        QCOMPARE(map->at("elements").size(), 2u);  // the box dropped, the rest as saved
        // The map still has this text at x = 70. Only buildDesign clamps, which drops it and moves
        // the other text from y = 24 to 25 - 3 - 4 = 18.
        QCOMPARE(map->at("elements")[1].at("x").get<double>(), 70.0);
        // Set to the opposite of what is expected, here and in the loop below, so the call has to
        // write it.
        bool fellBack = true;
        const LabelDesign printed = buildDesign(saved, &fellBack);
        QVERIFY(!fellBack);
        QCOMPARE(printed.elements.size(), 1);
        QCOMPARE(printed.elements[0].y, 18.0);

        const LabelTemplate *simple = nullptr;
        for (const LabelTemplate &candidate : kTemplates()) {
            if (!simple && candidate.name.startsWith(QLatin1String("Simple product"))) {
                simple = &candidate;
            }
        }
        QVERIFY(simple != nullptr);
        // A string for a design, a number for the elements, an element without a position, and no
        // config at all: none can be read, and all give the same fallback.
        for (const char *json :
             {R"({"config": {"design": "38x12"}})", R"({"config": {"design": {"elements": 3}}})",
              R"({"config": {"design": {"elements": [{"type": "text"}]}}})", R"({})"}) {
            const Setting unreadable = settingWith(json);
            fellBack = false;
            const LabelDesign fallback = buildDesign(unreadable, &fellBack);
            QVERIFY2(fellBack, json);
            QCOMPARE(fallback, simple->design());
        }
        QVERIFY(!designMap(settingWith(R"({"config": {"design": "38x12"}})")));
    }

    // Prices round to whole rupees, a half going up. A zero or unreadable price shows as ₹0 on the
    // card but leaves the label's text empty.
    void prices_data() {
        QTest::addColumn<QString>("sale");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("label");
        QTest::newRow("half up") << "99.5"
                                 << "₹100"
                                 << "₹ 100";
        QTest::newRow("below half") << "10.49"
                                    << "₹10"
                                    << "₹ 10";
        QTest::newRow("zero") << "0"
                              << "₹0" << QString();
        QTest::newRow("not a number") << "abc"
                                      << "₹0" << QString();
    }
    void prices() {
        QFETCH(QString, sale);
        QFETCH(QString, card);
        QFETCH(QString, label);
        StockListDatum row;
        row.CustomsalePrice = sale;
        QCOMPARE(cardPrice(row), card);
        QCOMPARE(labelPrice(row, true), label);
        QCOMPARE(labelPrice(row, false), QString());
    }

    void labelValues() {
        StockListDatum row;
        row.product_name = QStringLiteral("Blue Pen");
        // 12.50 rounds up to 13 on the label.
        row.salePrice = Decimal::parse(QStringView(u"12.50"));
        const LabelData on =
            labelData(row, QStringLiteral("7"), true, true, QStringLiteral("Sharma Stores"),
                      QStringLiteral("16-12-2026"));
        QCOMPARE(on.value("code"), QStringLiteral("7"));
        QCOMPARE(on.value("name"), QStringLiteral("Blue Pen"));
        QCOMPARE(on.value("price"), QStringLiteral("₹ 13"));
        QCOMPARE(on.value("extra"), QStringLiteral("SHARMA STORES"));
        QCOMPARE(on.value("date"), QStringLiteral("16-12-2026"));
        const LabelData off =
            labelData(row, QStringLiteral("7"), false, false, QStringLiteral("Sharma Stores"), {});
        QCOMPARE(off.value("price"), QString());
        QCOMPARE(off.value("extra"), QString());
        QCOMPARE(labelData(row, {}, true, true, std::nullopt, {}).value("extra"), QString());
    }

    // The print settings: the block's values, upside down, always one native label.
    void runSettingsOfASetting() {
        const Setting setting = settingWith(R"({"config": {"printer": {"dpm": 12, "darkness": 11,
            "rx": 16, "ry": 8, "invert": true, "lang": "escpos", "copies": 3, "gap": 4}}})");
        // The passed gap of 2.5 beats the block's 4. Language and copies come out as tspl and 1
        // although the block says escpos and 3; its language counts in streamFor, which picks the
        // stream from the setting itself.
        const LabelSettings run = runSettings(setting, 2.5);
        QCOMPARE(run.dpm, 12);
        QCOMPARE(run.gap, 2.5);
        QCOMPARE(run.darkness, 11);
        QCOMPARE(run.rx, 16);
        QCOMPARE(run.ry, 8);
        QVERIFY(run.invert);
        QVERIFY(run.rotate180);
        QCOMPARE(run.lang, QStringLiteral("tspl"));
        QCOMPARE(run.copies, 1);
        QCOMPARE(streamFor(setting), Stream::EscposRaster);
        QCOMPARE(streamFor(settingWith(R"({"config": {"printer": {"lang": "tspl"}}})")),
                 Stream::NativeTspl);
        QCOMPARE(streamFor(settingWith(R"({})")), Stream::NativeTspl);
        const LabelSettings bare = runSettings(settingWith(R"({})"), 2);
        QCOMPARE(bare.dpm, 8);
        QCOMPARE(bare.darkness, 8);
        QVERIFY(!bare.invert);
    }

    void pictureAddresses() {
        const QString base = QStringLiteral("https://shop.example/");
        // The space and the # are escaped: a bare # would start the fragment and cut the name
        // short.
        QCOMPARE(pictureAddress(base, QStringLiteral("blue pen#1.png")),
                 QStringLiteral("https://shop.example/uploads/product/blue%20pen%231.png"));
        // Names with a slash, a backslash or two dots in a row could lead out of the picture
        // folder; they give no address, and nor does an empty name.
        for (const QString &refused :
             {QString(), QStringLiteral("../secret.png"), QStringLiteral("a/b.png"),
              QStringLiteral("a\\b.png"), QStringLiteral("x..png")}) {
            QVERIFY2(!pictureAddress(base, refused), qPrintable(refused));
        }
    }

    // A row with nothing but its stock id and name sends every field's stated default.
    void saveOfABareRow() {
        StockListDatum row;
        row.stock_id = 9103;
        row.product_name = QStringLiteral("Eraser");
        const rules::Json fields =
            savePayload(row, QStringLiteral("8512"), QStringLiteral("X1"), QDate(2026, 3, 4));
        // The count equals the length of the expected list, so the index in the loop below cannot
        // run past its end.
        QCOMPARE(fields.size(), 23u);
        const QList<std::pair<const char *, QString>> expected{
            {"shop_id", "8512"},
            {"stock_id", "9103"},
            {"product_name", "Eraser"},
            {"product_type", "1"},
            {"tracking_type", "none"},
            {"barcode", "X1"},
            {"hsn", ""},
            {"unit_type", "PCS"},
            {"purchase_price", "0.0"},
            {"qty_on_hand", "0.0"},
            {"sale_price", "0.0"},
            {"sub_category_id", ""},
            {"category_id", ""},
            {"sale_discount", "0.0"},
            {"mrp", "0.0"},
            {"wholesale_price", "0.0"},
            {"min_wholesale_qty", "0"},
            {"gst_percent", "0"},
            {"purchase_price_type", "1"},
            {"sale_price_type", "1"},
            {"cess_percent", "0"},
            {"low_stock_alert", "0"},
            {"as_of_date", "2026-03-04"},
        };
        int index = 0;
        // Order is checked along with the values: the fields must come in the order listed, which
        // is not alphabetical.
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            QCOMPARE(QString::fromStdString(it.key()), QString::fromLatin1(expected[index].first));
            QCOMPARE(fieldText(fields, expected[index].first), expected[index].second);
            ++index;
        }
    }
};

QTEST_GUILESS_MAIN(StickerValuesTest)
#include "test_sticker_values.moc"
