/*
 * Checks the saved printer store against the preferences it writes to: strict reading of the JSON
 * list, ids derived from addresses, and the upkeep of the active and role keys. Tests plant raw
 * text or keys with PrefStore, run store operations that report through completions, wait for
 * them, and then read back both the parsed printers and the raw stored values. Further tests cover
 * the move from the older single printer keys, keeping those keys in step, and the texts and icons
 * of a tile. Each test starts with its own PrintingPrefs, so nothing carries over.
 */
#include <QTest>

#include <nlohmann/json.hpp>

#include "core/preferences/PrefStore.h"
#include "printing/SavedPrintersStore.h"
#include "support/PrintingTestSupport.h"

namespace {

using Addresses = SavedPrintersStore::Addresses;

// The marker keeps a missing key apart from a stored text, so a test that expects certain text
// fails clearly when the list was never written.
QString storedList() {
    return PrefStore::getString(SavedPrintersStore::listKey()).value_or(QStringLiteral("<none>"));
}

std::optional<QString> stored(const QString &key) {
    return PrefStore::getString(key);
}

// The first record spells out its nulls and has a paper size; the second has USB numbers and no
// paperSize key at all. Its id stays usb:null:null despite those numbers, which lets later tests
// match it by a USB printer without a system name.
const char *const kTwoPrintersJson =
    R"([{"id":"wifi:10.0.0.5","name":"Front","type":"wifi","mac":null,"ip":"10.0.0.5",)"
    R"("vendorId":null,"productId":null,"sysName":null,"paperSize":"2 inch"},)"
    R"({"id":"usb:null:null","name":"Old USB","type":"usb","mac":null,"ip":null,)"
    R"("vendorId":1155,"productId":22304,"sysName":null}])";

}  // namespace

class TestSavedPrinters : public QObject {
    Q_OBJECT

private slots:
    void init() { m_prefs = std::make_unique<PrintingPrefs>(); }
    void cleanup() { m_prefs.reset(); }

