#include <QTest>

#include <ctime>

#include "models/RowLists.h"
#include "models/rules/TreeParser.h"
#include "support/ModelCases.h"

using rules::Json;
using rules::kMaxDepth;

namespace {

// This thread's CPU time: the suite runs many programs at once.
qint64 threadMicros() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// The fixture with its first row repeated to `rows` rows, patched, as text; "@RAW@" (a JSON
// text put by a patch) is then replaced by `raw`, for what a tree cannot hold (a key given
// twice, -0 as written).
QByteArray replyText(const QString &fixture, const char *rowsPointer, int rows,
                     const QString &pointer, const QString &value, const QString &raw) {
    Json reply = *cases::loadFixture(fixture);
    const Json::json_pointer at{std::string(rowsPointer)};
    const Json first = reply.at(at).at(0);
    reply[at] = Json::array();
    for (int i = 0; i < rows; ++i) {
        reply[at].push_back(first);
    }
    QByteArray text = QByteArray::fromStdString(rules::dump(cases::patched(reply, pointer, value)));
    return text.replace("\"@RAW@\"", raw.toUtf8());
}

// Read row by row, `text` must give what the whole tree gives: the same record or the same
// error, and the same rest of the reply.
template <class T>
void readsAsWhole(const QByteArray &text, bool streams) {
    const std::optional<Json> whole = rules::decode(std::string_view(text.data(), text.size()));
    // No spare room behind a fixture's text: this also takes the copying parse.
    auto read = rules::readRows<T>(std::string_view(text.data(), text.size()), false,
                                   [kept = 0](const Json &) mutable { return ++kept <= 2; });
    QCOMPARE(bool(read.json), bool(whole));
    if (!whole) {
        return;
    }
    QCOMPARE(read.streamed, streams);
    const auto expected = T::fromJson(*whole);
    QVERIFY(read.record);
    QCOMPARE(read.record->errorText(), expected.errorText());
    if (expected) {
        QCOMPARE(rules::dump(read.record->value().toJson()), rules::dump(expected->toJson()));
    }
    const std::span<const std::string_view> path(rules::RowList<T>::path);
    if (streams) {
        QCOMPARE(rules::dump(*read.json),
                 rules::dump(rules::withRows(*whole, path, Json::array())));
        // The kept rows are the first ones, as the whole tree holds them.
        const Json *rows = &*whole;
        for (const std::string_view key : path) {
            rows = &rows->at(std::string(key));
        }
        Json firstRows = Json::array();
        for (std::size_t i = 0; i < rows->size() && i < 2; ++i) {
            firstRows.push_back((*rows)[i]);
        }
        QCOMPARE(rules::dump(read.keptRows), rules::dump(firstRows));
    } else {
        QCOMPARE(rules::dump(*read.json), rules::dump(*whole));
    }
    // With no rows to keep, a list of more rows than a thread takes is read in runs on
    // several threads (here one row a thread): the same record or error, and the same rest.
    auto inRuns = rules::readRows<T>(std::string_view(text.data(), text.size()), false, {}, 1);
    QCOMPARE(bool(inRuns.json), true);
    QCOMPARE(inRuns.streamed, streams);
    QVERIFY(inRuns.record);
    QCOMPARE(inRuns.record->errorText(), expected.errorText());
    if (expected) {
        QCOMPARE(rules::dump(inRuns.record->value().toJson()), rules::dump(expected->toJson()));
    }
    QCOMPARE(rules::dump(*inRuns.json), rules::dump(*read.json));
    // In windows of a few rows, and of less than a row: the same again.
    for (const std::size_t window : {std::size_t(64), std::size_t(1500)}) {
        auto windowed = rules::readRows<T>(std::string_view(text.data(), text.size()), false, {},
                                           rules::kRowsPerThread, window);
        QCOMPARE(bool(windowed.json), true);
        QCOMPARE(windowed.streamed, streams);
        QVERIFY(windowed.record);
        QCOMPARE(windowed.record->errorText(), expected.errorText());
        if (expected) {
            QCOMPARE(rules::dump(windowed.record->value().toJson()),
                     rules::dump(expected->toJson()));
        }
        QCOMPARE(rules::dump(*windowed.json), rules::dump(*read.json));
    }
}

// Every value's kind in document order (signed and unsigned apart), with its text.
QString exactly(const Json &value) {
    QString out = QString::number(int(value.type()));
    if (value.is_structured()) {
        for (const Json &item : value) {
            out += QLatin1Char(',') + exactly(item);
        }
    }
    return out + QLatin1Char(' ') + QString::fromStdString(rules::dump(value));
}

// `text` with room behind it, so that it is read in place.
QByteArray roomy(const QByteArray &text) {
    QByteArray copy = text;
    copy.reserve(text.size() + rules::parsePadding());
    return copy;
}

// Every way of reading `text` (decode, and the rows on one thread, in runs on several
// threads, in windows, with rows to keep, in place) gives what the tree parser alone gives: the
// same tree with the same number kinds, the same record or error, or no JSON at all.
template <class T>
void agreesWithTheTreeParser(const QByteArray &text, bool json, bool streams) {
    const std::string_view view(text.data(), text.size());
    const std::optional<Json> tree = rules::detail::decodeByTree(view);
    QCOMPARE(bool(tree), json);
    const QByteArray inPlace = roomy(text);
    QVERIFY(rules::hasParsePadding(inPlace));
    for (const std::optional<Json> &fast : {rules::decode(view), rules::decode(inPlace)}) {
        QCOMPARE(bool(fast), bool(tree));
        if (tree) {
            QCOMPARE(exactly(*fast), exactly(*tree));
        }
    }
    const std::optional<rules::ReadResult<T>> expected =
        tree ? std::optional(T::fromJson(*tree)) : std::nullopt;
    const QString expectedError =
        expected ? expected->errorText() : QStringLiteral("a reply that is no JSON");
    const std::string_view inPlaceView(inPlace.constData(), inPlace.size());
    for (auto read :
         {rules::readRows<T>(view, false), rules::readRows<T>(view, false, {}, 1),
          rules::readRows<T>(inPlaceView, true), rules::readRows<T>(inPlaceView, true, {}, 1),
          rules::readRows<T>(view, false, {}, rules::kRowsPerThread, 16),
          rules::readRows<T>(inPlaceView, true, {}, rules::kRowsPerThread, 16),
          rules::readRows<T>(view, false, [](const Json &) { return true; })}) {
        QCOMPARE(bool(read.json), bool(tree));
        if (!tree) {
            continue;
        }
        QCOMPARE(read.streamed, streams);
        QVERIFY(read.record);
        QCOMPARE(read.record->errorText(), expectedError);
        if (*expected) {
            QCOMPARE(rules::dump(read.record->value().toJson()),
                     rules::dump((*expected)->toJson()));
        }
    }
    for (const QByteArray &body : {text, inPlace}) {
        const auto reply = rules::readReplyRows<T>(body);
        QCOMPARE(reply.errorText(), expectedError);
    }
    if (tree) {
        readsAsWhole<T>(text, streams);
    }
}

// The reply of `model` ("stock", "bills", "products") read as agreesWithTheTreeParser reads it.
void modelAgreesWithTheTreeParser(const QString &model, const QByteArray &text, bool json,
                                  bool streams) {
    if (model == QLatin1String("stock")) {
        agreesWithTheTreeParser<StockListModel>(text, json, streams);
    } else if (model == QLatin1String("bills")) {
        agreesWithTheTreeParser<BillInvoiceListModel>(text, json, streams);
    } else {
        agreesWithTheTreeParser<ProductListModel>(text, json, streams);
    }
}

// A model's fixture as replyText makes it, its rows at their place.
QByteArray modelReply(const QString &model, int rows, const QString &pointer, const QString &value,
                      const QString &raw) {
    if (model == QLatin1String("stock")) {
        return replyText("stock/stock_list.json", "/data/data", rows, pointer, value, raw);
    }
    if (model == QLatin1String("bills")) {
        return replyText("bills/bill_list.json", "/data/bills", rows, pointer, value, raw);
    }
    return replyText("catalogue/product_list.json", "/data", rows, pointer, value, raw);
}

}  // namespace

class RowStreamTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsAsTheWholeTree_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("streams");
        const auto row = [](const char *name, const char *model, const char *pointer,
                            const char *value, const char *raw, bool streams) {
            QTest::newRow(name) << model << pointer << value << raw << streams;
        };
        row("stock as sent", "stock", "", "", "", true);
        row("bills as sent", "bills", "", "", "", true);
        row("products as sent", "products", "", "", "", true);
        row("stock: a failing row", "stock", "/data/data/2/stock_id", "\"x\"", "", true);
        row("bills: a failing row", "bills", "/data/bills/1/id", "\"x\"", "", true);
        row("products: a failing row", "products", "/data/1/product_name", "5", "", true);
        row("a row that is no object", "stock", "/data/data/1", "\"text\"", "", true);
        // The first failing key in schema order: status comes before the rows, pagination
        // after them.
        row("a failing key before a failing row", "stock", "/status|/data/data/2/stock_id",
            "\"x\"|\"x\"", "", false);
        row("a failing row before a failing key", "stock",
            "/data/pagination/total|/data/data/2/stock_id", "\"x\"|\"x\"", "", false);
        row("a failing key after the rows", "stock", "/data/pagination/total", "\"x\"", "", false);
        row("products: a failing key after the rows", "products", "/pagination/page", "\"x\"", "",
            false);
        row("a key given twice in a row", "stock", "/data/data/1/zz", "\"@RAW@\"",
            "0,\"stock_id\":\"x\"", true);
        row("a key given twice in a row, the last one good", "stock", "/data/data/1/stock_id",
            "\"@RAW@\"", "\"x\",\"stock_id\":7", true);
        row("the rows' block given twice", "stock", "/zz", "\"@RAW@\"",
            "0,\"data\":{\"data\":[{\"stock_id\":\"x\"}]}", false);
        row("the rows given twice", "bills", "/data/zz", "\"@RAW@\"", "0,\"bills\":[]", false);
        // A negative zero is one of the values whose kind only nlohmann's reader is trusted with.
        row("-0.0 in a row", "stock", "/data/data/1/mrp", "\"@RAW@\"", "-0.0", false);
        row("-0.0 outside the rows", "stock", "/data/pagination/total", "\"@RAW@\"", "-0.0", false);
        row("a number beyond 64 bits", "stock", "/data/data/1/shop_id", "\"@RAW@\"",
            "123456789012345678901234567890", false);
        row("no list at the path", "stock", "/data/data", "null", "", false);
        row("an object at the path", "stock", "/data/data", "{}", "", false);
        row("no block on the path", "bills", "/data", "<absent>", "", false);
        row("a text on the path", "stock", "/data", "\"x\"", "", false);
        row("no JSON", "stock", "/zz", "\"@RAW@\"", "]", false);
        // Faults inside the rows, where the reader first only reads through: every one must
        // end as no JSON, as the whole text does.
        row("no JSON inside a row", "stock", "/data/data/2/zz", "\"@RAW@\"", "[1 2]", false);
        row("a bad escape inside a row", "stock", "/data/data/2/zz", "\"@RAW@\"", "\"a\\qb\"",
            false);
        row("a bad literal inside a row", "stock", "/data/data/3/zz", "\"@RAW@\"", "nul", false);
        row("a control character inside a row", "stock", "/data/data/1/zz", "\"@RAW@\"", "\"a\tb\"",
            false);
        row("text after the reply", "stock", "/zz", "\"@RAW@\"", "0}{", false);
        // Past a row that fails its record the rows are not built, but a fault further on
        // still makes the reply no JSON, and a -0 further on still leaves it to nlohmann.
        row("a failing row, then no JSON in a later one", "stock",
            "/data/data/1/stock_id|/data/data/3/zz", "\"x\"|\"@RAW@\"", "nul", false);
        row("a failing row, then -0.0 in a later one", "stock",
            "/data/data/1/stock_id|/data/data/3/mrp", "\"x\"|\"@RAW@\"", "-0.0", false);
        // A row sits four containers deep (the reply, "data", the list, the row): lists of
        // 508 inside it reach the limit, 509 pass it, and the reply is then no JSON.
        const auto lists = [](int depth) {
            return QString(depth, QLatin1Char('[')) + QString(depth, QLatin1Char(']'));
        };
        QTest::newRow("a row nested to the limit") << "stock"
                                                   << "/data/data/1/zz"
                                                   << "\"@RAW@\"" << lists(kMaxDepth - 4) << true;
        QTest::newRow("a row nested past the limit")
            << "stock"
            << "/data/data/1/zz"
            << "\"@RAW@\"" << lists(kMaxDepth - 3) << false;
        QTest::newRow("a failing row, then one nested past the limit")
            << "stock"
            << "/data/data/1/stock_id|/data/data/3/zz"
            << "\"x\"|\"@RAW@\"" << lists(kMaxDepth - 3) << false;
        QTest::newRow("the rest nested past the limit")
            << "stock"
            << "/data/pagination/zz"
            << "\"@RAW@\"" << lists(kMaxDepth - 2) << false;
        // Escapes are the one place where a text is not taken as it stands in the reply.
        row("escaped texts in a row", "stock", "/data/data/1/product_name", "\"@RAW@\"",
            "\"Tea \\\"Gold\\\" \\u0939\\u093f \\\\ 250g\"", true);
        row("an escaped key in a row", "stock", "/data/data/1/zz", "\"@RAW@\"",
            "0,\"st\\u006fck_id\":\"x\"", true);
        // Blanks round a colon or after a number: the key and the number are found another
        // way than in the packed text.
        row("blanks round keys and numbers in a row", "stock", "/data/data/1/zz", "\"@RAW@\"",
            "0 , \"shop_id\" \t:\n 7 , \"k\" : -12 , \"z\":-0 ", true);
        row("numbers the parser must judge", "stock", "/data/data/1/zz", "\"@RAW@\"",
            "[0,-0,1234567890123456789,-123456789012345678,01]", false);
        row("an escaped key on the path", "stock", "/zz", "\"@RAW@\"",
            "0,\"d\\u0061ta\":{\"data\":[]}", false);
    }
    void readsAsTheWholeTree() {
        QFETCH(QString, model);
        QFETCH(QString, pointer);
        QFETCH(QString, value);
        QFETCH(QString, raw);
        QFETCH(bool, streams);
        if (model == QLatin1String("stock")) {
            readsAsWhole<StockListModel>(
                replyText("stock/stock_list.json", "/data/data", 4, pointer, value, raw), streams);
        } else if (model == QLatin1String("bills")) {
            readsAsWhole<BillInvoiceListModel>(
                replyText("bills/bill_list.json", "/data/bills", 3, pointer, value, raw), streams);
        } else {
            readsAsWhole<ProductListModel>(
                replyText("catalogue/product_list.json", "/data", 3, pointer, value, raw), streams);
        }
    }

    // Hostile replies: each is read by every path as the tree parser alone reads it. Texts
    // left unread once let the reader step over `"x":` as a key and over a `}` as a `]`.
    void hostileRepliesReadAsTheTreeParser_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("json");
        QTest::addColumn<bool>("streams");
        const auto malformed = [](const char *name, const char *model, const QByteArray &bytes) {
            QTest::newRow(name) << model << bytes << false << false;
        };
        const auto wellFormed = [](const char *name, const char *model, const QByteArray &bytes,
                                   bool streams) {
            QTest::newRow(name) << model << bytes << true << streams;
        };
        // Malformed: no JSON on every path.
        for (const char *model : {"stock", "bills", "products"}) {
            const QByteArray rows = QByteArray(model) == "bills"   ? R"({"data":{"bills":)"
                                    : QByteArray(model) == "stock" ? R"({"data":{"data":)"
                                                                   : R"({"data":)";
            const QByteArray close = QByteArray(model) == "products" ? "}" : "}}";
            const QByteArray key = QByteArray(model) == "bills"   ? "id"
                                   : QByteArray(model) == "stock" ? "stock_id"
                                                                  : "product_id";
            malformed(
                qPrintable(QStringLiteral("%1: a text read as a key before the rows").arg(model)),
                model,
                R"({"status":true,"message":"x":1},)" + rows.mid(1) + R"([{")" + key +
                    R"(":5},{")" + key + R"(":6}])" + close);
            malformed(
                qPrintable(QStringLiteral("%1: a text read as a key in a row's list").arg(model)),
                model, rows + R"([{"":["":}],"":[]}])" + close);
            malformed(qPrintable(QStringLiteral("%1: rows that are no objects").arg(model)), model,
                      rows + R"(["":}])" + close);
            malformed(
                qPrintable(QStringLiteral("%1: a NUL byte and more after the reply").arg(model)),
                model, rows + "[]" + close + QByteArray("\0garbage", 8));
        }
        malformed("a text read as a key in a row", "stock",
                  modelReply("stock", 4, "/data/data/1/zz", "\"@RAW@\"", "\"\":}"));
        malformed("a text read as a key in a list in a row", "stock",
                  modelReply("stock", 4, "/data/data/2/zz", "\"@RAW@\"", "[\"a\":1]"));
        malformed("a closing brace for a bracket in a row", "bills",
                  modelReply("bills", 4, "/data/bills/1/zz", "\"@RAW@\"", "[1,{\"a\":2]}"));
        malformed("a text read as a key in the last row", "products",
                  modelReply("products", 3, "/data/2/zz", "\"@RAW@\"", "\"a\":\"b\""));
        malformed("a text read as a key after the rows", "stock",
                  modelReply("stock", 4, "/data/pagination/total", "\"@RAW@\"", "\"x\":2"));
        malformed("a row that is a text read as a key", "stock",
                  modelReply("stock", 4, "/data/data/1", "\"@RAW@\"", "\"x\":2"));
        malformed("a NUL byte after the reply", "stock",
                  modelReply("stock", 4, "", "", "") + QByteArray("\0", 1));
        malformed(
            "a NUL byte inside a row", "stock",
            modelReply("stock", 4, "/data/data/1/zz", "\"@RAW@\"", QString::fromLatin1("1\0", 2)));
        // Well-formed: numbers of 20 and more digits, and -0, read as the tree parser reads
        // them (149.900000000000000000 once came out as 0).
        wellFormed(
            "a fraction of 21 digits in a row", "stock",
            modelReply("stock", 4, "/data/data/1/mrp", "\"@RAW@\"", "149.900000000000000000"),
            true);
        wellFormed(
            "fractions of 20 digits and more in a row", "bills",
            modelReply("bills", 3, "/data/bills/1/zz", "\"@RAW@\"",
                       "[1122.000000000000000000,123456789012345678.9,-1.0000000000000000000e2]"),
            true);
        wellFormed(
            "a fraction of 21 digits outside the rows", "products",
            modelReply("products", 3, "/pagination/zz", "\"@RAW@\"", "1122.000000000000000000"),
            true);
        wellFormed("-0 in a row", "stock",
                   modelReply("stock", 4, "/data/data/1/zz", "\"@RAW@\"", "-0"), true);
        wellFormed("-0 outside the rows", "bills",
                   modelReply("bills", 3, "/data/zz", "\"@RAW@\"", "[-0,0]"), true);
        wellFormed("-0 and -0.0 outside the rows", "bills",
                   modelReply("bills", 3, "/data/zz", "\"@RAW@\"", "[-0,0,-0e0]"), false);
    }
    void hostileRepliesReadAsTheTreeParser() {
        QFETCH(QString, model);
        QFETCH(QByteArray, text);
        QFETCH(bool, json);
        QFETCH(bool, streams);
        modelAgreesWithTheTreeParser(model, text, json, streams);
    }

    // Odd values read straight from the parser's index give the records and the errors (with
    // their key paths) that the tree gives: texts for numbers, numbers for texts, nulls,
    // missing keys, and the nested units, batches, serial units and labels.
    void oddValuesReadAsTheTree_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("error");
        const auto row = [](const char *name, const char *model, const char *pointer,
                            const char *value, const char *error) {
            QTest::newRow(name) << model << pointer << value << error;
        };
        row("stock: texts for lenient numbers", "stock",
            "/data/data/1/mrp|/data/data/1/sale_price|/data/data/1/units/0/mrp|/data/data/1/"
            "is_inventory_manage",
            "\"480.50\"|\"abc\"|\"12\"|\"1\"", "");
        row("stock: a number for a text", "stock", "/data/data/1/qty_on_hand", "48",
            "data.data[1].qty_on_hand: a text is due, found whole number");
        row("stock: a text for a whole number", "stock", "/data/data/1/stock_id", "\"301\"",
            "data.data[1].stock_id: a whole number is due, found text");
        row("stock: a text that is no whole number", "stock", "/data/data/1/variant_id", "\"12a\"",
            "data.data[1].variant_id: a text that is no whole number");
        row("stock: a text that is no number", "stock", "/data/data/1/gst_percent", "\"5%\"",
            "data.data[1].gst_percent: a text that is no number");
        row("stock: a whole number beyond 64 bits", "stock", "/data/data/1/stock_id",
            "18446744073709551615", "data.data[1].stock_id: a whole number beyond 64 bits");
        row("stock: decimals alike in value, apart in form", "stock",
            "/data/data/0/gst_percent|/data/data/1/gst_percent|/data/data/2/gst_percent|/data/"
            "data/3/gst_percent|/data/data/0/mrp|/data/data/1/mrp|/data/data/2/mrp|/data/data/3/"
            "mrp",
            "\"5.0\"|\"5.00\"|\"5\"|5|480|480.0|\"480.0\"|480.5", "");
        row("stock: nulls", "stock",
            "/data/data/1/units|/data/data/1/batches|/data/data/1/label|/data/data/1/images|/data/"
            "data/1/barcode|/data/data/1/CustomsalePrice|/data/data/1/gst_percent",
            "null|null|null|null|null|null|null", "");
        row("stock: missing keys", "stock",
            "/data/data/1/stock_id|/data/data/1/units|/data/data/2/CustomsalePrice|/data/data/2/"
            "product_name|/data/data/2/batches/0/unit_pricing",
            "<absent>|<absent>|<absent>|<absent>|<absent>", "");
        row("stock: a batch's unit that fails", "stock",
            "/data/data/1/batches/0/unit_pricing/0/is_base", "1.0",
            "data.data[1].batches[0].unit_pricing[0].is_base: a whole number is due, found number "
            "with a fraction or exponent");
        row("stock: a batch date that is no date", "stock", "/data/data/3/batches/0/mfg_date",
            "\"2024-13-01\"", "data.data[3].batches[0].mfg_date: a text that is no ISO 8601 date");
        row("stock: batches of every length", "stock",
            "/data/data/0/batches|/data/data/2/batches/1|/data/data/2/batches/2",
            "[]|{\"batch_id\":9,\"mrp\":\"5\",\"unit_pricing\":[]}|{\"batch_id\":10,\"qty_sold\":"
            "null}",
            "");
        row("stock: serial units", "stock", "/data/data/1/imei",
            "[{\"id\":5,\"imei_number\":\"3567\",\"serial_number\":12,\"purchase_date\":{\"d\":[1,"
            "2.5]},"
            "\"status\":\"sold\",\"createdAt\":\"2024-04-01 10:00:00+05:30\"},{\"id\":6}]",
            "");
        row("stock: a serial unit that fails", "stock", "/data/data/2/imei", "[{\"id\":\"5\"}]",
            "data.data[2].imei[0].id: a whole number is due, found text");
        row("stock: labels of every kind", "stock", "/data/data/1/label",
            "[{\"id\":\"x\",\"color_code\":null},7,\"8\",null,true,2.5]", "");
        row("stock: a label that fails", "stock", "/data/data/1/label", "[1,{\"color_code\":5}]",
            "data.data[1].label[1].color_code: a text is due, found whole number");
        row("stock: an object for a list", "stock", "/data/data/1/units", "{}",
            "data.data[1].units: a list is due, found object");
        row("stock: a number among the images", "stock", "/data/data/1/images", "[\"a\",5]",
            "data.data[1].images[1]: a text is due, found whole number");
        row("stock: barcodes of other kinds", "stock", "/data/data/1/barcode|/data/data/2/barcode",
            "8901234567890|{\"a\":[1,2.5,\"x\",null]}", "");
        row("stock: escaped texts", "stock",
            "/data/data/1/unit_type|/data/data/1/units/1/unit_name",
            "\"Bag \\u0939\\u093f\"|\"Box \\\"B\\\"\"", "");
        row("bills: odd values that read", "bills",
            "/data/bills/1/invoice_id|/data/bills/1/invoice_prefix|/data/bills/1/party_name|/data/"
            "bills/1/extra_data|/data/bills/1/createdAt|/data/bills/1/last_payment_mode|/data/"
            "bills/2/extra_data",
            "5.5|null|{\"a\":1}|\"x\"|\"soon\"|\"2\"|{\"table\":{\"no\":4}}", "");
        // Shared texts that are alike in size and at both ends, empty, or long each read as
        // their own.
        row("bills: repeated texts alike at both ends", "bills",
            "/data/bills/0/bussiness_name|/data/bills/1/bussiness_name|/data/bills/2/"
            "bussiness_name|/data/bills/1/paid_amount|/data/bills/2/paid_amount|/data/bills/0/"
            "status|/data/bills/2/received_amount",
            "\"Sharma General Store\"|\"Sharma Genxral Store\"|\"Sharma General Store\"|\"\"|"
            "\"1000.00\"|\"12\"|\"1000.000000000000000000001\"",
            "");
        row("bills: a text checked for a whole number", "bills", "/data/bills/2/session_id",
            "\"7\"", "data.bills[2].session_id: a whole number is due, found text");
        row("bills: a number for a text", "bills", "/data/bills/1/total_amount", "1122",
            "data.bills[1].total_amount: a text is due, found whole number");
        row("products: fallbacks and tolerant numbers", "products",
            "/data/1/product_id|/data/1/product_name|/data/1/id|/data/1/unit_price|/data/1/"
            "purchase_price|/data/1/status|/data/1/tax|/data/1/images",
            "null|<absent>|\"12.7\"|149.9|\"120.50\"|\"1\"|18.0|[\"a\",1]", "");
        row("products: prices, codes and kinds of every form", "products",
            "/data/1/unit_price|/data/1/purchase_price|/data/2/unit_price|/data/1/category_id|"
            "/data/1/sub_category_id|/data/2/discount|/data/1/discount_type|/data/1/product_type|"
            "/data/1/short_description|/data/1/variants/0/variant_name|/data/2/tax",
            "\"MRP\"|true|18446744073709551615|3|2.5|{\"a\":[1]}|null|null|null|null|\"\"", "");
        row("products: whole numbers of every form", "products",
            "/data/1/status|/data/1/min_qty|/data/1/refundable|/data/1/current_stock|"
            "/data/1/minimum_order_qty|/data/1/approved_status|/data/1/variant_id|/data/1/"
            "is_variant|"
            "/data/1/user_id|/data/2/status|/data/2/min_qty|/data/2/refundable|/data/2/user_id",
            "\"+7\"|\"-0\"|\" 12 \"|\"0012\"|\"1234567890123456789\"|18446744073709551615|-5|true|"
            "[1]|{\"a\":1}|\"12.9\"|7.9|\"x\"",
            "");
        row("products: a variant's price with paise", "products", "/data/1/variants/1/unit_price",
            "149.5", "");
        row("products: a variant's price as text", "products", "/data/1/variants/1/unit_price",
            "\"149.5\"", "data[1].variants[1].unit_price: a number is due, found text");
        row("products: a description that is no text", "products", "/data/2/short_description", "5",
            "data[2].short_description: a text is due, found whole number");
        // Nested records are read into their lists in place: one that fails after one that read
        // leaves the error of the tree, and dates come from the reply's bytes.
        row("stock: a unit that fails after one that read", "stock", "/data/data/0/units/1/unit_id",
            "\"x\"", "data.data[0].units[1].unit_id: a whole number is due, found text");
        row("products: a variant date that is no date", "products", "/data/1/variants/1/createdAt",
            "\"2024-13-01\"", "data[1].variants[1].createdAt: a text that is no ISO 8601 date");
        row("bills: dates with offsets and without", "bills",
            "/data/bills/0/last_payment_date|/data/bills/1/last_payment_date|/data/bills/2/"
            "invoice_date",
            "\"2024-05-01T23:30:00-02:00\"|\"2024-05-01T10:15:00.123456+0530\"|\"2024-05-01 "
            "10:15\"",
            "");
        row("bills: a date that is no date", "bills", "/data/bills/2/invoice_date",
            "\"2024-02-30\"", "data.bills[2].invoice_date: a text that is no ISO 8601 date");
    }
    void oddValuesReadAsTheTree() {
        QFETCH(QString, model);
        QFETCH(QString, pointer);
        QFETCH(QString, value);
        QFETCH(QString, error);
        const QByteArray text =
            modelReply(model, model == QLatin1String("stock") ? 4 : 3, pointer, value, QString());
        modelAgreesWithTheTreeParser(model, text, true, true);
        if (model == QLatin1String("stock")) {
            QCOMPARE(rules::readReplyRows<StockListModel>(text).errorText(), error);
        } else if (model == QLatin1String("products")) {
            QCOMPARE(rules::readReplyRows<ProductListModel>(text).errorText(), error);
        } else {
            const auto read = rules::readReplyRows<BillInvoiceListModel>(text);
            QCOMPARE(read.errorText(), error);
            if (!read) {
                return;
            }
            // Kept but never written back: compared with the tree's own.
            const auto tree = BillInvoiceListModel::fromJson(*rules::decode(text));
            QVERIFY(tree);
            const auto &bills = read->data->bills;
            QCOMPARE(bills.size(), tree->data->bills.size());
            for (qsizetype i = 0; i < bills.size(); ++i) {
                QCOMPARE(rules::dump(bills[i].extra_data),
                         rules::dump(tree->data->bills[i].extra_data));
                QCOMPARE(bills[i].need_settlement, tree->data->bills[i].need_settlement);
            }
        }
    }

    // A long fraction reaches the record exactly.
    void aLongFractionReachesTheRecord() {
        const QByteArray text =
            modelReply("stock", 4, "/data/data/1/mrp", "\"@RAW@\"", "149.900000000000000000");
        for (const std::size_t perThread : {rules::kRowsPerThread, std::size_t(1)}) {
            auto read = rules::readRows<StockListModel>(std::string_view(text.data(), text.size()),
                                                        false, {}, perThread);
            QVERIFY(read.record && *read.record);
            const auto &rows = read.record->value().data->data;
            QCOMPARE(rows.size(), 4);
            QVERIFY(rows[1]->mrp);
            QCOMPARE(rows[1]->mrp->toString(), QStringLiteral("149.9"));
        }
    }

    // A row of 100,000 keys and a number beyond 64 bits is read by nlohmann's reader, whose
    // map looked up every key among the ones before it (seconds of CPU time). Four times the
    // keys must cost about four times as much, not sixteen.
    void aRowOfManyKeysReadsInLinearTime() {
        const auto reply = [](int keys) {
            QByteArray row = R"({"stock_id":1,"big":123456789012345678901234567890)";
            for (int i = 0; i < keys; ++i) {
                row += ",\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i);
            }
            row += ",\"k7\":\"again\"}";
            return R"({"status":true,"data":{"data":[)" + row + "]}}";
        };
        const auto readMicros = [](const QByteArray &text) {
            const qint64 start = threadMicros();
            const auto read = rules::readReplyRows<StockListModel>(text);
            const std::optional<Json> tree = rules::decode(text);
            const qint64 micros = threadMicros() - start;
            if (!read || !tree) {
                return qint64(-1);
            }
            return micros;
        };
        const QByteArray wide = reply(100000);
        const std::optional<Json> tree = rules::decode(wide);
        QVERIFY(tree);
        const Json &row = (*tree)["data"]["data"][0];
        QCOMPARE(row.size(), std::size_t(100002));
        QCOMPARE(rules::dump(row["k7"]), std::string("\"again\""));
        QCOMPARE(row.begin().key(), std::string("stock_id"));
        const qint64 quarter = readMicros(reply(25000));
        const qint64 whole = readMicros(wide);
        qInfo() << "rows of 25,000 and 100,000 keys (us):" << quarter << whole;
        QVERIFY(quarter > 0 && whole > 0);
        QVERIFY2(whole < 8 * quarter + 100000, qPrintable(QString::number(whole)));
    }

    // A stock row of many keys read from the parser's index (no number forces the tree)
    // sorts out its keys given twice in linear time: the read costs a small multiple of a
    // plain decode of the same bytes, not seconds, and a repeated key reads its last value.
    void aWideRowFromTheIndexReadsInLinearTime() {
        QByteArray row = R"({"stock_id":1,"description":"first")";
        for (int i = 0; i < 100000; ++i) {
            row += ",\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i);
        }
        row += R"(,"k7":"again","description":"last"})";
        const QByteArray text = R"({"status":true,"data":{"data":[)" + row + "]}}";
        const qint64 decodeStart = threadMicros();
        const std::optional<Json> tree = rules::decode(text);
        const qint64 decode = threadMicros() - decodeStart;
        QVERIFY(tree);
        const qint64 readStart = threadMicros();
        const auto read = rules::readReplyRows<StockListModel>(text);
        const qint64 reading = threadMicros() - readStart;
        QVERIFY2(read, qPrintable(read.errorText()));
        QCOMPARE(read->data->data.size(), 1);
        QCOMPARE(read->data->data.first()->description, std::optional<QString>("last"));
        QCOMPARE(rules::dump(read->toJson()),
                 rules::dump(StockListModel::fromJson(*tree)->toJson()));
        qInfo() << "a row of 100,000 keys: decode, read (us):" << decode << reading;
        QVERIFY2(reading < 20 * decode + 50000, qPrintable(QString::number(reading)));
    }

    // The reader's own shortcuts: a body with room behind it is parsed in place, and objects
    // of many keys are built with a hash, both giving nlohmann's tree.
    void decodesAsNlohmann_data() {
        QTest::addColumn<QByteArray>("text");
        QByteArray many = "{";
        for (int i = 0; i < 40; ++i) {
            many += "\"k" + QByteArray::number(i % 30) + "\":" + QByteArray::number(i) + ",";
        }
        many += "\"k3\":[1,2.0,-3],\"end\":true}";
        QTest::newRow("a few keys, one given twice") << QByteArray(R"({"a":1,"b":2,"a":{"c":3}})");
        QTest::newRow("many keys, several given twice") << many;
        QTest::newRow("a list of many-key objects") << "[" + many + "," + many + "]";
        // Objects met at one depth teach the reader their keys; a later one that strays from
        // them (a key again, fewer keys, more keys) must still read as nlohmann reads it.
        QByteArray wide = "{";
        QByteArray wideAgain = "{";
        for (int i = 0; i < 24; ++i) {
            wide += "\"w" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ",";
            wideAgain += "\"w" + QByteArray::number(i < 20 ? i : i - 20) +
                         "\":" + QByteArray::number(100 + i) + ",";
        }
        wide += "\"end\":1}";
        wideAgain += "\"end\":2}";
        QTest::newRow("objects of one shape, then strays")
            << QByteArray(R"([{"a":1,"b":2,"c":3},{"a":4,"b":5,"a":6},{"a":7,"b":8,"c":9,"d":0},)"
                          R"({"a":1},{"a":1,"b":{"a":1,"a":2},"c":3},{"b":1,"a":2,"c":3}])");
        QTest::newRow("wide objects of one shape, then one repeating keys")
            << "[" + wide + "," + wide + "," + wideAgain + "," + wide + "]";
    }
    void decodesAsNlohmann() {
        QFETCH(QByteArray, text);
        const Json expected = Json::parse(text.toStdString());
        QByteArray roomy = text;
        roomy.reserve(text.size() + rules::parsePadding());
        QVERIFY(rules::hasParsePadding(roomy));
        QVERIFY(!rules::hasParsePadding(QByteArray::fromRawData(text.data(), text.size())));
        QCOMPARE(rules::dump(*rules::decode(roomy)), rules::dump(expected));
        QCOMPARE(rules::dump(*rules::decode(std::string_view(text.data(), text.size()))),
                 rules::dump(expected));
    }

    // Each row is read into the tree of the row before: rows that change their shape (keys
    // again, fewer, more, in another order, another kind of value, lists that shrink or
    // grow, wide rows) must still come out as nlohmann reads them.
    void rowsOfChangingShape() {
        QByteArray wide = "{";
        QByteArray wideShuffled = "{";
        for (int i = 0; i < 24; ++i) {
            wide += "\"w" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ",";
            wideShuffled +=
                "\"w" + QByteArray::number((i * 7) % 24) + "\":\"t" + QByteArray::number(i) + "\",";
        }
        wide += "\"w3\":[3],\"end\":1}";
        wideShuffled += "\"w5\":{\"a\":1},\"end\":2}";
        const QByteArray rows =
            R"({"a":1,"b":"long text beyond the small buffer","c":[1,2,3],"d":{"e":1,"f":[{"g":1}]}},)"
            R"({"b":"x","a":2,"c":[1],"d":"now a text"},)"
            R"({"a":1,"b":"y","a":{"z":[1,2]},"c":[4,5,6,7],"d":{"f":[{"g":2},{"h":3}],"e":2}},)"
            R"({},{"a":null,"b":true,"c":{},"d":[]},)" +
            wide + "," + wideShuffled + "," + wide + "," +
            R"({"stock_id":5,"c":[[1],[2,[3]]]},{"stock_id":"x"},{"stock_id":6,"c":[[1,2]]})";
        const QByteArray text =
            R"({"status":true,"data":{"data":[)" + rows + R"(],"pagination":{"total":10}}})";
        const Json whole = Json::parse(text.toStdString());
        auto read = rules::readRows<StockListModel>(std::string_view(text.data(), text.size()),
                                                    false, [](const Json &) { return true; });
        QVERIFY(read.streamed);
        QCOMPARE(rules::dump(read.keptRows), rules::dump(whole["data"]["data"]));
        QVERIFY(read.record);
        QCOMPARE(read.record->errorText(), StockListModel::fromJson(whole).errorText());
    }

    // A window may end anywhere in the rows: inside a text holding braces and escaped quotes,
    // inside a nested object, between rows with blanks round the commas. In windows of every
    // size from a few bytes to more than a row the rows come to the sink as the reply holds
    // them, without the one walk's help (no drop), and the record is the whole tree's.
    void windowsEndingAnywhereReadAsTheWholeTree() {
        QByteArray text =
            replyText("stock/stock_list.json", "/data/data", 4, "/data/data/1/product_name",
                      "\"@RAW@\"", QStringLiteral("\"Tea \\\"}]\\\" {\\\"x\\\":1},{ }\""));
        text.replace("},{\"stock_id\"", "} ,\n {\"stock_id\"");
        const std::string_view view(text.data(), text.size());
        const std::optional<Json> whole = rules::decode(view);
        QVERIFY(whole);
        const Json &rows = (*whole)["data"]["data"];
        const auto expected = StockListModel::fromJson(*whole);
        QVERIFY2(expected, qPrintable(expected.errorText()));
        const std::array<std::string_view, 2> path{"data", "data"};
        struct Texts final : rules::RowSink {
            std::vector<std::string> rows;
            int drops = 0;
            void row(const rules::Node &, std::string_view rowText, std::size_t) override {
                rows.emplace_back(rowText);
            }
            void expect(std::size_t, std::size_t) override {}
            void drop() override {
                ++drops;
                rows.clear();
            }
        };
        for (std::size_t window = 8; window < 2 * 2500; window += 13) {
            Texts sink;
            const rules::RowStream stream(view, false, path, &sink, window);
            QVERIFY(stream.sunk());
            QCOMPARE(sink.drops, 0);
            QCOMPARE(sink.rows.size(), rows.size());
            for (std::size_t i = 0; i < rows.size(); ++i) {
                QCOMPARE(rules::dump(Json::parse(sink.rows[i])), rules::dump(rows[i]));
            }
            auto read =
                rules::readRows<StockListModel>(view, false, {}, rules::kRowsPerThread, window);
            QVERIFY(read.record && read.json);
            QCOMPARE(rules::dump(read.record->value().toJson()), rules::dump(expected->toJson()));
            QCOMPARE(rules::dump(*read.json),
                     rules::dump(rules::withRows(*whole, path, Json::array())));
        }
    }

    // Rows laid out from a window's index, or from a small reply's one index, hold what the
    // tree holds, number kinds included. What that reader leaves to the parser (whole numbers
    // past 18 digits, a -0.0) sends the reply to the one walk (a drop), and what is no JSON is
    // taken by neither.
    void windowRowsHoldWhatTheTreeHolds_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("json");
        QTest::addColumn<bool>("windowed");
        const auto row = [](const char *name, const char *value, bool json, bool windowed) {
            QTest::newRow(name) << QByteArray(value) << json << windowed;
        };
        row("texts with escapes",
            "[\"a\\\"b\", \"tab\\tnew\\nline\", \"\\/path\", \"\\u00e9\\u20ac\", "
            "\"\\ud83d\\ude00\", \"\\\\\", \"\"]",
            true, true);
        row("escaped keys", "{\"k\\u0065y\": 1, \"a\\\"b\": {\"\\n\": []}, \"\": 0}", true, true);
        row("whole numbers", "[0, -0, 7, -7, 123456789012345678, -123456789012345678]", true, true);
        row("fractions and exponents", "[0.5, -0.25, 1e2, 1E+2, 2.5e-3, 480.0, 0.1e-5]", true,
            true);
        row("literals and empty containers", "[true, false, null, {}, [], [[]], {\"a\": {}}]", true,
            true);
        row("blanks everywhere", " [ 1 ,\t\"x\" ,\r\n{ \"a\" :\n null } ] ", true, true);
        row("a key given twice", "{\"a\": 1, \"a\": 2}", true, true);
        row("nineteen digits", "[1234567890123456789, -1234567890123456789]", true, false);
        row("beyond 64 bits", "[18446744073709551616]", true, false);
        row("a negative zero fraction", "[-0.0]", true, false);
        row("a literal cut short", "tru", false, false);
        row("a leading zero", "01", false, false);
        row("a point without digits", "1.", false, false);
        row("an unknown escape", "\"\\x\"", false, false);
        row("a comma before the end", "[1,]", false, false);
        row("a member without its colon", "{\"a\" 1}", false, false);
        row("two values without a comma", "[1 2]", false, false);
        row("a bare word", "[nope]", false, false);
    }
    void windowRowsHoldWhatTheTreeHolds() {
        QFETCH(QByteArray, value);
        QFETCH(bool, json);
        QFETCH(bool, windowed);
        QByteArray text = "{\"status\": true, \"data\": [";
        for (int i = 0; i < 40; ++i) {
            text += (i > 0 ? ",\n" : "") + QByteArray("{\"id\": ") + QByteArray::number(i) +
                    ", \"v\": " + value + "}";
        }
        text += "], \"more\": 1}";
        const std::string_view view(text.data(), text.size());
        const std::optional<Json> whole = rules::detail::decodeByTree(view);
        QCOMPARE(bool(whole), json);
        struct Rows final : rules::RowSink {
            std::vector<QString> rows;
            int drops = 0;
            void row(const rules::Node &row, std::string_view, std::size_t) override {
                rows.push_back(exactly(row.toJson()));
            }
            void expect(std::size_t, std::size_t) override {}
            void drop() override {
                ++drops;
                rows.clear();
            }
        };
        const std::array<std::string_view, 1> path{"data"};
        for (const std::size_t window : {std::size_t(64), std::size_t(700), rules::kRowWindow}) {
            Rows sink;
            const rules::RowStream stream(view, false, path, &sink, window);
            QCOMPARE(sink.drops == 0, windowed);
            if (!json) {
                QVERIFY(!stream.sunk());
                continue;
            }
            if (sink.rows.empty()) {
                continue;  // read from the whole tree instead (a -0.0)
            }
            const Json &rows = (*whole)["data"];
            QCOMPARE(sink.rows.size(), rows.size());
            for (std::size_t i = 0; i < rows.size(); ++i) {
                QCOMPARE(sink.rows[i], exactly(rows[i]));
            }
        }
    }
};

QTEST_GUILESS_MAIN(RowStreamTest)
#include "test_row_stream.moc"
