/*
 * Checks the data side of labels without drawing anything: designs and elements going from JSON to
 * objects and back, placeholders filled from a map, the built-in templates, the print defaults per
 * size, and the settings. A slot ending in _data fills a table; the slot named without the suffix
 * runs once per row and compares what the model returns with that row. The slots share no state,
 * so one can be run alone. Reads go through fromJson, whose result is checked with ok() before its
 * value is used.
 */
#include <QDate>
#include <QRegularExpression>
#include <QtTest>

#include "labels/LabelCommands.h"
#include "labels/LabelDesign.h"
#include "shared/MachineZone.h"

namespace {

rules::Json parsed(const char *text) {
    return rules::Json::parse(text);
}

}  // namespace

class LabelModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What an element object reads as: defaults by type, null as absent, bars truncated.
    void elementReads_data() {
        // Each row below must stream its values in this column order and with these exact types,
        // which is why whole numbers are written 2.0: an int streamed into a double column stops
        // the run.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("h");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bars");

        QTest::newRow("barcode defaults") << QByteArray(R"({"type":"barcode"})") << "barcode" << 2.0
                                          << 2.0 << 46.0 << 12.0 << "{code}" << 2;
        QTest::newRow("text defaults") << QByteArray(R"({"type":"text"})") << "text" << 2.0 << 2.0
                                       << 46.0 << 4.0 << "Text" << 2;
        // The width default depends on the type too: 20 for rect and line, 46 for the others
        // tested here. The height falls back to 0.4, unlike the 12 of a barcode and the 4 of a
        // text.
        QTest::newRow("rect without h or w") << QByteArray(R"({"type":"rect","x":1,"y":3})")
                                             << "rect" << 1.0 << 3.0 << 20.0 << 0.4 << "Text" << 2;
        QTest::newRow("line without w") << QByteArray(R"({"type":"line","h":0.5})") << "line" << 2.0
                                        << 2.0 << 20.0 << 0.5 << "Text" << 2;
        // An unknown type is kept as written instead of failing the read. It takes the general
        // width of 46 together with the thin height of 0.4.
        QTest::newRow("unknown type")
            << QByteArray(R"({"type":"qr"})") << "qr" << 2.0 << 2.0 << 46.0 << 0.4 << "Text" << 2;
        QTest::newRow("nulls are absent")
            << QByteArray(R"({"type":"barcode","x":null,"w":null,"text":null,"bars":null})")
            << "barcode" << 2.0 << 2.0 << 46.0 << 12.0 << "{code}" << 2;
        QTest::newRow("bars 2.9 reads as 2")
            << QByteArray(R"({"type":"barcode","bars":2.9})") << "barcode" << 2.0 << 2.0 << 46.0
            << 12.0 << "{code}" << 2;
        // Tells truncation from rounding down, which would give -2. It also shows that a negative
        // count is kept by the read, not raised to zero.
        QTest::newRow("bars -1.5 reads as -1")
            << QByteArray(R"({"type":"barcode","bars":-1.5})") << "barcode" << 2.0 << 2.0 << 46.0
            << 12.0 << "{code}" << -1;
        // JSON integers have to be accepted for the real-valued members, and a placeholder in the
        // text stays unfilled at this stage.
        QTest::newRow("whole numbers read as reals")
            << QByteArray(R"({"type":"text","x":3,"y":4,"w":5,"h":6,"text":"{name}"})") << "text"
            << 3.0 << 4.0 << 5.0 << 6.0 << "{name}" << 2;
    }
    void elementReads() {
        QFETCH(QByteArray, json);
        const auto read = LabelEl::fromJson(rules::Json::parse(json.toStdString()));
        QVERIFY2(read.ok(), qPrintable(read.errorText()));
        // The reference points into the result, so read has to stay alive for as long as el is
        // used.
        const LabelEl &el = read.value();
        QTEST(el.type, "type");
        QTEST(el.x, "x");
        QTEST(el.y, "y");
        QTEST(el.w, "w");
        QTEST(el.h, "h");
        QTEST(el.text, "text");
        QTEST(el.bars, "bars");
    }

    void elementDefaultsOfTheRest() {
        // Covers the members that have no column in the table above, again from an element that
        // gives nothing but its type.
        const auto read = LabelEl::fromJson(parsed(R"({"type":"barcode"})"));
        QVERIFY(read.ok());
        QCOMPARE(read->fmt, QStringLiteral("CODE128"));
        QCOMPARE(read->size, 9.0);
        QVERIFY(read->bold);
        QVERIFY(read->showText);
        QCOMPARE(read->align, QStringLiteral("left"));
    }

    // Missing required members and members of the wrong kind fail the whole read.
    void readsThatFail_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("key");
        // The key column is the path of the member that stopped the read, so an error can be
        // traced to its place in the document.
        QTest::newRow("W as a text") << QByteArray(R"({"W":"50","H":25,"elements":[]})") << "W";
        QTest::newRow("H missing") << QByteArray(R"({"W":50,"elements":[]})") << "H";
        // Null counts as absent here as well, but W has no default to fall back on, so the read
        // fails where a null x in an element would not.
        QTest::newRow("W null") << QByteArray(R"({"W":null,"H":25,"elements":[]})") << "W";
        QTest::newRow("elements missing") << QByteArray(R"({"W":50,"H":25})") << "elements";
        QTest::newRow("elements an object")
            << QByteArray(R"({"W":50,"H":25,"elements":{}})") << "elements";
        // Indexes in the path start at zero: the first element is valid, so the fault is reported
        // at elements[1]. One bad element fails the whole design.
        QTest::newRow("element without type")
            << QByteArray(R"({"W":50,"H":25,"elements":[{"type":"text"},{"x":2}]})")
            << "elements[1].type";
        // With no object to look into, the path ends at the element itself and names no member.
        QTest::newRow("element not an object")
            << QByteArray(R"({"W":50,"H":25,"elements":[3]})") << "elements[0]";
        // Numbers are not taken as truth values: 1 does not read as true.
        QTest::newRow("bold as a number")
            << QByteArray(R"({"W":50,"H":25,"elements":[{"type":"text","bold":1}]})")
            << "elements[0].bold";
        // Reading 2.9 as 2 is allowed, but a number inside quotes is not converted.
        QTest::newRow("bars as a text")
            << QByteArray(R"({"W":50,"H":25,"elements":[{"type":"barcode","bars":"2"}]})")
            << "elements[0].bars";
        QTest::newRow("x as a text")
            << QByteArray(R"({"W":50,"H":25,"elements":[{"type":"text","x":"2"}]})")
            << "elements[0].x";
    }
    void readsThatFail() {
        QFETCH(QByteArray, json);
        const auto read = LabelDesign::fromJson(rules::Json::parse(json.toStdString()));
        QVERIFY(!read.ok());
        QTEST(read.error().key(), "key");
    }

    // Writing and reading back gives the same design; keys in their order, reals with a
    // point and bars whole.
    void roundTrip() {
        LabelDesign design;
        design.width = 50;
        design.height = 25.5;
        // The constructor takes type and y, then the remaining members by name. Designated
        // initialisers must follow the order in which the members are declared, or this does not
        // compile. The last element has an unknown type and 0.3, which has no exact binary form;
        // both must survive the trip.
        design.elements = {LabelEl(QStringLiteral("text"), 1.5,
                                   {.x = 2,
                                    .w = 46,
                                    .text = QStringLiteral("{name} ₹"),
                                    .size = 8,
                                    .bold = false,
                                    .align = QStringLiteral("center")}),
                           LabelEl(QStringLiteral("barcode"), 6,
                                   {.fmt = QStringLiteral("EAN13"), .bars = 3, .showText = false}),
                           LabelEl(QStringLiteral("star"), 0.3)};
        const rules::Json json = design.toJson();
        const std::string text = json.dump();
        // The first 39 characters run up to the colon after "type", which pins the order W, H,
        // elements and the point in 50.0.
        QCOMPARE(QByteArray::fromStdString(text.substr(0, 39)),
                 QByteArray(R"({"W":50.0,"H":25.5,"elements":[{"type":)"));
        QVERIFY(text.find(R"("x":2.0)") != std::string::npos);
        // The comma matters: without it the search would also accept 3.0.
        QVERIFY(text.find(R"("bars":3,)") != std::string::npos);
        QStringList keys;
        for (const auto &[key, value] : json["elements"][0].items()) {
            keys.append(QString::fromStdString(key));
        }
        // This is the order of writing, not the alphabetical one, so the JSON type has to keep its
        // keys as inserted. A sorted object would begin with align.
        QCOMPARE(keys, QStringList({"type", "x", "y", "w", "h", "text", "size", "bold", "align",
                                    "fmt", "bars", "showText"}));
        // Checks the kinds in the JSON value itself, before any text is involved: x was given as
        // the whole number 2 and must still be a real.
        QVERIFY(json["elements"][0]["x"].is_number_float());
        QVERIFY(json["elements"][0]["bars"].is_number_integer());

        const auto back = LabelDesign::fromJson(rules::Json::parse(text));
        QVERIFY2(back.ok(), qPrintable(back.errorText()));
        QVERIFY(back.value() == design);
        // Writing the design that was read back must give the same text to the last character, so
        // saving repeatedly does not make it drift.
        QCOMPARE(back->toJson().dump(), text);
    }

    void copyIsIndependent() {
        LabelEl original(QStringLiteral("text"), 3, {.text = QStringLiteral("{price}")});
        LabelEl copy = original.copy();
        QVERIFY(copy == original);
        copy.text = QStringLiteral("changed");
        QCOMPARE(original.text, QStringLiteral("{price}"));
    }

    void labelVars_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("filled");
        QTest::newRow("unknown kept") << "{name} {foo}"
                                      << "Pen {foo}";
        QTest::newRow("case-sensitive") << "{Code}"
                                        << "{Code}";
        // The value of extra is itself "{code}". Filling is a single pass, so the inserted text is
        // not searched for placeholders again and 890 does not appear.
        QTest::newRow("not expanded again") << "[{extra}]"
                                            << "[{code}]";
        QTest::newRow("every placeholder") << "{code}-{code}"
                                           << "890-890";
        // A placeholder needs at least one character between its braces and a closing brace;
        // otherwise the text stays as it is.
        QTest::newRow("empty braces kept") << "{} {name"
                                           << "{} {name";
        // The inner {name} is replaced and the outer braces remain as plain text.
        QTest::newRow("brace before a placeholder") << "{{name}}"
                                                    << "{Pen}";
        // A space keeps {na me} from being a placeholder, while digits and underscores are
        // allowed, so {price_1} becomes 9.
        QTest::newRow("word characters only") << "{na me}{price_1}"
                                              << "{na me}9";
        QTest::newRow("no placeholder") << "Date: 5"
                                        << "Date: 5";
    }
    void labelVars() {
        QFETCH(QString, text);
        const LabelData data{
            {"name", "Pen"}, {"code", "890"}, {"extra", "{code}"}, {"price_1", "9"}};
        // The leading :: is required: inside the class the plain name finds this slot, which takes
        // no arguments, and hides the function being tested.
        QTEST(::labelVars(text, data), "filled");
    }

    // The shop's today, whatever day the machine's zone is in.
    void todayIsDayMonthYear() {
        const shoptest::MachineOffTheShopsDay offDay;
        // If the two days were equal, the comparison below would pass even with the machine's
        // date, so the difference is confirmed first.
        QVERIFY(offDay.differs());
        const QString today = labelToday();
        QCOMPARE(today, ShopClock::today().toString(QStringLiteral("dd-MM-yyyy")));
        // Checks the shape on its own, day and month with two digits and the year with four,
        // independently of the format string used above.
        QVERIFY(
            QRegularExpression(QStringLiteral("^\\d\\d-\\d\\d-\\d{4}$")).match(today).hasMatch());
    }

    void templatesInTheirOrder() {
        // Other tests pick templates by index, so the order is part of what is fixed here: 0 to 9
        // carry the star, 10 to 15 are plain and 16 is blank. Inserting a template moves the ones
        // after it and means updating those indexes.
        const QList<LabelTemplate> &all = kTemplates();
        QCOMPARE(all.size(), 17);
        QCOMPARE(all[0].name, QStringLiteral("★ Product label 70x50"));
        QCOMPARE(all[9].name, QStringLiteral("★ Big barcode 100x100"));
        QCOMPARE(all[10].name, QStringLiteral("Simple product 50x25"));
        QCOMPARE(all[15].name, QStringLiteral("Address label 100x50"));
        for (int i = 0; i < 10; ++i) {
            QVERIFY2(all[i].name.startsWith(QStringLiteral("★ ")), qPrintable(all[i].name));
        }
        for (int i = 10; i < 17; ++i) {
            // 0x2605 is the star character; it may not appear anywhere in these names, not just at
            // the front.
            QVERIFY(!all[i].name.contains(QChar(0x2605)));
        }
        QCOMPARE(all[16].name, QStringLiteral("Blank (design yourself)"));
        QVERIFY(all[16].elements().isEmpty());
        QCOMPARE(all[16].width, 50.0);
        QCOMPARE(all[16].height, 25.0);
        // One count per template, by index: template 5 has 13 elements, which is why shipping[12]
        // in the next test is its last one.
        const QList<int> counts{7, 7, 3, 6, 10, 13, 3, 7, 11, 3, 3, 4, 1, 5, 6, 5, 0};
        for (int i = 0; i < 17; ++i) {
            QCOMPARE(all[i].elements().size(), counts[i]);
        }
        // Every built-in size has print defaults.
        for (const LabelTemplate &t : all) {
            // The key is built from the template's size and looked up again, so a template in a
            // new size also needs a size profile. The name is printed to show which one failed.
            QVERIFY2(SizeProfile::forKey(SizeProfile::keyFor(t.width, t.height)),
                     qPrintable(t.name));
        }
    }

    void templateElementsAsWritten() {
        const QList<LabelEl> simple = kTemplates()[10].elements();
        const LabelEl name(QStringLiteral("text"), 1.5,
                           {.x = 2,
                            .w = 46,
                            .h = 4,
                            .text = QStringLiteral("{name}"),
                            .size = 8,
                            .bold = true,
                            .align = QStringLiteral("center")});
        // Compares the whole element, so members left out above must have their defaults in the
        // template too.
        QVERIFY(simple[0] == name);
        const LabelEl &bars = simple[1];
        QCOMPARE(bars.type, QStringLiteral("barcode"));
        QCOMPARE(bars.fmt, QStringLiteral("CODE128"));
        QVERIFY(bars.showText);
        QCOMPARE(bars.bars, 2);
        QCOMPARE(bars.text, QStringLiteral("{code}"));
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        QCOMPARE((QList<double>{bars.x, bars.y, bars.w, bars.h}), (QList<double>{2, 6, 46, 11}));

        const QList<LabelEl> shipping = kTemplates()[5].elements();
        QCOMPARE(shipping[1].text, QStringLiteral("FROM: {extra}"));
        QVERIFY(!shipping[1].bold);
        QCOMPARE(shipping[7].bars, 4);
        QCOMPARE(shipping[12].text, QStringLiteral("Handle with care"));
    }

    // Each call gives new elements: changing one list leaves the template as it was.
    void templateGivesFreshElements() {
        QList<LabelEl> first = kTemplates()[0].elements();
        // Changes both an element and the length of the list, so sharing at either level would
        // show in the second call.
        first[1].text = QStringLiteral("edited");
        first.removeLast();
        const QList<LabelEl> second = kTemplates()[0].elements();
        QCOMPARE(second.size(), 7);
        QCOMPARE(second[1].text, QStringLiteral("{extra}"));
    }

    void sizeProfiles_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("known");
        QTest::addColumn<double>("gap");
        QTest::newRow("50x30") << 50.0 << 30.0 << "50x30" << true << 2.0;
        QTest::newRow("100x150") << 100.0 << 150.0 << "100x150" << true << 3.0;
        QTest::newRow("60x40") << 60.0 << 40.0 << "60x40" << true << 3.0;
        // A fraction is kept in the key, while 50.0 is written as 50. No profile has this key, so
        // the gap of 0.0 only fills the column and is not compared.
        QTest::newRow("50.5x30") << 50.5 << 30.0 << "50.5x30" << false << 0.0;
        QTest::newRow("100x50") << 100.0 << 50.0 << "100x50" << true << 3.0;
        QTest::newRow("45x25") << 45.0 << 25.0 << "45x25" << false << 0.0;
    }
    void sizeProfiles() {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(QString, key);
        QFETCH(bool, known);
        QCOMPARE(SizeProfile::keyFor(width, height), key);
        const auto profile = SizeProfile::forKey(key);
        QCOMPARE(profile.has_value(), known);
        // An unknown size gives an empty optional, which must not be dereferenced.
        if (known) {
            QTEST(profile->gap, "gap");
            QCOMPARE(profile->darkness, 8);
            QCOMPARE(profile->rx, 0);
        }
    }

    void settingsDefaults() {
        const LabelSettings settings;
        QCOMPARE(settings.dpm, 8);
        QCOMPARE(settings.gap, 2.0);
        QCOMPARE(settings.darkness, 8);
        QVERIFY(!settings.invert);
        QVERIFY(!settings.rotate180);
        QCOMPARE(settings.lang, QStringLiteral("tspl"));
        QCOMPARE(settings.copies, 1);
        // Naming some members leaves the others at their defaults, so gap is still 2.0.
        const LabelSettings sharp{.dpm = 12, .rotate180 = true};
        QCOMPARE(sharp.dpm, 12);
        QCOMPARE(sharp.gap, 2.0);
        QVERIFY(sharp.rotate180);
    }
};

// Nothing here paints, so a core application without a display is enough. The moc include below is
// needed because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(LabelModelTest)
#include "test_label_model.moc"