    // Reading is all or nothing: one bad record makes the whole list count as empty. The row where
    // the second of two records lacks a name therefore expects 0, not 1.
    void readingIsStrict_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("empty text") << "" << 0;
        QTest::newRow("empty array") << "[]" << 0;
        QTest::newRow("not json") << "[{" << 0;
        QTest::newRow("not an array") << R"({"id":"a"})" << 0;
        QTest::newRow("element not an object") << R"([1])" << 0;
        QTest::newRow("two good records") << QString::fromLatin1(kTwoPrintersJson) << 2;
        QTest::newRow("one lacks a name")
            << R"([{"id":"a","name":"A","type":"wifi"},{"id":"b","type":"wifi"}])" << 0;
        // The JSON parser keeps 1.0 as a floating-point number, and the reader does not convert
        // it, even though its value is whole.
        QTest::newRow("vendorId 1.0 is not an integer")
            << R"([{"id":"a","name":"A","type":"usb","vendorId":1.0}])" << 0;
        QTest::newRow("vendorId as text")
            << R"([{"id":"a","name":"A","type":"usb","vendorId":"1"}])" << 0;
        QTest::newRow("ip as number") << R"([{"id":"a","name":"A","type":"wifi","ip":10}])" << 0;
        QTest::newRow("paperSize false")
            << R"([{"id":"a","name":"A","type":"wifi","paperSize":false}])" << 0;
        // An explicit null reads like an absent field, unknown keys are skipped, and a negative
        // vendorId passes, since the check is on the type and not on the range.
        QTest::newRow("nulls and unknown keys")
            << R"([{"id":"a","name":"A","type":"wifi","ip":null,"extra":[1],"vendorId":-3}])" << 1;
    }

    void readingIsStrict() {
        QFETCH(QString, text);
        QFETCH(int, count);
        PrefStore::setString(SavedPrintersStore::listKey(), text);
        QCOMPARE(savedPrinters().size(), count);
        QCOMPARE(storedList(), text);  // reading never rewrites the stored text
    }

    void recordsReadWithDefaultsAndWriteBackInOrder() {
        PrefStore::setString(SavedPrintersStore::listKey(), QString::fromLatin1(kTwoPrintersJson));
        const auto printers = savedPrinters();
        QCOMPARE(printers.size(), 2);
        QCOMPARE(printers[0].paperSize, QStringLiteral("2 inch"));
        // A record without a paper size reads as 3 inch, and the default is then written out with
        // the rest.
        QCOMPARE(printers[1].paperSize, QStringLiteral("3 inch"));  // absent
        QCOMPARE(printers[1].vendorId, std::optional<qint64>(1155));
        // Comparing the dumped text pins the order of the keys and shows that empty fields are
        // written as null rather than left out.
        QCOMPARE(QString::fromStdString(printers[1].toJson().dump()),
                 QStringLiteral(R"({"id":"usb:null:null","name":"Old USB","type":"usb",)"
                                R"("mac":null,"ip":null,"vendorId":1155,"productId":22304,)"
                                R"("sysName":null,"paperSize":"3 inch"})"));
    }

    void absentListReadsEmpty() { QVERIFY(savedPrinters().isEmpty()); }

    void ids_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<std::optional<QString>>("ip");
        QTest::addColumn<std::optional<QString>>("mac");
        QTest::addColumn<std::optional<QString>>("sysName");
        QTest::addColumn<QString>("id");
        // Qt Test wants each cell to have exactly the column's type, so an empty optional of the
        // right type is needed here; a bare std::nullopt would not do. The helper below does the
        // same for texts.
        const std::optional<QString> none;
        const auto t = [](const char *s) { return std::optional<QString>(QString::fromUtf8(s)); };
        QTest::newRow("network") << "wifi" << t("192.168.1.50") << none << none
                                 << "wifi:192.168.1.50";
        QTest::newRow("bluetooth") << "bluetooth" << none << t("66:22:0A:11:B2:C1") << none
                                   << "bluetooth:66:22:0A:11:B2:C1";
        // The mac is looked at first, and the ip counts only without one. The prefix is the type
        // as given: wifi with no address at all becomes wifi:null.
        QTest::newRow("mac wins over ip") << "bluetooth" << t("10.0.0.1") << t("66:22:0A:11:B2:C1")
                                          << none << "bluetooth:66:22:0A:11:B2:C1";
        QTest::newRow("empty mac counts as none")
            << "wifi" << t("192.168.1.50") << t("") << none << "wifi:192.168.1.50";
        QTest::newRow("no address") << "wifi" << none << none << none << "wifi:null";
        // USB printers are told apart by system name alone, with win: in front of it. Without one,
        // every USB printer gets usb:null:null.
        QTest::newRow("usb by system name")
            << "usb" << none << none << t("POS-80") << "usb:win:POS-80";
        QTest::newRow("usb without system name")
            << "usb" << none << none << none << "usb:null:null";
    }

    void ids() {
        QFETCH(QString, type);
        QFETCH(std::optional<QString>, ip);
        QFETCH(std::optional<QString>, mac);
        QFETCH(std::optional<QString>, sysName);
        QFETCH(QString, id);
        const SavedPrinter written =
            upsertPrinter(QStringLiteral("P"), type, {.ip = ip, .mac = mac, .sysName = sysName});
        QCOMPARE(written.id, id);
        // Besides the id, each row proves that the returned record equals the one stored and that
        // the new printer became the active one.
        QCOMPARE(savedPrinters(), QList<SavedPrinter>{written});
        QCOMPARE(stored(SavedPrintersStore::activeKey()), std::optional<QString>(id));
    }

    void upsertOfNewPrinterAppendsAndActivates() {
        const SavedPrinter a =
            upsertPrinter("Kitchen", "wifi", {.ip = "192.168.1.50", .mac = {}, .sysName = {}});
        QCOMPARE(a.paperSize, QStringLiteral("3 inch"));
        QVERIFY(!a.vendorId && !a.productId);
        const SavedPrinter b =
            upsertPrinter("Desk", "usb", {.ip = {}, .mac = {}, .sysName = "POS-80"});
        QCOMPARE(savedPrinters(), (QList<SavedPrinter>{a, b}));
        // The active mark moves to the printer written last, even though another one was active
        // already.
        QCOMPARE(stored(SavedPrintersStore::activeKey()), std::optional<QString>(b.id));
    }

    void upsertOfSavedPrinterKeepsPaperAndPlaceButNotName() {
        PrefStore::setString(SavedPrintersStore::listKey(), QString::fromLatin1(kTwoPrintersJson));
        const SavedPrinter again =
            upsertPrinter("Front again", "wifi", {.ip = "10.0.0.5", .mac = {}, .sysName = {}});
        const auto printers = savedPrinters();
        QCOMPARE(printers.size(), 2);
        QCOMPARE(printers[0], again);
        QCOMPARE(again.name, QStringLiteral("Front again"));
        QCOMPARE(again.paperSize, QStringLiteral("2 inch"));
        // Two USB printers without system name share one id and replace each other.
        upsertPrinter("Other USB", "usb", {});
        QCOMPARE(savedPrinters().size(), 2);
        // The vendorId of 1155 belonged to the replaced record and is not carried over, in
        // contrast to the paper size above.
        QVERIFY(!savedPrinters()[1].vendorId);
    }

    void upsertReplacesAnUnreadableList() {
        // Text that cannot be parsed counts as an empty list, so the upsert writes a new list with
        // just its own printer and the old text is lost.
        PrefStore::setString(SavedPrintersStore::listKey(), QStringLiteral("[1,2"));
        upsertPrinter("A", "wifi", {.ip = "10.0.0.9", .mac = {}, .sysName = {}});
        QCOMPARE(savedPrinters().size(), 1);
    }

    void renameKeepsEveryOtherField() {
        PrefStore::setString(SavedPrintersStore::listKey(), QString::fromLatin1(kTwoPrintersJson));
        AwaitedDone done;
        // Renaming finds the record by id and changes it in place. An upsert under the same id
        // would have dropped the vendor and product numbers checked below.
        SavedPrintersStore::rename("usb:null:null", "Till", done.completion());
        QVERIFY(done.wait());
        const SavedPrinter renamed = savedPrinters()[1];
        QCOMPARE(renamed.name, QStringLiteral("Till"));
        QCOMPARE(renamed.vendorId, std::optional<qint64>(1155));
        QCOMPARE(renamed.productId, std::optional<qint64>(22304));
    }

    void renameOfUnknownIdWritesNothing() {
        // The blank inside the brackets is the probe: writing the list back would give [] without
        // it, so unchanged text proves that nothing was written. The completion must still be
        // called for an unknown id.
        PrefStore::setString(SavedPrintersStore::listKey(), QStringLiteral("[ ]"));
        AwaitedDone done;
        SavedPrintersStore::rename("wifi:1.1.1.1", "X", done.completion());
        QVERIFY(done.wait());
        QCOMPARE(storedList(), QStringLiteral("[ ]"));
    }

    void removeClearsItsRolesAndHandsOnTheActiveMark() {
        const SavedPrinter a =
            upsertPrinter("A", "wifi", {.ip = "10.0.0.1", .mac = {}, .sysName = {}});
        const SavedPrinter b =
            upsertPrinter("B", "wifi", {.ip = "10.0.0.2", .mac = {}, .sysName = {}});
        PrefStore::setString(SavedPrintersStore::roleKey("kot"), b.id);
        PrefStore::setString(SavedPrintersStore::roleKey("counter"), b.id);
        PrefStore::setString(SavedPrintersStore::roleKey("invoice"), a.id);
        // Both roles of b lose their keys, the role of a stays, and the active mark passes to a,
        // the one printer left.
        settle(&SavedPrintersStore::remove, b.id);  // b was active
        QCOMPARE(savedPrinters(), QList<SavedPrinter>{a});
        QVERIFY(!stored(SavedPrintersStore::roleKey("kot")));
        QVERIFY(!stored(SavedPrintersStore::roleKey("counter")));
        QCOMPARE(stored(SavedPrintersStore::roleKey("invoice")), std::optional<QString>(a.id));
        QCOMPARE(stored(SavedPrintersStore::activeKey()), std::optional<QString>(a.id));

        settle(&SavedPrintersStore::remove, a.id);
        QVERIFY(savedPrinters().isEmpty());
        // With no printer left to take over, the active key is removed rather than left pointing
        // at the deleted id.
        QVERIFY(!stored(SavedPrintersStore::activeKey()));
        QVERIFY(!stored(SavedPrintersStore::roleKey("invoice")));
    }

    void removeLeavesAnActiveMarkThatPointsElsewhere() {
        const SavedPrinter a =
            upsertPrinter("A", "wifi", {.ip = "10.0.0.1", .mac = {}, .sysName = {}});
        upsertPrinter("B", "wifi", {.ip = "10.0.0.2", .mac = {}, .sysName = {}});
        // The mark names an id that is not in the list. Removing some other printer must not touch
        // it, although a saved printer would be there to take over.
        PrefStore::setString(SavedPrintersStore::activeKey(), QStringLiteral("wifi:gone"));
        settle(&SavedPrintersStore::remove, a.id);
        QCOMPARE(stored(SavedPrintersStore::activeKey()), std::optional<QString>("wifi:gone"));
        Awaited<SavedPrintersStore::MaybePrinter> active;
        // Looking up the active printer does not repair the key: the answer is empty and the mark
        // stays. Role lookups differ, as the next test shows.
        SavedPrintersStore::getActive(active.completion());
        QVERIFY(active.wait());
        QVERIFY(!active.value());  // and the key stays
        QCOMPARE(stored(SavedPrintersStore::activeKey()), std::optional<QString>("wifi:gone"));
    }

    void rolePrinterPointingNowhereIsRepaired() {
        const SavedPrinter a =
            upsertPrinter("A", "wifi", {.ip = "10.0.0.1", .mac = {}, .sysName = {}});
        PrefStore::setString(SavedPrintersStore::roleKey("invoice"), a.id);
        PrefStore::setString(SavedPrintersStore::roleKey("label"), QStringLiteral("wifi:gone"));
        Awaited<SavedPrintersStore::MaybePrinter> invoice;
        Awaited<SavedPrintersStore::MaybePrinter> label;
        SavedPrintersStore::getRolePrinter("invoice", invoice.completion());
        SavedPrintersStore::getRolePrinter("label", label.completion());
        // Waiting for the label alone is enough because the invoice lookup was started first and
        // operations finish in the order they were started. Swapping the two lookups would break
        // the check on the next line.
        QVERIFY(label.wait());
        QCOMPARE(invoice.value(), SavedPrintersStore::MaybePrinter(a));
        QVERIFY(!label.value());
        // A role key whose printer is no longer saved is deleted by the lookup itself, so reading
        // a role can write to the preferences.
        QVERIFY(!stored(SavedPrintersStore::roleKey("label")));
    }

    // Operations started without waiting for each other each see the one before.
    void overlappingOperationsLoseNothing() {
        Awaited<SavedPrinter> last;
        AwaitedDone renamed;
        // None of these calls is waited for; the last completion stands for the whole chain. The
        // list grows to A, B, C, then A turns into A2, B goes and D is added, which leaves A2, C,
        // D. An operation working on an outdated list would bring back B or the old name.
        SavedPrintersStore::upsert("A", "wifi", {.ip = "10.0.0.1", .mac = {}, .sysName = {}});
        SavedPrintersStore::upsert("B", "bluetooth",
                                   {.ip = {}, .mac = "66:22:0A:11:B2:C1", .sysName = {}});
        // The id is spelled out because the upsert that creates it has not answered yet. It
        // follows from the address, so it is known beforehand.
        SavedPrintersStore::setRolePrinterId("kot", "wifi:10.0.0.1");
        SavedPrintersStore::upsert("C", "usb", {.ip = {}, .mac = {}, .sysName = "POS-80"});
        SavedPrintersStore::rename("wifi:10.0.0.1", "A2");
        SavedPrintersStore::remove("bluetooth:66:22:0A:11:B2:C1");
        SavedPrintersStore::upsert("D", "wifi", {.ip = "10.0.0.4", .mac = {}, .sysName = {}},
                                   last.completion());
        QVERIFY(last.wait());
        const auto printers = savedPrinters();
        QStringList names;
        for (const auto &p : printers) {
            names.append(p.name);
        }
        QCOMPARE(names, (QStringList{"A2", "C", "D"}));
        QCOMPARE(stored(SavedPrintersStore::roleKey("kot")),
                 std::optional<QString>("wifi:10.0.0.1"));
        // D was the last upsert, so it holds the active mark; neither the rename nor the removal
        // in between changes that.
        QCOMPARE(stored(SavedPrintersStore::activeKey()), std::optional<QString>("wifi:10.0.0.4"));
        // What is stored is what was read: the file holds the same list.
        const QString path = PrefStore::filePath();
        PrefStore::init(path);
        QCOMPARE(savedPrinters(), printers);
    }

    void migrationOfTheOldSinglePrinter_data() {
        // An empty id in a row means that nothing may be migrated: the list stays empty and no
        // active key appears.
        QTest::addColumn<QStringList>("oldKeys");  // key=value pairs
        QTest::addColumn<QString>("id");
        QTest::newRow("network") << QStringList{"saved_printer_name=Counter",
                                                "saved_printer_type=wifi",
                                                "saved_printer_ip=192.168.1.60"}
                                 << "wifi:192.168.1.60";
        // The address decides the type here: with a mac and no ip the printer is carried over as
        // bluetooth, although the old type says wifi.
        QTest::newRow("wifi type with only a bluetooth address")
            << QStringList{"saved_printer_name=Counter", "saved_printer_type=wifi",
                           "saved_printer_mac=66:22:0A:11:B2:C1"}
            << "bluetooth:66:22:0A:11:B2:C1";
        // For a bluetooth printer the old ip is ignored in favour of the mac.
        QTest::newRow("bluetooth")
            << QStringList{"saved_printer_name=Counter", "saved_printer_type=bluetooth",
                           "saved_printer_mac=66:22:0A:11:B2:C1", "saved_printer_ip=10.0.0.1"}
            << "bluetooth:66:22:0A:11:B2:C1";
        QTest::newRow("no name") << QStringList{"saved_printer_type=wifi",
                                                "saved_printer_ip=192.168.1.60"}
                                 << "";
        QTest::newRow("usb is not carried over")
            << QStringList{"saved_printer_name=Counter", "saved_printer_type=usb"} << "";
        QTest::newRow("empty bluetooth address is none")
            << QStringList{"saved_printer_name=Counter", "saved_printer_type=bluetooth",
                           "saved_printer_mac="}
            << "";
    }

    void migrationOfTheOldSinglePrinter() {
        QFETCH(QStringList, oldKeys);
        QFETCH(QString, id);
        for (const QString &pair : oldKeys) {
            // The key is the part before the first equals sign and the value is everything after
            // it, so a value may hold further equals signs. A pair that ends in the sign stores an
            // empty value.
            PrefStore::setString(pair.section('=', 0, 0), pair.section('=', 1));
        }
        AwaitedDone done;
        SavedPrintersStore::migrateOldSingleSavedPrinterIfNeeded(done.completion());
        QVERIFY(done.wait());
        const auto printers = savedPrinters();
        if (id.isEmpty()) {
            QVERIFY(printers.isEmpty());
            QVERIFY(!stored(SavedPrintersStore::activeKey()));
            return;
        }
        QCOMPARE(printers.size(), 1);
        QCOMPARE(printers[0].id, id);
        QCOMPARE(printers[0].name, QStringLiteral("Counter"));
        QCOMPARE(stored(SavedPrintersStore::activeKey()), std::optional<QString>(id));
        QVERIFY(stored("saved_printer_name"));  // the older keys stay
    }

    void migrationLeavesASavedListAlone() {
        const SavedPrinter a =
            upsertPrinter("A", "usb", {.ip = {}, .mac = {}, .sysName = "POS-80"});
        // These keys are complete and would migrate to wifi:10.0.0.7. The list already holds a
        // printer, so they must be ignored.
        PrefStore::setString("saved_printer_name", "Old");
        PrefStore::setString("saved_printer_type", "wifi");
        PrefStore::setString("saved_printer_ip", "10.0.0.7");
        AwaitedDone done;
        SavedPrintersStore::migrateOldSingleSavedPrinterIfNeeded(done.completion());
        QVERIFY(done.wait());
        QCOMPARE(savedPrinters(), QList<SavedPrinter>{a});
    }

    void olderKeysFollowTheActivePrinter() {
        const SavedPrinter bt =
            upsertPrinter("B", "bluetooth", {.ip = {}, .mac = "66:22:0A:11:B2:C1", .sysName = {}});
        // Planted as a leftover of an earlier network printer. Bringing the keys in step with a
        // bluetooth printer has to delete it, not just write the mac beside it.
        PrefStore::setString("saved_printer_ip", "10.0.0.1");
        AwaitedDone first;
        SavedPrintersStore::keepOlderKeysInStep(bt, first.completion());
        QVERIFY(first.wait());
        QCOMPARE(stored("saved_printer_type"), std::optional<QString>("bluetooth"));
        QCOMPARE(stored("saved_printer_mac"), std::optional<QString>("66:22:0A:11:B2:C1"));
        QCOMPARE(stored("saved_paper_size"), std::optional<QString>("3 inch"));
        QVERIFY(!stored("saved_printer_ip"));
        const SavedPrinter usb =
            upsertPrinter("U", "usb", {.ip = {}, .mac = {}, .sysName = "POS-80"});
        AwaitedDone second;
        SavedPrintersStore::keepOlderKeysInStep(usb, second.completion());
        QVERIFY(second.wait());
        QCOMPARE(stored("saved_printer_type"), std::optional<QString>("usb"));
        // A USB printer has neither address, so the mac written in the first round must go as
        // well. Otherwise the older keys would describe a mix of two printers.
        QVERIFY(!stored("saved_printer_mac") && !stored("saved_printer_ip"));
    }

    // The subtitle is the system name or the address, whichever the type uses. USB without a name
    // falls back to its numbers, as in 1155:7, and a printer with nothing to show gets an empty
    // subtitle. A type such as regular takes the network icon.
    void tileTexts_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<int>("icon");
        QTest::newRow("usb by name")
            << R"({"id":"u","name":"U","type":"usb","sysName":"POS 80 Series"})"
            << "POS 80 Series" << int(PrinterIcon::Usb);
        QTest::newRow("usb by ids")
            << R"({"id":"u","name":"U","type":"usb","vendorId":1155,"productId":7})"
            << "USB • 1155:7" << int(PrinterIcon::Usb);
        QTest::newRow("bluetooth")
            << R"({"id":"b","name":"B","type":"bluetooth","mac":"66:22:0A:11:B2:C1"})"
            << "66:22:0A:11:B2:C1" << int(PrinterIcon::Bluetooth);
        QTest::newRow("network") << R"({"id":"w","name":"W","type":"wifi","ip":"10.0.0.5"})"
                                 << "10.0.0.5" << int(PrinterIcon::Wifi);
        QTest::newRow("regular without address") << R"({"id":"r","name":"R","type":"regular"})"
                                                 << "" << int(PrinterIcon::Wifi);
    }

    void tileTexts() {
        QFETCH(QString, json);
        QFETCH(QString, subtitle);
        QFETCH(int, icon);
        // The parser throws on malformed text, so every row must be valid JSON. A record that
        // parses but breaks the field rules gives an empty optional instead, which the check below
        // catches.
        const auto printer =
            SavedPrinter::fromJson(nlohmann::ordered_json::parse(json.toStdString()));
        QVERIFY(printer);
        QCOMPARE(printerSubtitle(*printer), subtitle);
        QCOMPARE(int(printerIcon(*printer)), icon);
    }

private:
    std::unique_ptr<PrintingPrefs> m_prefs;
};

// The store works without widgets, so a core application is enough, and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestSavedPrinters)
#include "test_saved_printers.moc"
